#include "engines/MonitorService.h"

#include "platform/Platform.h"
#include "platform/ProcessProtection.h"
#include "platform/Processes.h"

#include <QHash>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <csignal>
#include <functional>
#include <optional>

namespace MonitorService {

const QStringList& aiKeywords()
{
    static const QStringList words = {
        QStringLiteral("ollama"), QStringLiteral("comfyui"), QStringLiteral("python"), QStringLiteral("node"),
        QStringLiteral("gpt"), QStringLiteral("llama"), QStringLiteral("diffusion"), QStringLiteral("stable"),
        QStringLiteral("openai"), QStringLiteral("claude"), QStringLiteral("lmstudio"), QStringLiteral("vllm"),
        QStringLiteral("tensorflow"), QStringLiteral("pytorch"), QStringLiteral("jupyter"), QStringLiteral("codex"),
        QStringLiteral("copilot"), QStringLiteral("cursor"), QStringLiteral("uvicorn"), QStringLiteral("gradio"),
    };
    return words;
}

const QSet<QString>& systemNames()
{
    static const QSet<QString> names = [] {
        const char* list[] = {
            "launchd", "kernel_task", "WindowServer", "loginwindow", "systemstats", "coreservicesd",
            "runningboardd", "cfprefsd", "distnoted", "logd", "syspolicyd", "amfid", "mds", "mdworker",
            "rapportd", "usbd", "airportd", "bluetoothd", "hidd", "symptomsd", "configd", "opendirectoryd",
            "mDNSResponder", "securityd", "system_installd", "softwareupdated", "spindump", "ReportCrash",
            "backupd", "diskmanagementd", "coreaudiod", "mds_stores", "UserEventAgent", "suggestd",
            "searchpartyd", "powerd", "notifyd", "installd", "networkd", "usernoted", "watchdogd",
            "fseventsd", "identityservicesd", "apsd", "nsurlsessiond", "assistantd", "sharingd", "locationd",
            "pkd", "thermalmanagerd", "siriactionsd", "kdebugd", "netbiosd", "trustd", "uninstalld",
            "secinitd", "sysmond",
        };
        QSet<QString> set;
        for (const char* n : list)
            set.insert(QLatin1String(n));
        return set;
    }();
    return names;
}

qint32 selfPID()
{
    return Platform::currentProcessId();
}

namespace {

// Who each pid of the last scan was. Ending a process is only allowed for
// a pid that a scan listed and that still runs the same program; without
// this, a pid that ended and was reused between the scan and the user's
// confirmation would receive the signal meant for the listed program.
struct ListedProcesses {
    QMutex mutex;
    QHash<qint32, Platform::ProcessIdentity> identities;
    // The command line each listed pid had.
    QHash<qint32, QString> args;
};

ListedProcesses& listed()
{
    static ListedProcesses l;
    return l;
}

// The text of a ps field run: skips blanks, returns the next word.
bool nextField(const QString& line, qsizetype& pos, QString& field)
{
    while (pos < line.size() && line.at(pos) == QLatin1Char(' '))
        ++pos;
    if (pos >= line.size())
        return false;
    const qsizetype start = pos;
    while (pos < line.size() && line.at(pos) != QLatin1Char(' '))
        ++pos;
    field = line.mid(start, pos - start);
    return true;
}

} // namespace

namespace detail {

QString nameFromArgs(const QString& args)
{
    if (args.isEmpty())
        return QString(QLatin1String(""));
    QString s = args;
    while (s.size() > 1 && s.endsWith(QLatin1Char('/')))
        s.chop(1);
    if (s == QLatin1String("/"))
        return s;
    const qsizetype slash = s.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? s : s.mid(slash + 1);
}

QList<RawProc> parseProcessLines(const QStringList& lines)
{
    QList<RawProc> procs;
    for (const QString& line : lines) {
        if (line.isEmpty())
            continue;
        qsizetype pos = 0;
        QString f1, f2, f3;
        if (!nextField(line, pos, f1) || !nextField(line, pos, f2) || !nextField(line, pos, f3))
            continue;
        bool ok1 = false, ok2 = false, ok3 = false;
        const qint32 pid = f1.toInt(&ok1);
        const double cpu = f2.toDouble(&ok2);
        const double mem = f3.toDouble(&ok3);
        if (!ok1 || !ok2 || !ok3)
            continue;
        RawProc p;
        p.pid = pid;
        p.cpu = cpu;
        p.mem = mem;
        // The command line is the rest after the one blank that ends the
        // third field, unchanged.
        p.args = pos < line.size() ? line.mid(pos + 1) : QString(QLatin1String(""));
        p.name = nameFromArgs(p.args);
        procs.append(p);
    }
    return procs;
}

QList<std::pair<qint32, int>> parsePorts(const QStringList& lines)
{
    QList<std::pair<qint32, int>> pairs;
    for (const QString& line : lines) {
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() < 2)
            continue;
        bool ok = false;
        const qint32 pid = fields.at(1).toInt(&ok);
        if (!ok)
            continue;
        QString name = line;
        const qsizetype paren = name.indexOf(QLatin1String(" ("));
        if (paren >= 0)
            name.truncate(paren);
        const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString portText = name.mid(colon + 1);
        bool digits = !portText.isEmpty();
        for (QChar c : portText) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
                digits = false;
                break;
            }
        }
        if (!digits)
            continue;
        const int port = portText.toInt(&ok);
        if (!ok)
            continue;
        pairs.append({pid, port});
    }
    return pairs;
}

} // namespace detail

namespace {

QStringList runLines(const QString& program, const QStringList& args)
{
    const auto out = Platform::runToolOutput(program, args);
    return out ? Platform::decodeLines(*out) : QStringList();
}

// The executable names of these processes (`ps -p PID,PID,... -o
// pid=,comm=`, each the last path component): one run of ps for all of
// them. A process that does not exist is not named.
QHash<qint32, QString> processNames(const QList<qint32>& pids)
{
    QHash<qint32, QString> names;
    if (pids.isEmpty())
        return names;
    QStringList list;
    for (qint32 pid : pids)
        list << QString::number(pid);
    const auto out = Platform::runToolOutput(Platform::toolPath(Platform::Tool::Ps),
                                             {QStringLiteral("-p"), list.join(QLatin1Char(',')), QStringLiteral("-o"),
                                              QStringLiteral("pid=,comm=")});
    if (!out)
        return names;
    for (const QString& raw : Platform::decodeLines(*out)) {
        const QString line = raw.trimmed();
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        bool ok = false;
        const qint32 pid = line.left(blank < 0 ? line.size() : blank).toInt(&ok);
        if (ok)
            names.insert(pid, detail::nameFromArgs(blank < 0 ? QString() : line.mid(blank + 1).trimmed()));
    }
    return names;
}

} // namespace

MonitorScanResult scan()
{
    const quint64 listedAt = Platform::processClockNow();
    QList<detail::RawProc> procs = detail::parseProcessLines(
        runLines(Platform::toolPath(Platform::Tool::Ps),
                 {QStringLiteral("-axo"), QStringLiteral("pid=,pcpu=,pmem=,args=")}));
    // Who each listed pid is, read now, before anything else runs: a
    // process that is gone by now, or whose pid already belongs to one
    // started after the list was taken, is not listed at all. Ending a
    // listed process later checks it is still this one.
    QHash<qint32, Platform::ProcessIdentity> identities;
    procs.removeIf([&identities, listedAt](const detail::RawProc& p) {
        const auto id = Platform::processIdentity(p.pid);
        if (!id || id->startTime > listedAt)
            return true;
        identities.insert(p.pid, *id);
        return false;
    });
    QHash<qint32, QString> listedArgs;
    for (const detail::RawProc& p : std::as_const(procs))
        listedArgs.insert(p.pid, p.args);
    QHash<qint32, QList<int>> portsByPid;
    const auto pairs = detail::parsePorts(
        runLines(Platform::toolPath(Platform::Tool::Lsof),
                 {QStringLiteral("-nP"), QStringLiteral("-iTCP"), QStringLiteral("-sTCP:LISTEN")}));
    for (const auto& [pid, port] : pairs)
        portsByPid[pid].append(port);

    // Where ps gives a lifetime average (Linux), the share comes from two
    // readings of the processes' CPU time about 250 ms apart.
    const QHash<qint32, double> recentCpu = Platform::recentCpuShares(Platform::readCpuTimes());
    const qint32 self = selfPID();
    const QStringList& keywords = aiKeywords();
    const QSet<QString>& system = systemNames();
    QList<ProcessPortItem> items;
    items.reserve(procs.size());
    const Platform::LoginSessions sessions = Platform::readLoginSessions();
    for (detail::RawProc p : procs) {
        const Platform::ProcessGuard guard = Platform::processGuard(p.pid, sessions);
        // A kernel thread has no program: its bracketed name is shown whole.
        if (guard.isKernelThread)
            p.name = p.args;
        p.cpu = recentCpu.value(p.pid, p.cpu);
        const QString lowerName = p.name.toLower();
        const QString lowerArgs = p.args.toLower();
        bool ai = false;
        for (const QString& k : keywords) {
            if (lowerName.contains(k)) {
                ai = true;
                break;
            }
        }
        if (!ai) {
            for (const QString& k : keywords) {
                if (lowerArgs.contains(k)) {
                    ai = true;
                    break;
                }
            }
        }
        QList<int> ports = portsByPid.value(p.pid);
        std::sort(ports.begin(), ports.end());
        const bool isProtected = p.pid == self || system.contains(p.name) || guard.isProtected;
        items.append(ProcessPortItem(p.pid, p.name, p.cpu, p.mem, p.args, ports, ai, isProtected));
        items.last().startTime = identities.value(p.pid).startTime;
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const ProcessPortItem& a, const ProcessPortItem& b) { return a.cpu > b.cpu; });

    qint64 protectedCount = 0, aiCount = 0, portCount = 0;
    for (const ProcessPortItem& item : items) {
        if (item.isProtected)
            ++protectedCount;
        if (item.aiRelated)
            ++aiCount;
        portCount += item.ports.size();
    }

    {
        ListedProcesses& l = listed();
        QMutexLocker lock(&l.mutex);
        l.identities = std::move(identities);
        l.args = std::move(listedArgs);
    }
    return MonitorScanResult{.items = items, .protectedCount = protectedCount, .aiCount = aiCount,
                             .portCount = portCount};
}

namespace {

std::function<void()>& decidedHook()
{
    static std::function<void()> hook;
    return hook;
}

// The process a pid names in the last listing, read under one lock; with
// a row, only when that listing still names the row's own process (its
// command line and start time). Nothing is looked up again after this:
// the process ended is the one decided here, whatever a later listing
// stores for the pid meanwhile.
std::optional<Platform::ProcessIdentity> listedProcess(qint32 pid, const ProcessPortItem* row)
{
    ListedProcesses& l = listed();
    QMutexLocker lock(&l.mutex);
    const auto id = l.identities.constFind(pid);
    if (id == l.identities.constEnd())
        return std::nullopt;
    if (row) {
        const auto args = l.args.constFind(pid);
        if (args == l.args.constEnd() || *args != row->args || id->startTime != row->startTime)
            return std::nullopt;
    }
    return *id;
}

// Ends the decided process: the checks by pid that follow only ever hold
// back a signal, and the signal itself reaches nothing but `expected`.
bool endDecided(const Platform::ProcessIdentity& expected, const QHash<qint32, QString>& names,
                const Platform::LoginSessions& sessions)
{
    const qint32 pid = expected.pid;
    if (pid <= 0 || pid == selfPID())
        return false;
    if (systemNames().contains(names.value(pid)))
        return false;
    if (Platform::processGuard(pid, sessions).isProtected)
        return false;
    const Platform::SignalOutcome term = Platform::signalProcess(expected, SIGTERM);
    if (term == Platform::SignalOutcome::Delivered)
        return true;
    if (term == Platform::SignalOutcome::NotSameProcess)
        return false;
    return Platform::signalProcess(expected, SIGKILL) == Platform::SignalOutcome::Delivered;
}

} // namespace

QList<bool> terminate(const QList<ProcessPortItem>& items)
{
    // The row may come from an earlier scan than the last one (the
    // processes screen and the one-click scan list in turn): the process
    // listed now must be the row's, by its start time too.
    QList<std::optional<Platform::ProcessIdentity>> decided;
    QList<qint32> pids;
    const qint32 self = selfPID();
    for (const ProcessPortItem& item : items) {
        decided.append(item.pid <= 0 || item.pid == self ? std::nullopt : listedProcess(item.pid, &item));
        if (decided.last())
            pids.append(item.pid);
    }
    QList<bool> ended(items.size(), false);
    if (pids.isEmpty())
        return ended;
    if (const auto& hook = decidedHook())
        hook();
    // Read once for the whole list.
    const QHash<qint32, QString> names = processNames(pids);
    const Platform::LoginSessions sessions = Platform::readLoginSessions();
    for (qsizetype i = 0; i < decided.size(); ++i) {
        if (decided.at(i))
            ended[i] = endDecided(*decided.at(i), names, sessions);
    }
    return ended;
}

bool terminate(const ProcessPortItem& item)
{
    return terminate(QList<ProcessPortItem>{item}).value(0, false);
}

namespace detail {

void setDecidedHookForTesting(std::function<void()> hook)
{
    decidedHook() = std::move(hook);
}

} // namespace detail

} // namespace MonitorService
