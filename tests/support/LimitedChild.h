#pragma once
// Runs a piece of a test in a forked child under limits: an address space
// of at most `extraBytes` beyond what the child holds when it starts (so
// an allocation that runs away ends as a failed allocation, not as a
// swamped machine), and a time after which it is killed. The child hands
// back bytes through a pipe. While it runs, the parent keeps its own
// event loop turning, so a server the test runs keeps serving.
//
// Under the sanitizers the address-space limit is left out (their shadow
// memory needs far more address space); the time limit still holds.

#include "platform/ChildLimits.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <sys/resource.h>
#ifdef __linux__
#include <linux/capability.h>
#include <sys/syscall.h>
#endif
#include <sys/wait.h>
#include <unistd.h>

namespace LimitedChild {

// Whether the address-space limit is set: as for the product's own children.
using Platform::ChildLimits::limitsAddressSpace;

struct Outcome {
    bool exited = false;   // ended by itself with status 0
    bool timedOut = false; // killed at the time limit
    int status = 0;        // the raw wait status
    QByteArray output;     // what the child handed back
    qint64 elapsedMs = 0;
};

// Root passes every permission check: a child that must meet them as an
// ordinary user does drops the rights that let it (a no-op when not root).
// False when they could not be dropped.
inline bool dropOverrideRights()
{
    if (::geteuid() != 0)
        return true;
#ifndef __linux__
    return false;
#else
    __user_cap_header_struct header {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
        data[cap / 32].effective &= ~(1u << (cap % 32));
        data[cap / 32].permitted &= ~(1u << (cap % 32));
    }
    return ::syscall(SYS_capset, &header, data) == 0;
#endif
}

// The address space the calling process holds now (VmSize).
inline qint64 addressSpaceNow()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

inline Outcome run(const std::function<QByteArray()>& work, qint64 extraBytes, int timeoutMs)
{
    Outcome out;
    int fds[2];
    if (::pipe(fds) != 0)
        return out;
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return out;
    }
    if (pid == 0) {
        ::close(fds[0]);
        if (limitsAddressSpace && extraBytes > 0) {
            const qint64 now = addressSpaceNow();
            struct rlimit lim {};
            lim.rlim_cur = lim.rlim_max = rlim_t(now + extraBytes);
            if (now < 0 || ::setrlimit(RLIMIT_AS, &lim) != 0)
                ::_exit(3);
        }
        QByteArray result;
        try {
            result = work();
        } catch (...) {
            ::_exit(4);
        }
        qsizetype done = 0;
        while (done < result.size()) {
            const ssize_t n = ::write(fds[1], result.constData() + done, size_t(result.size() - done));
            if (n <= 0)
                ::_exit(5);
            done += n;
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    bool open = true;
    for (;;) {
        if (open) {
            char buf[4096];
            const ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n > 0)
                out.output.append(buf, n);
            else if (n == 0)
                open = false;
        }
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            // Whatever is still in the pipe.
            for (;;) {
                char buf[4096];
                const ssize_t n = ::read(fds[0], buf, sizeof buf);
                if (n <= 0)
                    break;
                out.output.append(buf, n);
            }
            out.status = status;
            out.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            break;
        }
        if (timer.elapsed() > timeoutMs) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            out.status = status;
            out.timedOut = true;
            break;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        struct pollfd p {fds[0], POLLIN, 0};
        ::poll(&p, open ? 1 : 0, 5);
    }
    ::close(fds[0]);
    out.elapsedMs = timer.elapsed();
    return out;
}

} // namespace LimitedChild
