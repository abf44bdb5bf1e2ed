#include "platform/ChildReaper.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef P_PIDFD
#define P_PIDFD 3
#endif

namespace Platform {

namespace {

struct Child {
    int pidFd;
    pid_t pid;
};

struct Reaper {
    std::mutex mutex;
    std::vector<Child> children;
    int wakeFd = -1;
    bool running = false;
};

// Made once and never destroyed: its thread may still use it while the
// program ends.
Reaper& reaper()
{
    static Reaper* const r = [] {
        auto* made = new Reaper;
        made->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        return made;
    }();
    return *r;
}

// True once `child` has been collected (or is no longer ours to collect).
bool collect(const Child& child)
{
    for (;;) {
        siginfo_t info {};
        const int r = child.pidFd >= 0
            ? ::waitid(idtype_t(P_PIDFD), id_t(child.pidFd), &info, WEXITED | WNOHANG)
            : ::waitid(P_PID, id_t(child.pid), &info, WEXITED | WNOHANG);
        if (r == 0)
            return info.si_pid != 0;
        if (errno == EINTR)
            continue;
        return true; // ECHILD: nothing left to collect
    }
}

[[noreturn]] void run()
{
    Reaper& r = reaper();
    std::vector<pollfd> fds;
    for (;;) {
        bool withoutPidFd = false;
        {
            std::lock_guard<std::mutex> lock(r.mutex);
            fds.clear();
            fds.push_back({r.wakeFd, POLLIN, 0});
            for (const Child& c : r.children) {
                if (c.pidFd >= 0)
                    fds.push_back({c.pidFd, POLLIN, 0});
                else
                    withoutPidFd = true;
            }
        }
        // A pidfd turns readable when its process ends; a child known by
        // its pid alone, or no wake-up descriptor, is looked at twice a
        // second.
        const bool waitForever = !withoutPidFd && r.wakeFd >= 0;
        ::poll(fds.data(), nfds_t(fds.size()), waitForever ? -1 : 500);
        if (r.wakeFd >= 0 && (fds.front().revents & POLLIN)) {
            std::uint64_t count = 0;
            (void)!::read(r.wakeFd, &count, sizeof count);
        }
        std::lock_guard<std::mutex> lock(r.mutex);
        std::erase_if(r.children, [](const Child& c) {
            if (!collect(c))
                return false;
            if (c.pidFd >= 0)
                ::close(c.pidFd);
            return true;
        });
    }
}

} // namespace

void reapInBackground(int pidFd, pid_t pid)
{
    Reaper& r = reaper();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.children.push_back({pidFd, pid});
    if (!r.running) {
        try {
            std::thread(run).detach();
            r.running = true;
        } catch (...) {
            // No thread now: the child waits, uncollected, for the next
            // hand-over (or the program's end).
        }
    }
    if (r.wakeFd >= 0) {
        const std::uint64_t one = 1;
        (void)!::write(r.wakeFd, &one, sizeof one);
    }
}

int childrenAwaitingReap()
{
    Reaper& r = reaper();
    std::lock_guard<std::mutex> lock(r.mutex);
    return int(r.children.size());
}

} // namespace Platform
