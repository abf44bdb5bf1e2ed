// Processes on macOS: identities, owners and start times read through
// libproc.

#include "platform/Processes.h"
#include "platform/PathBytes.h"

#include "platform/ProcessesSystem.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <libproc.h>
#include <sys/proc_info.h>
#include <sys/types.h>
#include <unistd.h>

namespace Platform {

namespace {

bool bsdInfo(qint32 pid, proc_bsdinfo& info)
{
    return ::proc_pidinfo(pid, PROC_PIDTBSDINFO, 0, &info, int(sizeof info)) == int(sizeof info);
}
} // namespace

std::optional<ProcessIdentity> processIdentity(qint32 pid)
{
    if (pid <= 0)
        return std::nullopt;
    proc_bsdinfo info {};
    if (!bsdInfo(pid, info))
        return std::nullopt;
    char path[PROC_PIDPATHINFO_MAXSIZE];
    QString exe;
    if (::proc_pidpath(pid, path, sizeof path) > 0)
        exe = Platform::pathFromBytes(path);
    const quint64 start = quint64(info.pbi_start_tvsec) * 1000000ULL + quint64(info.pbi_start_tvusec);
    return ProcessIdentity{pid, exe, start};
}

quint64 processClockNow()
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return quint64(now.tv_sec) * 1000000ULL + quint64(now.tv_nsec) / 1000ULL;
}

std::optional<QDateTime> processStartDate(qint32 pid)
{
    const auto identity = processIdentity(pid);
    if (!identity)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(identity->startTime / 1000));
}

std::optional<quint32> processOwner(qint32 pid)
{
    if (pid <= 0)
        return std::nullopt;
    proc_bsdinfo info {};
    if (!bsdInfo(pid, info))
        return std::nullopt;
    return quint32(info.pbi_ruid);
}

bool processHasEnded(qint32 pid)
{
    if (pid <= 0)
        return true;
    if (::kill(pid, 0) != 0)
        return errno == ESRCH;
    proc_bsdinfo info {};
    return bsdInfo(pid, info) && info.pbi_status == SZOMB;
}

SignalOutcome signalProcess(const ProcessIdentity& expected, int signal)
{
    if (expected.pid <= 0)
        return SignalOutcome::NotSameProcess;
    const auto current = processIdentity(expected.pid);
    if (!current || *current != expected)
        return SignalOutcome::NotSameProcess;
    // A zombie has ended already: a signal would be accepted and do nothing.
    proc_bsdinfo info {};
    if (bsdInfo(expected.pid, info) && info.pbi_status == SZOMB)
        return SignalOutcome::NotSameProcess;
    const int rc = ::kill(expected.pid, signal);
    if (rc == 0)
        return SignalOutcome::Delivered;
    return errno == ESRCH ? SignalOutcome::NotSameProcess : SignalOutcome::Failed;
}

bool openToolPipe(int fds[2])
{
    if (::pipe(fds) != 0)
        return false;
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(fds[1], F_SETFD, FD_CLOEXEC);
    return true;
}

} // namespace Platform
