// Processes on Linux: identities, owners and start times read from /proc,
// signals sent through a pidfd where the kernel offers one.

#include "platform/Processes.h"

#include "platform/BoundedRead.h"
#include "platform/ProcStat_linux.h"
#include "platform/ProcessesSystem.h"

#include <QList>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace Platform {

QByteArray readProcFile(const QByteArray& path, qsizetype limit)
{
    BoundedReadOptions options;
    options.cap = limit;
    options.truncate = true;
    return readBoundedFile(path, options).data;
}

namespace {

QByteArray procPath(qint32 pid, const char* leaf)
{
    return QByteArray("/proc/") + QByteArray::number(pid) + '/' + leaf;
}

QList<QByteArray> statFields(qint32 pid)
{
    return readStatFields("/proc", pid);
}

std::optional<qint64> bootTimeSeconds()
{
    const QByteArray stat = readProcFile("/proc/stat", 1 << 20);
    for (const QByteArray& line : stat.split('\n')) {
        if (line.startsWith("btime ")) {
            bool ok = false;
            const qint64 v = line.mid(6).trimmed().toLongLong(&ok);
            if (ok)
                return v;
        }
    }
    return std::nullopt;
}
} // namespace

namespace {

// The identity of a process from its stat fields.
std::optional<ProcessIdentity> identityOf(qint32 pid, const QList<QByteArray>& fields)
{
    // fields[0] is the state (field 3 of stat); the start time is field 22.
    if (fields.size() < 20)
        return std::nullopt;
    bool ok = false;
    const quint64 start = fields.at(19).toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    return ProcessIdentity{pid, readProcExecutable("/proc", pid).value_or(QString()), start};
}

} // namespace

std::optional<ProcessIdentity> processIdentity(qint32 pid)
{
    if (pid <= 0)
        return std::nullopt;
    return identityOf(pid, statFields(pid));
}

quint64 processClockNow()
{
    // Start times count clock ticks since boot, suspended time included.
    timespec now {};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    const long ticks = ::sysconf(_SC_CLK_TCK);
    const quint64 perTick = 1000000000ULL / quint64(ticks > 0 ? ticks : 100);
    return (quint64(now.tv_sec) * 1000000000ULL + quint64(now.tv_nsec)) / perTick;
}

std::optional<QDateTime> processStartDate(qint32 pid)
{
    const auto identity = processIdentity(pid);
    if (!identity)
        return std::nullopt;
    const auto boot = bootTimeSeconds();
    const long ticks = ::sysconf(_SC_CLK_TCK);
    if (!boot || ticks <= 0)
        return std::nullopt;
    const qint64 ms = *boot * 1000 + qint64(identity->startTime * 1000 / quint64(ticks));
    return QDateTime::fromMSecsSinceEpoch(ms);
}

std::optional<quint32> processOwner(qint32 pid)
{
    if (pid <= 0)
        return std::nullopt;
    const QByteArray status = readProcFile(procPath(pid, "status"), 1 << 16);
    for (const QByteArray& line : status.split('\n')) {
        if (line.startsWith("Uid:")) {
            const QList<QByteArray> ids = line.mid(4).simplified().split(' ');
            bool ok = false;
            const quint32 uid = ids.value(0).toUInt(&ok);
            if (ok)
                return uid;
        }
    }
    return std::nullopt;
}

bool processHasEnded(qint32 pid)
{
    if (pid <= 0)
        return true;
    if (::kill(pid, 0) != 0)
        return errno == ESRCH;
    const QList<QByteArray> fields = statFields(pid);
    if (fields.isEmpty())
        return false;
    return fields.at(0) == "Z";
}

SignalOutcome signalProcess(const ProcessIdentity& expected, int signal)
{
    if (expected.pid <= 0)
        return SignalOutcome::NotSameProcess;
    int pidfd = -1;
#if defined(SYS_pidfd_open) && defined(SYS_pidfd_send_signal)
    // The pidfd pins the process: once it is open, the identity read below
    // and the signal sent through it are about one and the same process.
    pidfd = int(::syscall(SYS_pidfd_open, pid_t(expected.pid), 0));
    if (pidfd < 0 && errno == ESRCH)
        return SignalOutcome::NotSameProcess;
#endif
    // A zombie has ended already: a signal would be accepted and do nothing.
    const QList<QByteArray> fields = statFields(expected.pid);
    const auto current = identityOf(expected.pid, fields);
    if (!current || *current != expected || fields.value(0) == "Z") {
        if (pidfd >= 0)
            ::close(pidfd);
        return SignalOutcome::NotSameProcess;
    }
    int rc = 0;
#if defined(SYS_pidfd_open) && defined(SYS_pidfd_send_signal)
    if (pidfd >= 0) {
        rc = int(::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
        const int saved = errno;
        ::close(pidfd);
        errno = saved;
    } else {
        rc = ::kill(expected.pid, signal);
    }
#else
    rc = ::kill(expected.pid, signal);
#endif
    if (rc == 0)
        return SignalOutcome::Delivered;
    return errno == ESRCH ? SignalOutcome::NotSameProcess : SignalOutcome::Failed;
}

bool openToolPipe(int fds[2])
{
    return ::pipe2(fds, O_CLOEXEC) == 0;
}

} // namespace Platform
