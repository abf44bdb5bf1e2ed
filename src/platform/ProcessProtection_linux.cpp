#include "platform/ProcessProtection.h"
#include "platform/PathBytes.h"

#include "platform/BoundedRead.h"
#include "platform/DesktopApps_linux.h"
#include "platform/FileOps.h"
#include "platform/ProcStat_linux.h"
#include "platform/Processes.h"
#include "platform/SessionPlaces_linux.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <cmath>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace Platform {

namespace {

constexpr quint64 kernelThreadFlag = 0x00200000; // PF_KTHREAD

constexpr const char* defaultLoginSessions = "/run/systemd/sessions";
constexpr const char* defaultX11Sockets = "/tmp/.X11-unix";

struct ProcRoot {
    QMutex mutex;
    QByteArray path = "/proc";
    QByteArray loginSessions = defaultLoginSessions;
    QByteArray x11Sockets = defaultX11Sockets;
};

ProcRoot& procRootHolder()
{
    static ProcRoot root;
    return root;
}

QByteArray procRoot()
{
    ProcRoot& r = procRootHolder();
    QMutexLocker lock(&r.mutex);
    return r.path;
}

QByteArray loginSessionsFolder()
{
    ProcRoot& r = procRootHolder();
    QMutexLocker lock(&r.mutex);
    return r.loginSessions;
}

QByteArray x11SocketFolder()
{
    ProcRoot& r = procRootHolder();
    QMutexLocker lock(&r.mutex);
    return r.x11Sockets;
}

QByteArray procPath(qint32 pid, const char* leaf)
{
    return procRoot() + '/' + QByteArray::number(pid) + '/' + leaf;
}

QList<QByteArray> statFields(qint32 pid)
{
    return readStatFields(procRoot(), pid);
}

QString baseName(QString path)
{
    if (path.endsWith(QLatin1String(" (deleted)")))
        path.chop(10);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

// The arguments of a process (cmdline: its /proc cmdline), the first one
// (the program as started) included.
QStringList argumentsOf(const QByteArray& cmdline)
{
    QStringList args;
    for (const QByteArray& arg : cmdline.split('\0'))
        args.append(QString::fromUtf8(arg));
    // The text ends with a NUL, which leaves one empty piece behind.
    if (!args.isEmpty() && args.last().isEmpty())
        args.removeLast();
    return args;
}

// The names a process goes by: its executable's, its command name (at most
// 15 characters), its first argument's and, when that is a shell or an
// interpreter, the name of the script it runs.
QStringList namesOf(qint32 pid, const QStringList& args)
{
    QStringList names;
    if (const std::optional<QString> exe = readProcExecutable(procRoot(), pid))
        names.append(baseName(*exe));
    const QByteArray comm = readProcFile(procPath(pid, "comm"), 256).trimmed();
    if (!comm.isEmpty())
        names.append(QString::fromUtf8(comm));
    const QString first = args.isEmpty() ? QString() : baseName(args.first());
    if (!first.isEmpty())
        names.append(first);
    const bool interpreted = DesktopApps::isLauncherProgram(first)
        || (!names.isEmpty() && DesktopApps::isLauncherProgram(names.first()));
    if (interpreted && args.size() > 1 && !args.at(1).startsWith(QLatin1Char('-')))
        names.append(baseName(args.at(1)));
    names.removeAll(QString());
    return names;
}

// The cgroup paths of a process, one per hierarchy ("0::/user.slice/...").
QList<QByteArray> cgroupPaths(qint32 pid)
{
    QList<QByteArray> paths;
    for (const QByteArray& line : readProcFile(procPath(pid, "cgroup"), 16384).split('\n')) {
        // hierarchy-id:controllers:path; the path may itself hold colons.
        const qsizetype first = line.indexOf(':');
        const qsizetype second = first < 0 ? -1 : line.indexOf(':', first + 1);
        if (second >= 0)
            paths.append(line.mid(second + 1));
    }
    return paths;
}

// The marks GLib's launch leaves in a process's environment: the entry it
// was started from and the pid it was started as.
void readLaunchMarks(qint32 pid, SessionPlacesLinux::ProcessProgram& program)
{
    // An environment is a few KiB; the marks are read from what fits.
    const QByteArray environ = readProcFile(procPath(pid, "environ"), 1 << 20);
    for (const QByteArray& pair : environ.split('\0')) {
        if (pair.startsWith("GIO_LAUNCHED_DESKTOP_FILE="))
            program.launchedEntry = Platform::pathFromBytes(pair.mid(26));
        else if (pair.startsWith("GIO_LAUNCHED_DESKTOP_FILE_PID="))
            program.launchedPid = pair.mid(30).toInt();
    }
}

// The program a process runs, as an autostart entry is matched against
// it: the file its exe link leads to (stat through the link: the very
// file the process runs, even when a file of that name has replaced it
// since), the link's text, its command line, its parent, the marks of the
// session's launch and the units it runs in.
SessionPlacesLinux::ProcessProgram programOf(qint32 pid, qint32 parent, const QStringList& args,
                                             const QList<QByteArray>& cgroups)
{
    SessionPlacesLinux::ProcessProgram program;
    struct stat st {};
    if (::stat(procPath(pid, "exe").constData(), &st) == 0 && S_ISREG(st.st_mode))
        program.exe = std::pair<quint64, quint64>(quint64(st.st_dev), quint64(st.st_ino));
    program.exePath = readProcExecutable(procRoot(), pid).value_or(QString());
    program.argv = args;
    program.pid = pid;
    program.parent = parent;
    readLaunchMarks(pid, program);
    program.units = SessionPlacesLinux::unitsOfCgroups(cgroups);
    return program;
}

// Another process read as programOf() reads one (a parent, for the
// program a launcher runs); nullopt when it is gone.
std::optional<SessionPlacesLinux::ProcessProgram> programOfPid(qint32 pid)
{
    if (pid <= 0)
        return std::nullopt;
    const QList<QByteArray> fields = statFields(pid);
    bool ok = false;
    const qint32 parent = fields.value(1).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return programOf(pid, parent, argumentsOf(readProcFile(procPath(pid, "cmdline"), 65536)), cgroupPaths(pid));
}

// What the session says of the process: one of this program's ancestors
// (by pid and start time), an instance its autostart started, a service
// bound to the graphical session, a server of its display.
bool isSessionPlace(qint32 pid, qint32 parent, quint64 start, const QStringList& args,
                    const QList<QByteArray>& cgroups, const SessionPlaces& places)
{
    if (places.ancestors.contains(ProcessStart{pid, start}))
        return true;
    if ((!places.autostart.isEmpty() || !places.autostartEntries.isEmpty())
        && SessionPlacesLinux::startedByAutostart(places, programOf(pid, parent, args, cgroups), programOfPid))
        return true;
    for (const QString& unit : SessionPlacesLinux::unitsOfCgroups(cgroups)) {
        if (places.graphicalUnits.contains(unit))
            return true;
    }
    return SessionPlacesLinux::holdsSocket(procRoot(), pid, places.displaySockets);
}

// Where the session's own services live: the user manager's
// session.slice (the display server, the shell, the buses and sound of a
// systemd-run desktop) and init.scope (the system's init, or the user's
// systemd --user with its (sd-pam) helper).
bool inSessionCgroup(const QList<QByteArray>& cgroups)
{
    for (const QByteArray& path : cgroups) {
        for (const QByteArray& part : path.split('/')) {
            if (part == "session.slice" || part == "init.scope")
                return true;
        }
    }
    return false;
}

// The user's service manager: a systemd started with --user (cmdline: its
// /proc cmdline).
bool isUserManager(const QStringList& args)
{
    if (args.isEmpty() || baseName(args.first()) != QLatin1String("systemd"))
        return false;
    return args.contains(QLatin1String("--user"));
}

// A regular file's first `limit` bytes; nothing for anything else (logind
// keeps a FIFO beside each session file, which must never be opened for
// reading and waited on).
QByteArray readRegularFile(const QByteArray& path, qsizetype limit)
{
    BoundedReadOptions options;
    options.cap = limit;
    options.followLinks = false;
    options.truncate = true;
    return readBoundedFile(path, options).data;
}

// The leaders of the login sessions logind knows ("LEADER=PID" in its
// session files); nullopt when it knows none (not running, or no folder).
std::optional<QList<qint32>> logindSessionLeaders()
{
    const QByteArray folder = loginSessionsFolder();
    const std::optional<QStringList> names = listFolderNames(Platform::pathFromBytes(folder));
    if (!names)
        return std::nullopt;
    QList<qint32> leaders;
    for (const QString& name : *names) {
        const QByteArray data = readRegularFile(folder + '/' + Platform::pathBytes(name), 65536);
        for (const QByteArray& line : data.split('\n')) {
            if (!line.startsWith("LEADER="))
                continue;
            bool ok = false;
            const qint32 pid = line.mid(7).trimmed().toInt(&ok);
            if (ok && pid > 0)
                leaders.append(pid);
        }
    }
    if (leaders.isEmpty())
        return std::nullopt;
    return leaders;
}

// The audit session of a process (/proc/PID/sessionid); nullopt when it
// has none (unset is 4294967295, i.e. -1) or it cannot be read.
std::optional<quint32> auditSession(qint32 pid)
{
    bool ok = false;
    const quint32 id = readProcFile(procPath(pid, "sessionid"), 64).trimmed().toUInt(&ok);
    if (!ok || id == quint32(-1))
        return std::nullopt;
    return id;
}

// The process that leads a login session: the one logind names as a
// session's leader, or, where logind names none, the first process of an
// audit session (its session differs from its parent's). The leader of a
// mere session (a terminal's shell, a tmux server, anything setsid
// started) is not one.
bool isLoginSessionLeader(qint32 pid, qint32 parent, const LoginSessions& sessions)
{
    if (sessions.leaders)
        return sessions.leaders->contains(pid);
    const std::optional<quint32> own = auditSession(pid);
    return own && (parent <= 0 || auditSession(parent) != own);
}

QList<qint32> allPids()
{
    QList<qint32> pids;
    const std::optional<QStringList> names = listFolderNames(Platform::pathFromBytes(procRoot()));
    if (!names)
        return pids;
    for (const QString& name : *names) {
        bool ok = false;
        const qint32 pid = name.toInt(&ok);
        if (ok && pid > 0)
            pids.append(pid);
    }
    return pids;
}

} // namespace

LoginSessions readLoginSessions()
{
    return LoginSessions{.leaders = logindSessionLeaders(),
                         .session = SessionPlacesLinux::read(procRoot(), x11SocketFolder())};
}

ProcessGuard processGuard(qint32 pid, const LoginSessions& sessions)
{
    ProcessGuard guard;
    if (pid <= 1) {
        guard.isProtected = true;
        return guard;
    }
    const QList<QByteArray> fields = statFields(pid);
    // fields[0] is field 3 of stat (the state); the flags are field 9.
    bool ok = false;
    const quint64 flags = fields.value(6).toULongLong(&ok);
    if (!ok) {
        guard.isProtected = true;
        return guard;
    }
    if (flags & kernelThreadFlag) {
        guard.isProtected = true;
        guard.isKernelThread = true;
        return guard;
    }
    const std::optional<quint32> owner = processOwner(pid);
    if (!owner || *owner != quint32(::getuid())) {
        guard.isProtected = true;
        return guard;
    }
    // A zombie has already ended: there is nothing left to end, and a
    // signal to it would be "delivered" without any effect.
    if (fields.value(0) == "Z") {
        guard.isProtected = true;
        return guard;
    }
    // The leader of a login session (the parent's pid is field 4).
    if (isLoginSessionLeader(pid, fields.value(1).toInt(), sessions)) {
        guard.isProtected = true;
        return guard;
    }
    const QStringList args = argumentsOf(readProcFile(procPath(pid, "cmdline"), 65536));
    const QStringList names = namesOf(pid, args);
    const QList<QByteArray> cgroups = cgroupPaths(pid);
    guard.isProtected = isSessionProgram(names, args.mid(1)) || inSessionCgroup(cgroups) || isUserManager(args)
        || isSessionPlace(pid, fields.value(1).toInt(), fields.value(19).toULongLong(), args, cgroups,
                          sessions.session);
    return guard;
}

void setProcRootForTesting(const std::optional<QString>& root)
{
    ProcRoot& r = procRootHolder();
    QMutexLocker lock(&r.mutex);
    r.path = root ? Platform::pathBytes(*root) : QByteArray("/proc");
}

void setLoginSessionsFolderForTesting(const std::optional<QString>& folder)
{
    ProcRoot& r = procRootHolder();
    QMutexLocker lock(&r.mutex);
    r.loginSessions = folder ? Platform::pathBytes(*folder) : QByteArray(defaultLoginSessions);
}

void setDisplaySocketFolderForTesting(const std::optional<QString>& folder)
{
    ProcRoot& r = procRootHolder();
    QMutexLocker lock(&r.mutex);
    r.x11Sockets = folder ? Platform::pathBytes(*folder) : QByteArray(defaultX11Sockets);
}

QList<ProcessIdentity> processesOfExecutable(const QString& path)
{
    QList<ProcessIdentity> found;
    // Its real place by its bytes: a name that is not text never stands
    // for a look-alike whose program would then be quit.
    const QString real = realPathOf(path);
    const quint32 me = quint32(::getuid());
    for (qint32 pid : allPids()) {
        const std::optional<QString> exe = readProcExecutable(procRoot(), pid);
        if (!exe || (*exe != path && (real.isEmpty() || *exe != real)))
            continue;
        if (processOwner(pid) != me || processHasEnded(pid))
            continue;
        if (const auto identity = processIdentity(pid))
            found.append(*identity);
    }
    return found;
}

CpuReading readCpuTimes()
{
    CpuReading reading;
    for (qint32 pid : allPids()) {
        const QList<QByteArray> fields = statFields(pid);
        // utime and stime are fields 14 and 15 of stat.
        bool okUser = false, okSystem = false;
        const quint64 user = fields.value(11).toULongLong(&okUser);
        const quint64 system = fields.value(12).toULongLong(&okSystem);
        if (okUser && okSystem)
            reading.ticks.insert(pid, user + system);
    }
    reading.at = std::chrono::steady_clock::now();
    return reading;
}

QHash<qint32, double> recentCpuShares(const CpuReading& first)
{
    const auto due = first.at + std::chrono::milliseconds(recentCpuIntervalMs);
    const auto now = std::chrono::steady_clock::now();
    if (now < due)
        std::this_thread::sleep_for(due - now);
    const CpuReading second = readCpuTimes();
    const double seconds = std::chrono::duration<double>(second.at - first.at).count();
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    QHash<qint32, double> shares;
    if (seconds <= 0 || ticksPerSecond <= 0)
        return shares;
    for (auto it = second.ticks.constBegin(); it != second.ticks.constEnd(); ++it) {
        const auto before = first.ticks.constFind(it.key());
        if (before == first.ticks.constEnd() || it.value() < before.value())
            continue;
        const double used = double(it.value() - before.value()) / double(ticksPerSecond);
        shares.insert(it.key(), std::round(used / seconds * 1000.0) / 10.0);
    }
    return shares;
}

} // namespace Platform
