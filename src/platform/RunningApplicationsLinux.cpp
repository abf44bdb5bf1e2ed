// Running applications on Linux: the user's processes started from a
// desktop entry (its id, Name and Icon), and application bundles run from
// their folder.

#include "platform/RunningApplications.h"
#include "platform/PathBytes.h"

#include "platform/DesktopApps_linux.h"
#include "platform/DesktopEntries.h"
#include "platform/PlistReader.h"
#include "platform/ProcessProtection.h"
#include "platform/Processes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <csignal>
#include <unistd.h>

namespace Platform {

namespace {

using DesktopApps::DesktopEntry;
using DesktopApps::applicationFolders;
using DesktopApps::programIndex;
using DesktopApps::readDesktopEntry;

// Activation policy from an application bundle's Info.plist.
ActivationPolicy bundlePolicy(const QVariantMap& info)
{
    auto isTrue = [&](const QString& key) {
        const auto it = info.constFind(key);
        if (it == info.constEnd())
            return false;
        if (it->typeId() == QMetaType::Bool)
            return it->toBool();
        if (it->typeId() == QMetaType::LongLong)
            return it->toLongLong() != 0;
        if (it->typeId() == QMetaType::QString) {
            const QString s = it->toString().trimmed().toLower();
            return s == QLatin1String("1") || s == QLatin1String("yes") || s == QLatin1String("true");
        }
        return false;
    };
    if (isTrue(QStringLiteral("LSBackgroundOnly")))
        return ActivationPolicy::prohibited;
    if (isTrue(QStringLiteral("LSUIElement")))
        return ActivationPolicy::accessory;
    return ActivationPolicy::regular;
}

// ---- Processes --------------------------------------------------------------

struct ProcFacts {
    qint32 pid = 0;
    qint32 ppid = 0;
    std::optional<quint32> uid;
    bool zombie = false;
    QString exe;
    QString hint;                    // desktop entry path from the launcher
    std::optional<qint32> hintPid;   // GIO_LAUNCHED_DESKTOP_FILE_PID
    std::optional<ProcessIdentity> identity;
};

QByteArray readProc(qint32 pid, const char* leaf, qsizetype limit)
{
    return readProcFile(QByteArray("/proc/") + QByteArray::number(pid) + '/' + leaf, limit);
}

std::optional<ProcFacts> procFacts(qint32 pid)
{
    if (pid <= 0)
        return std::nullopt;
    ProcFacts f;
    f.pid = pid;
    const QByteArray status = readProc(pid, "status", 1 << 16);
    if (status.isEmpty())
        return std::nullopt;
    for (const QByteArray& line : status.split('\n')) {
        if (line.startsWith("PPid:")) {
            f.ppid = line.mid(5).trimmed().toInt();
        } else if (line.startsWith("Uid:")) {
            bool ok = false;
            const quint32 uid = line.mid(4).simplified().split(' ').value(0).toUInt(&ok);
            if (ok)
                f.uid = uid;
        } else if (line.startsWith("State:")) {
            f.zombie = line.mid(6).trimmed().startsWith('Z');
        }
    }
    f.identity = processIdentity(pid);
    if (f.identity)
        f.exe = f.identity->executable;
    return f;
}

// The command line of a process, the program as started first.
QStringList argumentsOf(qint32 pid)
{
    QStringList args;
    for (const QByteArray& arg : readProc(pid, "cmdline", 1 << 16).split('\0'))
        args.append(QString::fromUtf8(arg));
    // The text ends with a NUL, which leaves one empty piece behind.
    if (!args.isEmpty() && args.last().isEmpty())
        args.removeLast();
    return args;
}

// Reads the launcher's desktop-entry hint from the process environment
// (readable only for our own processes).
void readHint(ProcFacts& f)
{
    const QByteArray env = readProc(f.pid, "environ", 1 << 20);
    QByteArray gio, bamf, gioPid;
    for (const QByteArray& var : env.split('\0')) {
        if (var.startsWith("GIO_LAUNCHED_DESKTOP_FILE="))
            gio = var.mid(26);
        else if (var.startsWith("GIO_LAUNCHED_DESKTOP_FILE_PID="))
            gioPid = var.mid(30);
        else if (var.startsWith("BAMF_DESKTOP_FILE_HINT="))
            bamf = var.mid(23);
    }
    if (!gio.isEmpty() && gio.startsWith('/')) {
        f.hint = Platform::pathFromBytes(gio);
        bool ok = false;
        const qint32 p = gioPid.toInt(&ok);
        if (ok)
            f.hintPid = p;
    } else if (!bamf.isEmpty() && bamf.startsWith('/')) {
        f.hint = Platform::pathFromBytes(bamf);
    }
}

class LinuxRunningApplications : public RunningApplications {
public:
    QList<RunningApplication> list() override { return listIn(Context()); }

    QList<RunningApplication> listWith(const LoginSessions& sessions) override
    {
        Context ctx;
        ctx.sessions = sessions;
        return listIn(std::move(ctx));
    }

    std::optional<RunningApplication> find(qint32 pid, const LoginSessions& sessions) override
    {
        return findEach(QList<qint32>{pid}, sessions).value(0);
    }

    QList<std::optional<RunningApplication>> findEach(const QList<qint32>& pids,
                                                      const LoginSessions& sessions) override
    {
        QList<std::optional<RunningApplication>> found(pids.size());
        // A process that is gone, not ours or without a program is no
        // application; only a live one needs the others to be judged.
        const bool anyLive = std::any_of(pids.begin(), pids.end(), [](qint32 pid) {
            const auto self = procFacts(pid);
            return self && self->uid == quint32(::getuid()) && !self->zombie && !self->exe.isEmpty();
        });
        if (!anyLive)
            return found;
        const Facts facts = userFacts();
        Context ctx;
        ctx.sessions = sessions;
        for (qsizetype i = 0; i < pids.size(); ++i) {
            const auto it = facts.byPid.constFind(pids.at(i));
            if (it != facts.byPid.constEnd())
                found[i] = classify(it.value(), facts, ctx);
        }
        return found;
    }

    bool requestQuit(const RunningApplication& app) override
    {
        return signalProcess(app.identity, SIGTERM) == SignalOutcome::Delivered;
    }

private:
    // The user's live processes with a program, read once per call.
    struct Facts {
        QList<qint32> order;
        QHash<qint32, ProcFacts> byPid;
    };

    static Facts userFacts()
    {
        const quint32 me = quint32(::getuid());
        Facts facts;
        const QDir proc(QStringLiteral("/proc"));
        for (const QString& name : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool ok = false;
            const qint32 pid = name.toInt(&ok);
            if (ok && pid > 0)
                facts.order.append(pid);
        }
        std::sort(facts.order.begin(), facts.order.end());
        QList<qint32> kept;
        for (qint32 pid : facts.order) {
            auto f = procFacts(pid);
            if (!f || f->uid != me || f->zombie || f->exe.isEmpty())
                continue;
            readHint(*f);
            facts.byPid.insert(pid, *f);
            kept.append(pid);
        }
        facts.order = kept;
        return facts;
    }

    // A shell or starter that a desktop entry's Exec may run first; the
    // application is the program it starts.
    static bool isWrapper(const ProcFacts& f)
    {
        static const QSet<QString> names = {
            QStringLiteral("sh"), QStringLiteral("bash"), QStringLiteral("dash"), QStringLiteral("zsh"),
            QStringLiteral("ksh"), QStringLiteral("fish"), QStringLiteral("env"), QStringLiteral("nohup"),
            QStringLiteral("setsid"),
        };
        return names.contains(QFileInfo(f.exe).fileName());
    }

    static bool sameLaunch(const ProcFacts& a, const ProcFacts& b)
    {
        return a.hint == b.hint && a.hintPid == b.hintPid;
    }

    // Of the processes of one launch (same desktop entry, same launched
    // pid in GIO_LAUNCHED_DESKTOP_FILE_PID), the application is the topmost
    // one that is not a wrapper shell; only when all are wrappers, the one
    // the launcher started (or the topmost). So an entry whose Exec is a
    // script is found through the program the script started, also after
    // the script has ended.
    static bool isLaunchedApplication(const ProcFacts& f, const Facts& facts)
    {
        bool groupHasProgram = false;
        for (const ProcFacts& other : facts.byPid) {
            if (sameLaunch(other, f) && !isWrapper(other)) {
                groupHasProgram = true;
                break;
            }
        }
        if (groupHasProgram && isWrapper(f))
            return false;
        // No ancestor of the same launch may be a better candidate.
        QSet<qint32> visited;
        qint32 up = f.ppid;
        while (up > 0 && !visited.contains(up)) {
            visited.insert(up);
            const auto it = facts.byPid.constFind(up);
            if (it == facts.byPid.constEnd() || !sameLaunch(it.value(), f))
                break;
            if (!groupHasProgram || !isWrapper(it.value()))
                return false;
            up = it->ppid;
        }
        if (!groupHasProgram && f.hintPid && *f.hintPid != f.pid) {
            // All wrappers: the launched process itself, while it lives.
            const auto launched = facts.byPid.constFind(*f.hintPid);
            if (launched != facts.byPid.constEnd() && sameLaunch(launched.value(), f))
                return false;
        }
        return true;
    }

    // What one listing reads at most once.
    struct Context {
        std::optional<QStringList> folders;
        std::optional<QHash<QString, QList<DesktopEntry>>> index;
        QHash<QString, std::optional<DesktopEntry>> hintEntries;
        std::optional<LoginSessions> sessions;

        const QStringList& applicationFolderList()
        {
            if (!folders)
                folders = applicationFolders();
            return *folders;
        }
        const QHash<QString, QList<DesktopEntry>>& programs()
        {
            if (!index)
                index = programIndex(applicationFolderList());
            return *index;
        }
        const LoginSessions& loginSessions()
        {
            if (!sessions)
                sessions = readLoginSessions();
            return *sessions;
        }
        const std::optional<DesktopEntry>& hintEntry(const QString& path)
        {
            auto it = hintEntries.find(path);
            if (it == hintEntries.end())
                it = hintEntries.insert(path, readDesktopEntry(path, DesktopEntries::desktopId(path, applicationFolderList())));
            return it.value();
        }
    };

    static RunningApplication base(const ProcFacts& f, Context& ctx)
    {
        RunningApplication app;
        app.pid = f.pid;
        app.executablePath = f.exe;
        app.launchDate = processStartDate(f.pid);
        app.identity = *f.identity;
        app.isProtected = processGuard(f.pid, ctx.loginSessions()).isProtected;
        return app;
    }

    static std::optional<RunningApplication> classify(const ProcFacts& f, const Facts& facts, Context& ctx)
    {
        const auto parentIt = facts.byPid.constFind(f.ppid);
        const ProcFacts* parent = parentIt == facts.byPid.constEnd() ? nullptr : &parentIt.value();
        if (!f.identity)
            return std::nullopt;
        const bool parentSameExe = parent && parent->exe == f.exe;

        // 1. An executable inside an application bundle.
        const QString marker = QStringLiteral(".app/Contents/MacOS/");
        const qsizetype at = f.exe.lastIndexOf(marker);
        if (at > 0) {
            if (parentSameExe)
                return std::nullopt;
            RunningApplication app = base(f, ctx);
            const QString bundle = f.exe.left(at + 4);
            app.bundlePath = bundle;
            app.icon = bundle;
            const auto info = PlistReader::bundleInfo(bundle);
            if (info) {
                app.bundleIdentifier = PlistReader::bundleIdentifierOf(*info);
                app.localizedName = PlistReader::bundleNameOf(*info);
                app.activationPolicy = bundlePolicy(*info);
            }
            if (!app.localizedName) {
                QString name = QFileInfo(bundle).fileName();
                name.chop(4);
                app.localizedName = name;
            }
            return app;
        }

        // 2. Started from a desktop entry: the launched process itself (its
        // pid is the one the launcher recorded, or its parent does not carry
        // the same entry), not the children that inherit the variable.
        if (!f.hint.isEmpty()) {
            if (isLaunchedApplication(f, facts)) {
                const auto& entry = ctx.hintEntry(f.hint);
                RunningApplication app = base(f, ctx);
                app.bundleIdentifier = DesktopEntries::desktopId(f.hint, ctx.applicationFolderList());
                if (entry) {
                    app.localizedName = entry->name;
                    app.icon = entry->icon;
                    if (entry->noDisplay)
                        app.activationPolicy = ActivationPolicy::accessory;
                }
                return app;
            }
        }

        // 3. The program of an application entry, topmost of its kind.
        if (parentSameExe)
            return std::nullopt;
        const auto& programs = ctx.programs();
        const auto it = programs.constFind(f.exe);
        if (it == programs.constEnd())
            return std::nullopt;
        // Of the entries that start the program, the process's own.
        const QStringList args = argumentsOf(f.pid);
        const DesktopEntry* entry = DesktopApps::entryForArguments(it.value(), args.mid(1));
        if (!entry)
            return std::nullopt;
        RunningApplication app = base(f, ctx);
        app.bundleIdentifier = entry->id;
        app.localizedName = entry->name;
        app.icon = entry->icon;
        return app;
    }

    static QList<RunningApplication> listIn(Context ctx)
    {
        const Facts facts = userFacts();
        QList<RunningApplication> apps;
        for (qint32 pid : facts.order) {
            if (auto app = classify(facts.byPid.value(pid), facts, ctx))
                apps.append(*app);
        }
        return apps;
    }
};

} // namespace

RunningApplications& systemRunningApplications()
{
    static LinuxRunningApplications provider;
    return provider;
}

} // namespace Platform
