#include "platform/ProcessRunner.h"
#include "platform/PathBytes.h"

#include "platform/ChildReaper.h"
#include "platform/OwnedFd.h"
#include "platform/ProcessesSystem.h"

#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <csignal>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace Platform {

namespace {

using Clock = std::chrono::steady_clock;

// How long a killed child is waited for before it is handed to the
// background reaper: a killed process ends within a few milliseconds (a
// large one once its memory is given back), unless the kernel holds it in
// a read from a file system that does not answer (state D): then 100 ms
// of that state are enough.
constexpr int killedHeldMilliseconds = 100;
constexpr int killedWaitMilliseconds = 2000;

// The state letter of our child `pid` (not yet collected, so its pid is
// its own): R, S, D, Z, ...; 0 when it cannot be read.
char stateOf(pid_t pid)
{
    char path[40];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[512];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return 0;
    text[n] = '\0';
    // pid (comm) state ...: the name may hold anything, the last ')' ends it.
    const char* close = std::strrchr(text, ')');
    return close && close[1] == ' ' && close[2] ? close[2] : 0;
}

// The child's pidfd (turns readable when it ends); -1 where the kernel
// has none. Taken before the child is collected, so it is of our child.
int openPidFd(pid_t pid)
{
#ifdef SYS_pidfd_open
    const long fd = ::syscall(SYS_pidfd_open, pid, 0);
    return fd >= 0 ? int(fd) : -1;
#else
    (void)pid;
    return -1;
#endif
}

// An event descriptor that a stop of `stop` makes readable, so that the
// runner sleeps until something happens rather than looking now and then.
struct StopWake {
    OwnedFd fd;
    ScanStop::Wake wake; // goes before fd closes

    explicit StopWake(const ScanStop& stop)
    {
        if (!stop.canStop())
            return;
        fd.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
        if (!fd.valid())
            return;
        const int target = fd.get();
        wake = stop.onStop([target] {
            const std::uint64_t one = 1;
            (void)!::write(target, &one, sizeof one);
        });
    }
    ~StopWake() { wake.reset(); }
};

bool makePipe(OwnedFd& readEnd, OwnedFd& writeEnd)
{
    int fds[2];
    if (!openToolPipe(fds))
        return false;
    readEnd.reset(fds[0]);
    writeEnd.reset(fds[1]);
    return true;
}

// Reads what is available without blocking, a bounded amount per call so
// that a fast writer cannot keep the caller from its deadline. Output past
// `cap` is dropped. False at end of file or on a hard error.
bool readAvailable(int fd, QByteArray& into, qint64 cap, bool& truncated)
{
    char buffer[65536];
    for (int round = 0; round < 16; ++round) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            const qint64 room = cap - qint64(into.size());
            if (room > 0)
                into.append(buffer, int(std::min<qint64>(room, qint64(n))));
            if (qint64(n) > room)
                truncated = true;
            continue;
        }
        if (n == 0)
            return false;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
    return true;
}

void recordStatus(int status, ProcessResult& result)
{
    if (WIFEXITED(status)) {
        result.exitedNormally = true;
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.exitSignal = WTERMSIG(status);
    }
}

// Non-blocking reap. True once the child has been collected (or is gone).
bool tryReap(pid_t pid, ProcessResult& result)
{
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            recordStatus(status, result);
            return true;
        }
        if (r == 0)
            return false;
        if (errno == EINTR)
            continue;
        return true; // ECHILD: someone else collected it
    }
}

// True once the child has ended, without collecting it.
bool hasEnded(pid_t pid)
{
    for (;;) {
        siginfo_t info{};
        if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0)
            return info.si_pid == pid;
        if (errno == EINTR)
            continue;
        return true;
    }
}

// The child's pidfd, closed when it goes unless handed over.
class PidFd {
public:
    explicit PidFd(int fd) : m_fd(fd) {}
    ~PidFd() { reset(); }
    PidFd(const PidFd&) = delete;
    PidFd& operator=(const PidFd&) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    void reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    int take()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

int millisecondsUntil(Clock::time_point when)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - Clock::now()).count();
    if (left <= 0)
        return 0;
    return left > 1000000 ? 1000000 : int(left);
}

// Signals the child's process group (the child leads it), falling back to
// the child alone.
void signalChild(pid_t pid, int signal)
{
    if (::kill(-pid, signal) != 0)
        ::kill(pid, signal);
}

} // namespace

ProcessResult runProcess(const QString& program, const QStringList& arguments, double timeoutSeconds,
                         qint64 outputCap)
{
    ProcessOptions options;
    options.timeoutSeconds = timeoutSeconds;
    options.outputCap = outputCap;
    return runProcess(program, arguments, options);
}

ProcessResult runProcess(const QString& program, const QStringList& arguments, const ProcessOptions& options)
{
    ProcessResult result;
    const QByteArray programPath = Platform::pathBytes(program);
    if (programPath.isEmpty()) {
        result.startError = ENOENT;
        return result;
    }
    const qint64 outputCap = options.outputCap;
    const double timeoutSeconds = options.timeoutSeconds;

    std::vector<QByteArray> argStorage;
    argStorage.reserve(size_t(arguments.size()) + 1);
    argStorage.push_back(programPath);
    for (const QString& a : arguments)
        argStorage.push_back(Platform::pathBytes(a));
    std::vector<char*> argv;
    argv.reserve(argStorage.size() + 1);
    for (QByteArray& a : argStorage)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<QByteArray> envStorage;
    std::vector<char*> envp;
    if (options.environment) {
        envStorage.assign(options.environment->cbegin(), options.environment->cend());
        for (QByteArray& e : envStorage)
            envp.push_back(e.data());
        envp.push_back(nullptr);
    }

    // Each output goes to the caller's file, or into a pipe of its own.
    OwnedFd outRead, outWrite, errRead, errWrite;
    if ((options.standardOutputFd < 0 && !makePipe(outRead, outWrite))
        || (options.standardErrorFd < 0 && !makePipe(errRead, errWrite))) {
        result.startError = errno;
        return result;
    }
    const int outTarget = options.standardOutputFd >= 0 ? options.standardOutputFd : outWrite.get();
    const int errTarget = options.standardErrorFd >= 0 ? options.standardErrorFd : errWrite.get();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.standardInputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, options.standardInputFd, STDIN_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outTarget, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errTarget, STDERR_FILENO);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t noSignals;
    sigemptyset(&noSignals);
    sigset_t allSignals;
    sigfillset(&allSignals);
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    posix_spawnattr_setsigdefault(&attributes, &allSignals);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    pid_t pid = -1;
    const int spawnError = ::posix_spawn(&pid, programPath.constData(), &actions, &attributes,
                                         argv.data(), options.environment ? envp.data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    outWrite.reset();
    errWrite.reset();
    if (spawnError != 0 || pid <= 0) {
        result.startError = spawnError != 0 ? spawnError : ECHILD;
        return result;
    }
    result.started = true;
    // Held by its pidfd from now on: its end wakes the runner, and a child
    // that outlives its kill is handed over by it, never by a bare pid.
    PidFd pidFd(openPidFd(pid));
    if (options.started)
        options.started(pid);
    const StopWake stopWake(options.stop);
    // With both descriptors the runner sleeps until output comes, the
    // child ends, the stop is asked for or the deadline passes; without,
    // it looks now and then.
    const bool wakes = pidFd.valid() && (!options.stop.canStop() || stopWake.fd.valid());

    for (const OwnedFd* readEnd : {&outRead, &errRead}) {
        if (readEnd->valid())
            ::fcntl(readEnd->get(), F_SETFL, ::fcntl(readEnd->get(), F_GETFL) | O_NONBLOCK);
    }

    const bool hasDeadline = timeoutSeconds > 0;
    const auto deadline = hasDeadline
        ? Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeoutSeconds))
        : Clock::time_point::max();

    // Waits up to `waitMs` (-1: until something happens) and takes the
    // output there is.
    auto waitOnce = [&](int waitMs) {
        pollfd fds[4];
        int count = 0;
        if (outRead.valid())
            fds[count++] = {outRead.get(), POLLIN, 0};
        if (errRead.valid())
            fds[count++] = {errRead.get(), POLLIN, 0};
        if (pidFd.valid())
            fds[count++] = {pidFd.get(), POLLIN, 0};
        if (stopWake.fd.valid())
            fds[count++] = {stopWake.fd.get(), POLLIN, 0};
        if (count == 0) {
            if (waitMs > 0)
                ::usleep(useconds_t(waitMs) * 1000);
            return;
        }
        if (::poll(fds, nfds_t(count), waitMs) <= 0)
            return;
        for (int i = 0; i < count; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const int fd = fds[i].fd;
            if (fd == outRead.get() || fd == errRead.get()) {
                OwnedFd& which = fd == outRead.get() ? outRead : errRead;
                QByteArray& into = fd == outRead.get() ? result.standardOutput : result.standardError;
                if (!readAvailable(which.get(), into, outputCap, result.outputTruncated))
                    which.reset();
            } else if (fd == stopWake.fd.get()) {
                std::uint64_t count = 0;
                (void)!::read(fd, &count, sizeof count);
            }
        }
    };
    // How long to wait next: until something happens, or a short while.
    auto nextWait = [&](Clock::time_point until, int shortMs) {
        const int left = until == Clock::time_point::max() ? -1 : millisecondsUntil(until);
        if (wakes)
            return left;
        return left < 0 ? shortMs : std::min(shortMs, left);
    };

    // Run until the child ends, the deadline passes or the caller stops it.
    bool reaped = false;
    while (!reaped) {
        if (hasDeadline && Clock::now() >= deadline)
            break;
        if (options.stop.stopRequested()) {
            result.stopped = true;
            break;
        }
        waitOnce(nextWait(deadline, outRead.valid() || errRead.valid() ? 50 : 10));
        reaped = tryReap(pid, result);
    }

    if (!reaped) {
        result.timedOut = !result.stopped;
        // A program the caller stopped, or given no grace, is killed at
        // once; so is one stopped during its grace.
        if (result.timedOut && options.terminateGraceMs > 0) {
            signalChild(pid, SIGTERM);
            const auto graceEnd = Clock::now() + std::chrono::milliseconds(options.terminateGraceMs);
            while (!hasEnded(pid) && Clock::now() < graceEnd && !options.stop.stopRequested())
                waitOnce(nextWait(graceEnd, 10));
        }
        // The child is now ended or still running, but not yet collected, so
        // its process group cannot have been reused: end whatever is left.
        signalChild(pid, SIGKILL);
        // A killed child ends at once, or as soon as its memory is given
        // back; one the kernel holds in a read (state D) for 100 ms is not
        // waited for, nor one that has not ended in 2 s.
        const auto killedAt = Clock::now();
        auto heldSince = Clock::time_point::max(); // max: not held
        while (!tryReap(pid, result)) {
            const auto now = Clock::now();
            if (stateOf(pid) != 'D')
                heldSince = Clock::time_point::max();
            else if (heldSince == Clock::time_point::max())
                heldSince = now;
            if ((heldSince != Clock::time_point::max()
                 && now - heldSince >= std::chrono::milliseconds(killedHeldMilliseconds))
                || now - killedAt >= std::chrono::milliseconds(killedWaitMilliseconds)) {
                // Held in the kernel: nobody waits for it.
                result.exitSignal = SIGKILL;
                result.collectedLater = true;
                reapInBackground(pidFd.take(), pid);
                return result;
            }
            if (pidFd.valid()) {
                pollfd ended = {pidFd.get(), POLLIN, 0};
                ::poll(&ended, 1, 10);
            } else {
                ::usleep(5000);
            }
        }
        return result;
    }

    // The child has ended in time: collect what is left in the pipes, even
    // when the deadline has passed meanwhile (output the child wrote is
    // already there). A descendant that keeps a pipe open is not waited for
    // beyond a short pause.
    pidFd.reset();
    const auto drainEnd = Clock::now() + std::chrono::seconds(2);
    while ((outRead.valid() || errRead.valid()) && Clock::now() < drainEnd) {
        const QByteArray::size_type before = result.standardOutput.size() + result.standardError.size();
        waitOnce(std::min(100, millisecondsUntil(drainEnd)));
        const QByteArray::size_type after = result.standardOutput.size() + result.standardError.size();
        const bool stillOpen = outRead.valid() || errRead.valid();
        if (stillOpen && after == before)
            break;
    }
    return result;
}

} // namespace Platform
