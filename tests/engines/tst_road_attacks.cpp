// Attacks on the roads that end, disable or move what a scan listed, where
// the other tests of those roads do not reach. A process listed, then
// ended, and another started on its pid with the same program and command
// line: no end road reaches the new one, whichever screen listed last. An
// autostart entry (or its folder) swapped or made again with its times put
// back between the scan and a disable: nothing is written and nothing is
// turned off.

#include "app_test_support.h"
#include "tst_sweep_support.h"

#include "engines/AppUsageScanner.h"
#include "engines/AutostartScanner.h"
#include "engines/InstalledAppScanner.h"
#include "engines/MonitorService.h"
#include "platform/DesktopAutostart.h"
#include "platform/Platform.h"
#include "platform/Processes.h"
#include "platform/Trash.h"
#include "platform/TrashMoveIdentity.h"
#include "support/FixtureHome.h"
#include "support/InodeReuse.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using TestFiles::readAll;
using TestFiles::writeFile;

const QString lastPidFile = QStringLiteral("/proc/sys/kernel/ns_last_pid");

// Starts the child on the given pid: the system's last handed-out pid is
// set just below it before each attempt (other programs on the machine may
// take it first). False when the pid could not be had.
// The child holds every SIGTERM it is sent (see Child::startHoldingTerm).
bool startOnPid(AppTest::Child& child, qint32 pid, const QString& program, const QStringList& args)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        QFile last(lastPidFile);
        if (!last.open(QIODevice::WriteOnly) || last.write(QByteArray::number(pid - 1)) <= 0)
            return false;
        last.close();
        if (!child.startHoldingTerm(program, args))
            return false;
        if (child.pid() == pid)
            return true;
        child.stop();
    }
    return false;
}

// What a case skips with when another program took the freed pid first.
const char* const pidTakenText = "another program took the freed pid first; the reused-pid case was not reached";

bool canSetLastPid()
{
    QFile last(lastPidFile);
    return ::geteuid() == 0 && last.open(QIODevice::ReadWrite);
}

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}


} // namespace

class RoadAttacksTest : public QObject {
    Q_OBJECT

private slots:
    void endRoadsSpareAProcessOnAReusedPid_data();
    void endRoadsSpareAProcessOnAReusedPid();
    void endingARowIsDecidedOnce();
    void changeRefusesAnEntryRemadeAsItWas_data();
    void changeRefusesAnEntryRemadeAsItWas();
    void nothingIsQuitForAnAppNotAsListed_data();
    void nothingIsQuitForAnAppNotAsListed();
};

void RoadAttacksTest::endRoadsSpareAProcessOnAReusedPid_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("listedAgain"); // a later scan (of this screen or the other) listed the new process
    QTest::newRow("processes screen") << QStringLiteral("processes") << false;
    QTest::newRow("processes, listed again by the other screen") << QStringLiteral("processes") << true;
    QTest::newRow("running apps") << QStringLiteral("apps") << false;
    QTest::newRow("running apps, listed again") << QStringLiteral("apps") << true;
}

// The listed process ends and another, running the same program with the
// same command line, starts on its pid. The processes screen and the
// one-click process stage list through one scan and end through one check;
// the later list of one of them names the new process under the old pid,
// yet ending the row the user saw must not reach it.
void RoadAttacksTest::endRoadsSpareAProcessOnAReusedPid()
{
    QFETCH(QString, road);
    QFETCH(bool, listedAgain);
    if (!canSetLastPid())
        QSKIP("a pid can be handed out again only where the last pid can be set (root)");
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString tool = home.filePath(QStringLiteral("bin/tool"));
    QVERIFY(AppTest::copySleep(tool));
    AppTest::writeFile(home.filePath(QStringLiteral(".local/share/applications/org.example.Tool.desktop")),
                       QStringLiteral("[Desktop Entry]\nType=Application\nName=Tool\nExec=\"%1\" %U\n").arg(tool).toUtf8());
    const QStringList args{QStringLiteral("300")};

    AppTest::Child listedChild;
    QVERIFY(listedChild.start(tool, args));
    const qint32 pid = listedChild.pid();
    QVERIFY(AppTest::waitExe(pid, tool));
    std::optional<ProcessPortItem> process;
    std::optional<RunningAppItem> app;
    if (road == QLatin1String("processes")) {
        process = AppTest::itemWithPid(MonitorService::scan().items, pid);
        QVERIFY(process.has_value());
        QVERIFY(process->canTerminate());
    } else {
        app = AppTest::itemWithPid(AppUsageScanner::scan().items, pid);
        QVERIFY(app.has_value());
        QVERIFY(app->canTerminate());
    }

    QVERIFY(AppTest::waitPastStartTick(pid));
    listedChild.stop();
    AppTest::Child other;
    // Other programs on a busy machine may take the freed pid first.
    if (!startOnPid(other, pid, tool, args))
        QSKIP(pidTakenText);
    QVERIFY(AppTest::waitExe(pid, tool));
    if (listedAgain) {
        if (road == QLatin1String("processes")) {
            const auto now = AppTest::itemWithPid(MonitorService::scan().items, pid);
            QVERIFY(now.has_value());
            QCOMPARE(now->args, process->args);
        } else {
            QVERIFY(AppTest::itemWithPid(AppUsageScanner::scan().items, pid).has_value());
        }
    }

    const bool ended = road == QLatin1String("processes") ? MonitorService::terminate(*process)
                                                          : AppUsageScanner::terminate(*app);
    QVERIFY(!ended);
    QVERIFY(AppTest::untouched(other.pid()));
    QVERIFY(other.running());
}

// The processes screen ends a row while the other screen lists again: the
// row's process ends, another takes its pid with the same program and
// command line, and the other screen's listing of it is stored after the
// row was checked against the listing but before anything was sent. The
// signal reaches the row's process or nothing, never the new one.
void RoadAttacksTest::endingARowIsDecidedOnce()
{
    if (!canSetLastPid())
        QSKIP("a pid can be handed out again only where the last pid can be set (root)");
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString tool = home.filePath(QStringLiteral("bin/tool"));
    QVERIFY(AppTest::copySleep(tool));
    const QStringList args{QStringLiteral("300")};

    AppTest::Child listedChild;
    QVERIFY(listedChild.start(tool, args));
    const qint32 pid = listedChild.pid();
    QVERIFY(AppTest::waitExe(pid, tool));
    const auto row = AppTest::itemWithPid(MonitorService::scan().items, pid);
    QVERIFY(row.has_value());
    QVERIFY(row->canTerminate());
    QVERIFY(AppTest::waitPastStartTick(pid));

    AppTest::Child other;
    std::optional<ProcessPortItem> relisted;
    bool hookRan = false;
    bool onPid = false;
    auto clearHook = qScopeGuard([] { MonitorService::detail::setDecidedHookForTesting({}); });
    MonitorService::detail::setDecidedHookForTesting([&] {
        if (hookRan)
            return;
        hookRan = true;
        listedChild.stop();
        onPid = startOnPid(other, pid, tool, args);
        if (onPid && AppTest::waitExe(pid, tool))
            relisted = AppTest::itemWithPid(MonitorService::scan().items, pid);
    });
    QVERIFY(!MonitorService::terminate(*row));
    QVERIFY(hookRan);
    if (!onPid)
        QSKIP(pidTakenText);
    QVERIFY2(relisted.has_value(), "another process on the row's pid was listed in between");
    QCOMPARE(relisted->args, row->args);
    QVERIFY(relisted->startTime != row->startTime);
    QVERIFY(other.running());
    QVERIFY(AppTest::untouched(other.pid()));

    // The listing that names it ends it.
    clearHook.dismiss();
    MonitorService::detail::setDecidedHookForTesting({});
    QVERIFY(MonitorService::terminate(*relisted));
    QVERIFY(AppTest::termPending(other.pid()));
}

void RoadAttacksTest::changeRefusesAnEntryRemadeAsItWas_data()
{
    QTest::addColumn<QString>("kind");   // "entry": a desktop entry; "unit": a user systemd unit
    QTest::addColumn<QString>("attack");
    QTest::addColumn<bool>("remove"); // removed (moved to the Trash) instead of disabled
    // Removing a desktop entry so changed is held to the scan with the
    // other moves of listed entries.
    for (const bool remove : {false, true}) {
        const char* action = remove ? "remove" : "disable";
        for (const char* kind : {"entry", "unit"}) {
            if (remove && QByteArray(kind) == "entry")
                continue;
            QTest::addRow("%s %s: made again on its inode, times put back", action, kind) << kind << "remade" << remove;
            QTest::addRow("%s %s: rewritten in place, same size, times put back", action, kind)
                << kind << "rewritten" << remove;
            QTest::addRow("%s %s: its folder swapped for a link", action, kind) << kind << "folder" << remove;
        }
    }
}

// A listed autostart entry is made again on its old inode, or rewritten at
// its size, with its times put back (device, inode, size and modification
// time all as listed); or its folder is replaced by a link to a folder
// holding an entry of that name. Disabling (or removing) refuses: the
// entry is not written, systemctl is not asked, nothing else appears in the
// folder and nothing reaches the Trash.
void RoadAttacksTest::changeRefusesAnEntryRemadeAsItWas()
{
    if (Platform::autostartStyle() != Platform::AutostartStyle::freedesktop)
        QSKIP("desktop entries and user units are read here only");
    QFETCH(QString, kind);
    QFETCH(QString, attack);
    QFETCH(bool, remove);
    const bool unit = kind == QLatin1String("unit");
    const QByteArray listedText = unit ? QByteArray("[Unit]\nDescription=Listed\n[Service]\nExecStart=/usr/bin/listed\n")
                                       : QByteArray("[Desktop Entry]\nType=Application\nName=Listed\nExec=/usr/bin/listed\n");
    QByteArray otherText = listedText;
    otherText.replace("listed", "OTHERS");
    QCOMPARE(otherText.size(), listedText.size());

    Platform::setToolPathForTesting(Platform::Tool::Systemctl, std::nullopt);
    auto restore = qScopeGuard([] { Platform::setToolPathForTesting(Platform::Tool::Systemctl, std::nullopt); });
    FixtureHome home;
    QVERIFY(home.isValid());
    const SweepTest::FakeTool systemctl
        = SweepTest::writeFakeTool(home.filePath(QStringLiteral("tools")), QStringLiteral("systemctl"), "active\n");
    Platform::setToolPathForTesting(Platform::Tool::Systemctl, systemctl.script);
    const QString folder = unit ? home.filePath(QStringLiteral(".config/systemd/user"))
                                : Platform::DesktopAutostart::userAutostartFolder();
    const QString entry = folder + (unit ? QStringLiteral("/listed.service") : QStringLiteral("/listed.desktop"));
    QVERIFY(writeFile(entry, listedText));
    if (unit) {
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/default.target.wants")));
        QVERIFY(QFile::link(entry, folder + QStringLiteral("/default.target.wants/listed.service")));
    }
    const AutostartScanResult r = AutostartScanner::scan();
    const AutostartItem* found = SweepTest::itemAtPath(r, entry);
    QVERIFY2(found, "the scan lists the entry");
    QVERIFY(found->isOperable());
    QVERIFY(found->identity.known());
    const AutostartItem listed = *found;

    // Another program on the disk may take the freed inode first: the
    // entry is then made again on another one, which is refused all the same.
    InodeReuse::Remade remade = InodeReuse::Remade::onSameInode;
    if (attack == QLatin1String("remade")) {
        remade = InodeReuse::remakeItem(entry, [&] { return writeFile(entry, otherText); });
        QVERIFY2(remade != InodeReuse::Remade::failed, "the entry is made again");
    } else if (attack == QLatin1String("rewritten")) {
        QVERIFY(InodeReuse::rewriteInPlace(entry, otherText));
    } else {
        const QString elsewhere = home.filePath(QStringLiteral("elsewhere"));
        QVERIFY(writeFile(elsewhere + QStringLiteral("/") + QFileInfo(entry).fileName(), otherText));
        QVERIFY(QDir().rename(folder, folder + QStringLiteral(".listed")));
        QVERIFY(QFile::link(elsewhere, folder));
    }
    if (attack != QLatin1String("folder")) {
        const EntryIdentity now = Platform::entryIdentityOf(entry);
        if (remade == InodeReuse::Remade::onSameInode)
            QCOMPARE(now.inode, listed.identity.inode);
        QCOMPARE(now.size, listed.identity.size);
        QCOMPARE(now.mtimeMs, listed.identity.mtimeMs);
    }
    const QStringList before = entriesOf(folder);
    const qsizetype callsBefore = SweepTest::calls(systemctl).size();

    const AutostartActionResult done = remove ? AutostartScanner::remove(listed) : AutostartScanner::disable(listed);
    QVERIFY2(!done.ok, qPrintable(done.message));
    // The refusal says what did not happen.
    const QString undone = remove ? QStringLiteral("，未移除：") : QStringLiteral("，未禁用：");
    QVERIFY2(done.message.endsWith(undone + listed.path), qPrintable(done.message));
    QCOMPARE(readAll(entry), otherText);
    QCOMPARE(entriesOf(folder), before);
    QCOMPARE(SweepTest::calls(systemctl).size(), callsBefore);
    QCOMPARE(entriesOf(Platform::trashFilesPath()), QStringList{});
    if (remade != InodeReuse::Remade::onSameInode)
        QSKIP(InodeReuse::notOnSameInode);
}

void RoadAttacksTest::nothingIsQuitForAnAppNotAsListed_data()
{
    QTest::addColumn<bool>("appImage");
    QTest::addColumn<QString>("attack");
    for (const bool appImage : {false, true}) {
        const char* kind = appImage ? "AppImage" : "bundle";
        QTest::addRow("%s: another one put in its place", kind) << appImage << "replaced";
        QTest::addRow("%s: made again on its inode, times put back", kind) << appImage << "remade";
        QTest::addRow("%s: its folder swapped for a link", kind) << appImage << "folder";
    }
}

// The user ticks an application that does not run. Before the move it is
// replaced by another of the same name that runs (a new one, one made
// again on the listed inode with its times put back, or one in a folder
// the applications folder now links to). Quitting comes before the move,
// and nothing is quit for an application that is not the one listed: the
// running one goes on and nothing reaches the Trash.
void RoadAttacksTest::nothingIsQuitForAnAppNotAsListed()
{
    QFETCH(bool, appImage);
    QFETCH(QString, attack);
    const QString name = appImage ? QStringLiteral("Tool.AppImage") : QStringLiteral("Tool.app");
    const auto make = [&](const QString& path) {
        if (appImage)
            return AppTest::copySleep(path);
        AppTest::BundleShape shape;
        shape.info.insert(QStringLiteral("CFBundleIdentifier"), QStringLiteral("org.example.tool"));
        shape.payloadBytes = 10;
        return !AppTest::makeBundle(path, shape, QStringLiteral("Tool")).isEmpty();
    };
    const auto exeOf = [&](const QString& path) {
        return appImage ? path : path + QStringLiteral("/Contents/MacOS/Tool");
    };

    Platform::setSystemRootForTesting(std::nullopt);
    auto restore = qScopeGuard([] { Platform::setSystemRootForTesting(std::nullopt); });
    FixtureHome home;
    QVERIFY(home.isValid());
    Platform::setSystemRootForTesting(home.makeDir(QStringLiteral("root")));
    const QString folder = home.filePath(QStringLiteral("Applications"));
    const QString ticked = folder + QStringLiteral("/") + name;
    QVERIFY(make(ticked));
    const InstalledAppScanResult scanned = InstalledAppScanner::scan();
    QString running = ticked;
    // Another program on the disk may take the freed inode first: the
    // application is then made again on another one, refused all the same.
    InodeReuse::Remade remade = InodeReuse::Remade::onSameInode;
    if (attack == QLatin1String("replaced")) {
        QVERIFY(InodeReuse::removeItem(ticked));
        QVERIFY(make(ticked));
    } else if (attack == QLatin1String("remade")) {
        remade = InodeReuse::remakeItem(ticked, [&] { return make(ticked); });
        QVERIFY2(remade != InodeReuse::Remade::failed, "the application is made again");
    } else {
        const QString elsewhere = home.filePath(QStringLiteral("elsewhere"));
        running = elsewhere + QStringLiteral("/") + name;
        QVERIFY(make(running));
        QVERIFY(QDir().rename(folder, folder + QStringLiteral(".listed")));
        QVERIFY(QFile::link(elsewhere, folder));
    }
    QList<InstalledApp> listedApps;
    for (const InstalledApp& app : scanned.items) {
        if (app.path == ticked)
            listedApps.append(app);
    }
    QCOMPARE(listedApps.size(), 1);
    QVERIFY(!listedApps.first().isRunning);

    AppTest::Child child;
    QVERIFY(child.startHoldingTerm(exeOf(running), {QStringLiteral("300")}));
    QVERIFY(AppTest::waitExe(child.pid(), exeOf(running)));

    const BatchMoveResult out = InstalledAppScanner::moveToTrash({ticked}, AsListed::of(scanned.roots, listedApps));
    QVERIFY(!out.results.first().ok);
    QVERIFY(AppTest::untouched(child.pid()));
    QVERIFY(child.running());
    QVERIFY(QFileInfo::exists(exeOf(running)));
    QCOMPARE(entriesOf(Platform::trashFilesPath()), QStringList{});    if (remade != InodeReuse::Remade::onSameInode)
        QSKIP(InodeReuse::notOnSameInode);
}

QTEST_GUILESS_MAIN(RoadAttacksTest)
#include "tst_road_attacks.moc"
