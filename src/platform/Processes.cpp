#include "platform/Processes.h"

#include <QFile>
#include <QList>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <ctime>
#include <unistd.h>

#include <vector>

#ifdef Q_OS_MACOS
#include <libproc.h>
#include <sys/proc_info.h>
#endif

extern char** environ;

namespace Platform {

qint32 currentProcessId()
{
    return qint32(::getpid());
}

#ifdef Q_OS_LINUX
QByteArray readProcFile(const QByteArray& path, qsizetype limit)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QByteArray();
    QByteArray data;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        data.append(buffer, qsizetype(n));
        if (data.size() >= limit)
            break;
    }
    ::close(fd);
    return data;
}
#endif

namespace {

#ifdef Q_OS_LINUX
QByteArray procPath(qint32 pid, const char* leaf)
{
    return QByteArray("/proc/") + QByteArray::number(pid) + '/' + leaf;
}

// The fields of /proc/<pid>/stat after the command name, which is put in
// parentheses and may itself hold blanks and parentheses.
QList<QByteArray> statFields(qint32 pid)
{
    const QByteArray stat = readProcFile(procPath(pid, "stat"), 8192);
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return {};
    return stat.mid(close + 1).simplified().split(' ');
}

QString readExecutable(qint32 pid)
{
    char buffer[4096];
    const ssize_t n = ::readlink(procPath(pid, "exe").constData(), buffer, sizeof buffer);
    if (n <= 0 || size_t(n) >= sizeof buffer)
        return QString();
    return QFile::decodeName(QByteArray(buffer, qsizetype(n)));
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
#endif

#ifdef Q_OS_MACOS
bool bsdInfo(qint32 pid, proc_bsdinfo& info)
{
    return ::proc_pidinfo(pid, PROC_PIDTBSDINFO, 0, &info, int(sizeof info)) == int(sizeof info);
}
#endif

} // namespace

std::optional<ProcessIdentity> processIdentity(qint32 pid)
{
    if (pid <= 0)
        return std::nullopt;
#if defined(Q_OS_LINUX)
    const QList<QByteArray> fields = statFields(pid);
    // fields[0] is the state (field 3 of stat); the start time is field 22.
    if (fields.size() < 20)
        return std::nullopt;
    bool ok = false;
    const quint64 start = fields.at(19).toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    return ProcessIdentity{pid, readExecutable(pid), start};
#elif defined(Q_OS_MACOS)
    proc_bsdinfo info {};
    if (!bsdInfo(pid, info))
        return std::nullopt;
    char path[PROC_PIDPATHINFO_MAXSIZE];
    QString exe;
    if (::proc_pidpath(pid, path, sizeof path) > 0)
        exe = QFile::decodeName(path);
    const quint64 start = quint64(info.pbi_start_tvsec) * 1000000ULL + quint64(info.pbi_start_tvusec);
    return ProcessIdentity{pid, exe, start};
#else
    return std::nullopt;
#endif
}

quint64 processClockNow()
{
#if defined(Q_OS_LINUX)
    // Start times count clock ticks since boot, suspended time included.
    timespec now {};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    const long ticks = ::sysconf(_SC_CLK_TCK);
    const quint64 perTick = 1000000000ULL / quint64(ticks > 0 ? ticks : 100);
    return (quint64(now.tv_sec) * 1000000000ULL + quint64(now.tv_nsec)) / perTick;
#else
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return quint64(now.tv_sec) * 1000000ULL + quint64(now.tv_nsec) / 1000ULL;
#endif
}

std::optional<QDateTime> processStartDate(qint32 pid)
{
    const auto identity = processIdentity(pid);
    if (!identity)
        return std::nullopt;
#if defined(Q_OS_LINUX)
    const auto boot = bootTimeSeconds();
    const long ticks = ::sysconf(_SC_CLK_TCK);
    if (!boot || ticks <= 0)
        return std::nullopt;
    const qint64 ms = *boot * 1000 + qint64(identity->startTime * 1000 / quint64(ticks));
    return QDateTime::fromMSecsSinceEpoch(ms);
#elif defined(Q_OS_MACOS)
    return QDateTime::fromMSecsSinceEpoch(qint64(identity->startTime / 1000));
#else
    return std::nullopt;
#endif
}

std::optional<quint32> processOwner(qint32 pid)
{
    if (pid <= 0)
        return std::nullopt;
#if defined(Q_OS_LINUX)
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
#elif defined(Q_OS_MACOS)
    proc_bsdinfo info {};
    if (!bsdInfo(pid, info))
        return std::nullopt;
    return quint32(info.pbi_ruid);
#else
    return std::nullopt;
#endif
}

bool processHasEnded(qint32 pid)
{
    if (pid <= 0)
        return true;
    if (::kill(pid, 0) != 0)
        return errno == ESRCH;
#if defined(Q_OS_LINUX)
    const QList<QByteArray> fields = statFields(pid);
    if (fields.isEmpty())
        return false;
    return fields.at(0) == "Z";
#elif defined(Q_OS_MACOS)
    proc_bsdinfo info {};
    return bsdInfo(pid, info) && info.pbi_status == SZOMB;
#else
    return false;
#endif
}

SignalOutcome signalProcess(const ProcessIdentity& expected, int signal)
{
    if (expected.pid <= 0)
        return SignalOutcome::NotSameProcess;
    int pidfd = -1;
#if defined(Q_OS_LINUX) && defined(SYS_pidfd_open) && defined(SYS_pidfd_send_signal)
    // The pidfd pins the process: once it is open, the identity read below
    // and the signal sent through it are about one and the same process.
    pidfd = int(::syscall(SYS_pidfd_open, pid_t(expected.pid), 0));
    if (pidfd < 0 && errno == ESRCH)
        return SignalOutcome::NotSameProcess;
#endif
    const auto current = processIdentity(expected.pid);
    if (!current || *current != expected) {
        if (pidfd >= 0)
            ::close(pidfd);
        return SignalOutcome::NotSameProcess;
    }
    int rc = 0;
#if defined(Q_OS_LINUX) && defined(SYS_pidfd_open) && defined(SYS_pidfd_send_signal)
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

namespace {

// The environment handed to a tool: ours, with the numeric locale fixed
// to "C" (LC_ALL would override it, so its value moves to LC_CTYPE, the
// one other category the tools' output depends on).
QList<QByteArray> toolEnvironment()
{
    QList<QByteArray> env;
    QByteArray lcAll;
    bool hasCtype = false;
    for (char** e = environ; e && *e; ++e) {
        const QByteArray entry(*e);
        if (entry.startsWith("LC_ALL=")) {
            lcAll = entry.mid(7);
            continue;
        }
        if (entry.startsWith("LC_NUMERIC="))
            continue;
        if (entry.startsWith("LC_CTYPE="))
            hasCtype = true;
        env.append(entry);
    }
    if (!lcAll.isEmpty() && !hasCtype)
        env.append("LC_CTYPE=" + lcAll);
    env.append("LC_NUMERIC=C");
    return env;
}

} // namespace

std::optional<QByteArray> runToolOutput(const QString& program, const QStringList& arguments)
{
    if (program.isEmpty())
        return std::nullopt;
    QList<QByteArray> argStore;
    argStore.append(QFile::encodeName(program));
    for (const QString& a : arguments)
        argStore.append(a.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    QList<QByteArray> envStore = toolEnvironment();
    std::vector<char*> envp;
    for (QByteArray& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    int fds[2];
#ifdef Q_OS_LINUX
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
#else
    if (::pipe(fds) != 0)
        return std::nullopt;
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(fds[1], F_SETFD, FD_CLOEXEC);
#endif
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    const int rc = ::posix_spawn(&child, argStore.first().constData(), &actions, nullptr,
                                 argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return std::nullopt;
    }
    QByteArray output;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        output.append(buffer, qsizetype(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A program that could not be executed after the spawn (glibc reports
    // most such failures through rc) exits with 127 and no output.
    if (output.isEmpty() && WIFEXITED(status) && WEXITSTATUS(status) == 127)
        return std::nullopt;
    return output;
}

QStringList decodeLines(const QByteArray& output)
{
    QStringList lines;
    qsizetype start = 0;
    while (start < output.size()) {
        qsizetype end = output.indexOf('\n', start);
        if (end < 0)
            end = output.size();
        if (end > start)
            lines.append(QString::fromUtf8(output.constData() + start, end - start));
        start = end + 1;
    }
    return lines;
}

} // namespace Platform
