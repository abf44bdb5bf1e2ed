// An action belongs to its mode, not to the screen that started it: in the
// real main view, the user leaves for 首页 while a removal waits for a
// program that will not quit, while applications or processes are ended,
// while a move and an emptying of the Trash run, and comes back. The
// rebuilt screen shows the one action still running (its wait, its buttons
// off, nothing of it tickable), no second one starts, the result shows
// when it ends, and each report opens once, whole, in line after another.

#include "app/ContentView.h"
#include "app/ReportView.h"
#include "app/ScreenHost.h"
#include "app_screen_fixtures.h"
#include "screen_test_support.h"
#include "shell_test_support.h"
#include "snapshot_support.h"
#include "sweep_fixtures.h"
#include "screens/apps/AppUsageTabView.h"
#include "screens/apps/InstalledAppsTabView.h"
#include "screens/apps/MonitorTabView.h"
#include "screens/files/LargeFilesTabView.h"
#include "screens/files/TrashTabView.h"
#include "screens/kit/ModeAction.h"
#include "screens/sweep/OneClickScanTabView.h"
#include "support/Settle.h"

#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

using namespace Sweep;
using ScreenTest::FakeMove;
using ScreenTest::Gate;

namespace {

// The rows of a few large files (they are never touched: the move is a fake).
LargeScanResult largeFiles(int n)
{
    // Each row is (200 + i) MiB, so row 0 is 200 × 1024 × 1024 = 209715200 bytes and row 11 is 211
    // MiB. Every row is above the minMB of 100 that the result carries, and each path is under
    // /nowhere.
    QList<LargeFile> items;
    for (int i = 0; i < n; ++i)
        items << LargeFile(QStringLiteral("/nowhere/clip%1.mov").arg(i), QStringLiteral("clip%1.mov").arg(i), (200 + i) * 1024LL * 1024,
                           QStringLiteral("2024-05-01"), QStringLiteral("~/Movies/clip%1.mov").arg(i), true);
    // count always equals n, while totalBytes stays 0. Nothing in these tests reads totalBytes;
    // they read only whether a result exists, plus its rows through the model.
    return LargeScanResult{.minMB = 100, .count = n, .totalBytes = 0, .elapsedSec = 1.0, .permissionDenied = false,
                           .permissionErrors = 0, .items = items};
}

// Shows the view at the size these tests use; false when it is not shown.
bool shown(ContentView& view)
{
    // A fixed starting size lets every test lay out from the same geometry. picture() later
    // resizes the view and puts it back to whatever size it held.
    view.resize(1080, 760);
    view.show();
    // qWaitForWindowExposed gives false if the window is not exposed within its timeout. Each test
    // QVERIFYs this before tapping any mode.
    return QTest::qWaitForWindowExposed(&view);
}

// Whether `screen` comes to show what it listed, its listing done.
template <typename T>
bool doneListing(T* screen)
{
    // Both conditions must hold. A screen that still reports isLoading does not count as done,
    // even once a result is present.
    return SweepTest::waitFor([&] { return screen->result().has_value() && !screen->isLoading(); });
}

// Ticks every row of `screen` and confirms their move to the Trash.
template <typename T>
void moveAllConfirmed(T* screen)
{
    // toggleAll ticks every row of the model. requestMove only raises the confirmation panel; the
    // click on its confirm button is what starts the mode's action.
    screen->model().toggleAll();
    screen->requestMove();
    QTest::mouseClick(screen->confirmPanel()->confirmButton(), Qt::LeftButton);
}

// The large files screen lists `n` files; a move waits for `hold`, then
// moves as `move` fakes it.
void registerHeldLargeFiles(int n, const FakeMove& move, const Gate& hold)
{
    // The factory runs each time the host builds this mode's screen. So every rebuilt screen gets
    // fresh ports that wrap the same gate and the same fake move.
    ScreenHost::registerFactory(ScanMode::largeFiles, [n, move, hold](const ScreenContext& context) -> QWidget* {
        auto ports = LargeFilesTabView::enginePorts();
        // The scan ignores both its arguments and returns the fixture rows, so nothing on disk is
        // listed.
        ports.scan = [n](int, const Platform::ScanStop&) { return largeFiles(n); };
        // fn() is taken once, outside the port. Every batch, from whichever screen started it,
        // therefore lands in the one fake whose sizes() the test reads.
        auto moved = move.fn();
        ports.move = [moved, hold](const QStringList& paths) {
            // Each batch blocks here until the gate lets it through, and the action stays running
            // meanwhile. The test keeps tapping modes while the gate is shut, so this call must
            // run off the GUI thread, or the test could never open the gate.
            hold.wait();
            return moved(paths);
        };
        return new LargeFilesTabView(context, ports);
    });
}

} // namespace

// Each slot builds its own ContentView as a local, and init/cleanup give each slot its own
// ShellWorld. An action is fetched from the view's ScreenHost by mode, never from a screen, and
// that is what the slots rely on when screens are rebuilt.
class TstModeActions : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void removalThatWaitsOutlivesItsScreen();
    void endingOutlivesItsScreen_data();
    void endingOutlivesItsScreen();
    void moveOutlivesItsScreen();
    void emptyingOutlivesItsScreen();
    void oneClickActOutlivesItsScreen();
    void reportsOfTwoModesWaitInLine();

private:
    // Waits for the host's built screen of `mode` as a T; null if none appears in time.
    template <typename T>
    T* screenOf(ContentView& view, ScanMode mode);
    // Taps `mode` and hands back its screen once built.
    template <typename T>
    T* openMode(ContentView& view, ScanMode mode);
    // Leaves for 首页 (the screen goes) and comes back to a new screen.
    template <typename T>
    T* leaveAndReturn(ContentView& view, ScanMode mode);
    // Pictures of the view at the size it opens at and at 860 × 640.
    void picture(ContentView& view, const QString& name);

    // Holds the temporary home that the AppImage and Trash tests write under. It is replaced per
    // test, so files from one slot never reach the next.
    std::unique_ptr<ScreenTest::ShellWorld> m_world;
};

void TstModeActions::init()
{
    // Made fresh before every slot, so paths built under home start empty each time.
    m_world = std::make_unique<ScreenTest::ShellWorld>();
    // Every later path is built under home, so a test stops here when home is not usable.
    QVERIFY(m_world->home.isValid());
}

void TstModeActions::cleanup()
{
    // cleanup runs after the slot has returned, so its local ContentView and screens are already
    // gone when the world is torn down.
    m_world.reset();
}

template <typename T>
T* TstModeActions::screenOf(ContentView& view, ScanMode mode)
{
    T* screen = nullptr;
    // Polls rather than reads once. tapMode may not have built the screen yet, and the host can
    // still show the previous mode.
    if (!SweepTest::waitFor([&] {
            // builtMode is checked first, so a leftover screen of another mode that happens to
            // cast to T is not taken. qobject_cast yields null for any other type, which keeps the
            // poll going.
            screen = view.screenHost()->builtMode() == mode ? qobject_cast<T*>(view.screenHost()->currentScreen()) : nullptr;
            return screen != nullptr;
        }))
        return nullptr;
    // screen holds the value the last poll set; on success that is the non-null match.
    return screen;
}

template <typename T>
T* TstModeActions::openMode(ContentView& view, ScanMode mode)
{
    // tapMode only asks the host to switch; the screen may be built later, hence the wait in
    // screenOf.
    view.tapMode(mode);
    return screenOf<T>(view, mode);
}

template <typename T>
T* TstModeActions::leaveAndReturn(ContentView& view, ScanMode mode)
{
    // The QPointer nulls itself when the old screen is deleted. That is how the wait below learns
    // the screen is really destroyed, not merely hidden.
    QPointer<QWidget> old = view.screenHost()->currentScreen();
    view.tapMode(ScanMode::home);
    // Waiting for both the old screen's deletion and 首页 being built means the next tap builds a
    // new screen of the mode. Without this, screenOf could hand back the very screen that started
    // the action.
    if (!SweepTest::waitFor([&] { return old.isNull() && view.screenHost()->builtMode() == ScanMode::home; }))
        return nullptr;
    view.tapMode(mode);
    return screenOf<T>(view, mode);
}

void TstModeActions::picture(ContentView& view, const QString& name)
{
    // Saved so the view returns to its earlier size after the pictures, for the asserts that
    // follow.
    const QSize was = view.size();
    // The window opens on 首页 at the size that shows it whole (at least 860 × 640).
    QSize opening;
    {
        // A throwaway ContentView reports fullSize and is destroyed at the end of the block.
        // expandedTo raises each side to at least 860 × 640; for example, 800 × 700 becomes 860 ×
        // 700.
        ContentView probe;
        opening = probe.fullSize().expandedTo(QSize(860, 640));
    }
    // Two pictures are taken per call: one at the opening size and one at 860 × 640.
    for (const QSize& size : {opening, QSize(860, 640)}) {
        view.resize(size);
        // Pending layout events run, plus a 50 ms wait, so the grab shows the laid-out view at its
        // new size.
        QCoreApplication::processEvents();
        QTest::qWait(50);
        const QImage image = view.grab().toImage();
        // An image must count more than 8 by SnapshotSupport::colours to pass, so a grab that
        // counts too few fails before it is saved.
        QVERIFY(SnapshotSupport::colours(image) > 8);
        // The name joins the picture's name with its size; for example, "move" at 860 × 640 is
        // saved as mode_action_move_860x640.png.
        QVERIFY(image.save(SnapshotSupport::snapshotDir()
                           + QStringLiteral("/mode_action_%1_%2x%3.png").arg(name).arg(size.width()).arg(size.height())));
    }
    // Restored, and its events processed, so the checks after picture() see the view as before.
    view.resize(was);
    QCoreApplication::processEvents();
}

void TstModeActions::removalThatWaitsOutlivesItsScreen()
{
#ifndef Q_OS_LINUX
    // The test needs AppImages, /proc and /bin/sleep, so it runs on Linux only.
    QSKIP("AppImages are a Linux matter");
#else
    // Two programs of the user: Stubborn runs and ignores SIGTERM, so its
    // removal waits for it (and fails in the end); Notes does not run.
    const QString stubborn = m_world->home.filePath(QStringLiteral("Applications/Stubborn.AppImage"));
    // Notes is never started, so of the two only Stubborn is listed as running.
    const QString notes = m_world->home.filePath(QStringLiteral("Applications/Notes-1.0.AppImage"));
    // Creates the Applications folder under the temporary home before the copies go in.
    QDir().mkpath(QFileInfo(stubborn).path());
    for (const QString& program : {stubborn, notes}) {
        // Both programs are copies of /bin/sleep.
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), program));
        // Owner read, write and execute, so the copy can be started by the shell below.
        QVERIFY(QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
    QProcess child;
    // The shell sets SIGTERM to ignored and then execs the program given as $0 (the Stubborn
    // path), with 60 as its argument. An ignored signal stays ignored across exec, so the running
    // Stubborn ignores SIGTERM.
    child.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("trap '' TERM; exec \"$0\" 60"), stubborn});
    QVERIFY(child.waitForStarted());
    // The guard kills with SIGKILL, which cannot be ignored, and reaps the child on every exit
    // from the test, including a failed QVERIFY.
    const auto stop = qScopeGuard([&] {
        child.kill();
        child.waitForFinished(5000);
    });
    // The check passes once /proc/<pid>/exe points at the Stubborn copy, i.e. once exec has
    // replaced the shell. Before that the process is /bin/sh, and the listing would not show
    // Stubborn as running.
    QVERIFY(SweepTest::waitFor([&] {
        return QFileInfo(QStringLiteral("/proc/%1/exe").arg(child.processId())).symLinkTarget() == stubborn;
    }));

    ContentView view;
    QVERIFY(shown(view));
    // Installed apps is the one mode here that uses the real engine ports, so it lists the two
    // copies from the temporary home.
    auto* screen = openMode<InstalledAppsTabView>(view, ScanMode::installedApps);
    QVERIFY(screen);
    QVERIFY(doneListing(screen));
    // A linear search of the listed items by path; it gives -1 when the path is absent.
    const auto rowOf = [&](InstalledAppsTabView* s, const QString& path) {
        for (int i = 0; i < s->result()->items.size(); ++i) {
            if (s->result()->items.at(i).path == path)
                return i;
        }
        return -1;
    };
    const int row = rowOf(screen, stubborn);
    QVERIFY(row >= 0);
    // Stubborn must be listed as running, since the wait under test only happens for a running
    // program.
    QVERIFY(screen->result()->items.at(row).isRunning);
    // Only Stubborn's row is ticked, so the removal has exactly one path.
    screen->model().toggle(row);
    screen->requestMove();
    QVERIFY(screen->isConfirmVisible());
    QTest::mouseClick(screen->confirmPanel()->confirmButton(), Qt::LeftButton);
    // The text the screen shows while the removal waits for the program to quit, checked at once
    // after the confirm click.
    const QString waiting = QStringLiteral("正在等待程序退出，随后移入回收站…");
    QCOMPARE(screen->loadingView()->text(), waiting);
    // The action is fetched from the host by mode, not from the screen. The pointer is read again
    // after the screen that started the action has been destroyed.
    ModeAction* action = view.screenHost()->actionOf(ScanMode::installedApps);
    // begunCount counts starts of the mode's action. Every later check expects it to stay at 1.
    QCOMPARE(action->begunCount(), 1);

    // Away and back while it waits: the new screen shows the removal.
    QTest::qWait(300);
    // The 300 ms pause before leaving lets the removal get as far as its wait while the first
    // screen is still shown.
    screen = leaveAndReturn<InstalledAppsTabView>(view, ScanMode::installedApps);
    QVERIFY(screen);
    // The rebuilt screen attaches to the running action: loading with the same text, its move
    // button off, and no result to tick.
    QVERIFY(action->isRunning());
    QCOMPARE(screen->content(), ScreenFrame::Content::loading);
    QCOMPARE(screen->loadingView()->text(), waiting);
    QVERIFY(!screen->moveButton()->isEnabled());
    QVERIFY(!screen->result().has_value());   // nothing listed, nothing to tick
    picture(view, QStringLiteral("removal"));
    // No second removal of the mode: neither its confirmation nor its start.
    screen->requestMove();
    // requestMove on the rebuilt screen raises no confirmation. performMoveToTrash is then called
    // directly, bypassing the panel, and begunCount staying at 1 shows that neither path started a
    // second removal.
    QVERIFY(!screen->isConfirmVisible());
    screen->performMoveToTrash();
    QCOMPARE(action->begunCount(), 1);
    // No report may appear while the removal is still running.
    QVERIFY(!view.report().has_value());

    // It ends (Stubborn would not quit): the bar on the screen on show, the
    // report once, whole.
    int reportsShown = 0;
    // Counts each reportChanged that leaves a report view open, so that showing the same report
    // twice would be caught below.
    connect(&view, &ContentView::reportChanged, this, [&] {
        if (view.reportView())
            ++reportsShown;
    });
    QVERIFY(SweepTest::waitFor([&] { return view.report().has_value(); }));
    // Stubborn ignores SIGTERM, so the one result carries the error naming its path, and nothing
    // was moved.
    QCOMPARE(view.report()->action, ReportActionType::installedApps);
    QCOMPARE(view.report()->results.size(), 1);
    QCOMPARE(view.report()->results.first().path, stubborn);
    QCOMPARE(view.report()->results.first().error,
             std::optional<QString>(QStringLiteral("程序正在运行，请先退出再删除：") + stubborn));
    QVERIFY(!action->isRunning());
    // The outcome bar lands on the rebuilt screen, which did not start the removal. It is an error
    // bar, and it stays after that screen lists again.
    QVERIFY(screen->bar().has_value());
    QCOMPARE(screen->bar()->kind, BarKind::err);
    QVERIFY(screen->resultBar()->isVisible());
    QVERIFY(doneListing(screen));
    QVERIFY(screen->bar().has_value());
    // Both files remain: the failed removal left Stubborn in place, and Notes was never ticked.
    QVERIFY(QFileInfo::exists(stubborn));
    QVERIFY(QFileInfo::exists(notes));
    // A short pause catches any late second showing of the report before it is counted.
    QTest::qWait(100);
    QCOMPARE(reportsShown, 1);
    // The one report was shown, not left waiting in the queue.
    QVERIFY(view.queuedReports().isEmpty());
#endif
}

void TstModeActions::endingOutlivesItsScreen_data()
{
    // The column picks the mode: false tests running apps, true tests the monitor's processes.
    QTest::addColumn<bool>("processes");
    QTest::newRow("占用应用") << false;
    QTest::newRow("端口监测") << true;
}

void TstModeActions::endingOutlivesItsScreen()
{
    QFETCH(bool, processes);
    // One gate serves every screen's ports, and the terminate calls are counted across threads.
    // The counter is a shared_ptr, so every lambda copy counts into the same one.
    Gate hold;
    auto ended = std::make_shared<QAtomicInt>(0);
    const ScanMode mode = processes ? ScanMode::monitor : ScanMode::runningApps;
    if (processes) {
        // Each build of the monitor screen gets two processes, pids 4100 and 4101. Their terminate
        // blocks on the gate, then counts.
        ScreenHost::registerFactory(mode, [hold, ended](const ScreenContext&) -> QWidget* {
            return new MonitorTabView(MonitorPorts{
                .scan = [] { return AppFixtures::monitorResult({AppFixtures::process(4100, QStringLiteral("stubborn"), 1.0),
                                                                 AppFixtures::process(4101, QStringLiteral("other"), 1.0)}); },
                .terminate = [hold, ended](const ProcessPortItem&) {
                    hold.wait();
                    ended->ref();
                    return true;
                },
                .terminateAll = {},
            });
        });
    } else {
        ScreenHost::registerFactory(mode, [hold, ended](const ScreenContext&) -> QWidget* {
            return new AppUsageTabView(AppUsagePorts{
                .scan = [] { return AppFixtures::usageResult({AppFixtures::runningApp(4100, QStringLiteral("Stubborn"), std::nullopt),
                                                               AppFixtures::runningApp(4101, QStringLiteral("Other"), std::nullopt)}); },
                .terminate = [hold, ended](const RunningAppItem&) {
                    hold.wait();
                    ended->ref();
                    return true;
                },
                .terminateAll = {},
                .settle = [] {},
            });
        });
    }
    ContentView view;
    QVERIFY(shown(view));
    auto* screen = openMode<ScreenFrame>(view, mode);
    QVERIFY(screen);
    QVERIFY(SweepTest::waitFor([&] { return screen->content() == ScreenFrame::Content::list; }));
    if (processes) {
        auto* monitor = qobject_cast<MonitorTabView*>(screen);
        // The monitor starts the ending with requestKill and performKill, with no panel click.
        // Running apps below goes through its confirmation panel instead.
        monitor->requestKill(monitor->result()->items.first());
        monitor->performKill();
    } else {
        auto* usage = qobject_cast<AppUsageTabView*>(screen);
        usage->requestKill(usage->result()->items.first());
        QTest::mouseClick(usage->confirmPanel()->confirmButton(), Qt::LeftButton);
    }
    const QString waiting = QStringLiteral("正在结束进程…");
    QCOMPARE(screen->loadingView()->text(), waiting);
    ModeAction* action = view.screenHost()->actionOf(mode);
    QCOMPARE(action->begunCount(), 1);

    screen = leaveAndReturn<ScreenFrame>(view, mode);
    QVERIFY(screen);
    QCOMPARE(screen->content(), ScreenFrame::Content::loading);
    QCOMPARE(screen->loadingView()->text(), waiting);
    // The rebuilt screen's kill button is off while the ending runs.
    QVERIFY(!screen->findChild<QPushButton*>(QStringLiteral("killButton"))->isEnabled());
    picture(view, processes ? QStringLiteral("ending_processes") : QStringLiteral("ending_apps"));
    // No second ending of the mode: the new screen has nothing listed to
    // end, and a start through it is refused.
    if (processes) {
        auto* monitor = qobject_cast<MonitorTabView*>(screen);
        QVERIFY(monitor->isEnding());
        // A start through the new screen names the other process (4101) directly, since nothing is
        // listed there to pick from.
        monitor->requestKill(AppFixtures::process(4101, QStringLiteral("other"), 1.0));
        monitor->performKill();
    } else {
        auto* usage = qobject_cast<AppUsageTabView*>(screen);
        QVERIFY(usage->isEnding());
        usage->requestKill(AppFixtures::runningApp(4101, QStringLiteral("Other"), std::nullopt));
        // In running apps, the refused request raises no confirmation either.
        QVERIFY(!usage->isConfirmVisible());
        usage->performKill();
    }
    QCOMPARE(action->begunCount(), 1);

    // The first ending ends: its result on the screen on show, which lists again.
    hold.open(4);
    QVERIFY(SweepTest::waitFor([&] { return !action->isRunning(); }));
    QVERIFY(screen->bar().has_value());
    // The result bar reads differently in the two modes. The same text is checked again after the
    // list returns, so relisting keeps the bar.
    QCOMPARE(screen->bar()->text, processes ? QStringLiteral("结束进程完成：成功 1 个，失败 0 个") : QStringLiteral("已结束 1 个进程"));
    QVERIFY(SweepTest::waitFor([&] { return screen->content() == ScreenFrame::Content::list; }));
    QCOMPARE(screen->bar()->text, processes ? QStringLiteral("结束进程完成：成功 1 个，失败 0 个") : QStringLiteral("已结束 1 个进程"));
    QCOMPARE(ended->loadAcquire(), 1);
    // Endings make no report.
    QVERIFY(!view.report().has_value());
}

void TstModeActions::moveOutlivesItsScreen()
{
    FakeMove fake;
    Gate hold;
    // Twelve rows with a held move. The fake later shows how the paths were split into batches.
    registerHeldLargeFiles(12, fake, hold);
    ContentView view;
    QVERIFY(shown(view));
    auto* screen = openMode<LargeFilesTabView>(view, ScanMode::largeFiles);
    QVERIFY(screen);
    QVERIFY(doneListing(screen));
    moveAllConfirmed(screen);
    ModeAction* action = view.screenHost()->actionOf(ScanMode::largeFiles);
    QCOMPARE(action->begunCount(), 1);

    // Back twice while the first batch is held.
    for (int visit = 0; visit < 2; ++visit) {
        // Two separate rebuilds both attach to the same running move, each in loading state with
        // its move button off.
        screen = leaveAndReturn<LargeFilesTabView>(view, ScanMode::largeFiles);
        QVERIFY(screen);
        QCOMPARE(screen->content(), ScreenFrame::Content::loading);
        QCOMPARE(screen->loadingView()->text(), QStringLiteral("正在移入回收站…"));
        QVERIFY(!screen->findChild<QPushButton*>(QStringLiteral("moveButton"))->isEnabled());
        QVERIFY(screen->isLoading());
    }
    picture(view, QStringLiteral("move"));
    // A move requested on a rebuilt screen raises no confirmation, and begunCount stays at 1.
    screen->requestMove();
    QVERIFY(!screen->isConfirmVisible());
    QCOMPARE(action->begunCount(), 1);

    // Leave again; it ends while no screen of the mode is on show.
    QPointer<QWidget> old = screen;
    // Leaving for 首页 destroys the screen; the wait confirms that no screen of the mode exists when
    // the move ends.
    view.tapMode(ScanMode::home);
    QVERIFY(SweepTest::waitFor([&] { return old.isNull(); }));
    // The two releases match the test's expectation that the 12 paths reach the fake in two calls,
    // of 10 and then 2, as fake.sizes() is checked to show.
    hold.open(2);
    // The report arrives although no large-files screen exists, so its showing does not depend on
    // the screen.
    QVERIFY(SweepTest::waitFor([&] { return view.report().has_value(); }));
    QCOMPARE(view.report()->results.size(), 12);
    QCOMPARE(fake.sizes(), (QList<int>{10, 2}));
    QVERIFY(!action->isRunning());
    QVERIFY(action->hasEnded(QString()));
    // The report is closed so that it cannot be mistaken for a new one by the final check.
    view.closeReport();
    // Coming back shows its outcome once, over the fresh list.
    screen = openMode<LargeFilesTabView>(view, ScanMode::largeFiles);
    QVERIFY(screen);
    QVERIFY(screen->bar().has_value());
    QVERIFY(screen->bar()->text.startsWith(QStringLiteral("已移入回收站 12 个文件")));
    QVERIFY(doneListing(screen));
    QVERIFY(screen->bar()->text.startsWith(QStringLiteral("已移入回收站 12 个文件")));
    // Refresh is enabled again, since no action of the mode is running.
    QVERIFY(screen->findChild<QPushButton*>(QStringLiteral("refreshButton"))->isEnabled());
    // A further rebuild must not show the move's outcome again: it appears once only.
    screen = leaveAndReturn<LargeFilesTabView>(view, ScanMode::largeFiles);
    QVERIFY(screen);
    QVERIFY(!screen->bar().has_value() || !screen->bar()->text.startsWith(QStringLiteral("已移入回收站")));
    QVERIFY(!view.report().has_value());
}

void TstModeActions::emptyingOutlivesItsScreen()
{
    // A real Trash of three entries, emptied by the real engine, held
    // before it starts.
    const QString trash = m_world->home.filePath(QStringLiteral(".local/share/Trash"));
    for (int i = 0; i < 3; ++i) {
        const QString name = QStringLiteral("old%1.txt").arg(i);
        m_world->home.makeFile(QStringLiteral(".local/share/Trash/files/") + name, 4096 * (i + 1));
        m_world->home.makeFileWithContent(QStringLiteral(".local/share/Trash/info/") + name + QStringLiteral(".trashinfo"),
                                          QByteArray("[Trash Info]\nPath=") + QFile::encodeName(m_world->home.filePath(name))
                                              + "\nDeletionDate=2024-01-01T10:00:00\n");
    }
    Gate hold;
    // Wraps the real emptyTrash port with the gate, so the real engine empties only once the test
    // releases it.
    ScreenHost::registerFactory(ScanMode::trash, [hold](const ScreenContext& context) -> QWidget* {
        auto ports = TrashTabView::enginePorts();
        auto empty = ports.emptyTrash;
        ports.emptyTrash = [empty, hold](const AsListed& listed) {
            hold.wait();
            return empty(listed);
        };
        return new TrashTabView(context, ports);
    });
    ContentView view;
    QVERIFY(shown(view));
    auto* screen = openMode<TrashTabView>(view, ScanMode::trash);
    QVERIFY(screen);
    QVERIFY(doneListing(screen));
    QCOMPARE(screen->result()->count, 3);
    // The emptying starts only after the confirm click, as with the moves.
    screen->requestConfirm(TrashTabView::ConfirmKind::emptyAll);
    QTest::mouseClick(screen->confirmPanel()->confirmButton(), Qt::LeftButton);
    ModeAction* action = view.screenHost()->actionOf(ScanMode::trash);
    QCOMPARE(action->begunCount(), 1);

    screen = leaveAndReturn<TrashTabView>(view, ScanMode::trash);
    QVERIFY(screen);
    QCOMPARE(screen->content(), ScreenFrame::Content::loading);
    QCOMPARE(screen->loadingView()->text(), QStringLiteral("正在清空回收站…"));
    // Both the empty-all and delete buttons are off on the rebuilt screen.
    QVERIFY(!screen->findChild<QPushButton*>(QStringLiteral("emptyAllButton"))->isEnabled());
    QVERIFY(!screen->findChild<QPushButton*>(QStringLiteral("deleteButton"))->isEnabled());
    picture(view, QStringLiteral("emptying"));
    // Neither 删除选中 nor a second emptying starts.
    screen->requestConfirm(TrashTabView::ConfirmKind::emptyAll);
    QVERIFY(!screen->isConfirmVisible());
    screen->performEmptyAll();
    screen->performDeleteSelected();
    QCOMPARE(action->begunCount(), 1);

    // The gate is released so the real emptying can run.
    hold.open(2);
    QVERIFY(SweepTest::waitFor([&] { return view.report().has_value(); }));
    QCOMPARE(view.report()->action, ReportActionType::emptyTrash);
    // All three entries are reported, and all three succeed.
    QCOMPARE(view.report()->results.size(), 3);
    QCOMPARE(view.report()->successCount, 3);
    QVERIFY(screen->bar().has_value());
    QCOMPARE(screen->bar()->kind, BarKind::ok);
    QVERIFY(doneListing(screen));
    // After relisting, the Trash counts 0 entries, and its files folder is empty on disk.
    QCOMPARE(screen->result()->count, 0);
    QVERIFY(QDir(trash + QStringLiteral("/files")).isEmpty());
}

void TstModeActions::oneClickActOutlivesItsScreen()
{
    Gate hold;
    auto ended = std::make_shared<QAtomicInt>(0);
    // Counts scan calls, to show that no scan runs while the act is in progress.
    auto scans = std::make_shared<QAtomicInt>(0);
    ScreenHost::registerFactory(ScanMode::oneClick, [hold, ended, scans](const ScreenContext& context) -> QWidget* {
        OneClickPorts ports;
        // The scan reports itself finished at once and returns the fixture result.
        ports.scan = [scans](const OneClickPorts::Progress& progress, const Platform::ScanStop&) {
            scans->ref();
            progress(1.0, OneClickStage::finished);
            return SweepFixtures::oneClick();
        };
        ports.endProcess = [hold, ended](const ProcessPortItem&) {
            hold.wait();
            ended->ref();
            return true;
        };
        return new OneClickScanTabView(context, ports);
    });
    ContentView view;
    QVERIFY(shown(view));
    auto* screen = openMode<OneClickScanTabView>(view, ScanMode::oneClick);
    QVERIFY(screen);
    QVERIFY(SweepTest::waitFor([&] { return screen->result().has_value() && !screen->isScanning(); }));
    // Ticks every process in the fixture. Their count sizes the gate's release and the expected
    // number of endings.
    screen->selectAllProcesses();
    const int ticked = static_cast<int>(screen->selectedProcess().size());
    QVERIFY(ticked > 0);
    screen->request(OneClickScanTabView::PendingAction::killProcesses);
    QTest::mouseClick(screen->confirmPanel()->confirmButton(), Qt::LeftButton);
    ModeAction* action = view.screenHost()->actionOf(ScanMode::oneClick);
    QCOMPARE(action->begunCount(), 1);
    // The baseline for the scan count: any later increase means the screen listed again.
    const int scansBefore = scans->loadAcquire();

    screen = leaveAndReturn<OneClickScanTabView>(view, ScanMode::oneClick);
    QVERIFY(screen);
    // The rebuilt screen knows which act is running and shows its stage text.
    QCOMPARE(screen->acting(), std::optional(OneClickScanTabView::PendingAction::killProcesses));
    QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("stageLabel"))->text(), QStringLiteral("正在结束选中的进程…"));
    // Nothing listed: no section, no action button to press.
    for (const char* name : {"killButton", "cleanCacheButton"}) {
        // Each action button must be either hidden within the screen or disabled.
        auto* button = screen->findChild<QPushButton*>(QString::fromLatin1(name));
        QVERIFY(!button->isVisibleTo(screen) || !button->isEnabled());
    }
    QVERIFY(!screen->findChild<QPushButton*>(QStringLiteral("scanButton"))->isEnabled());
    QCOMPARE(scans->loadAcquire(), scansBefore);   // it does not scan while the act runs
    picture(view, QStringLiteral("one_click"));
    // Calling execute directly bypasses the confirmation; begunCount staying at 1 shows it was
    // refused.
    screen->execute(OneClickScanTabView::PendingAction::killProcesses);
    QCOMPARE(action->begunCount(), 1);

    // Opened with the number of ticked processes, each of which passes through endProcess.
    hold.open(ticked);
    QVERIFY(SweepTest::waitFor([&] { return !action->isRunning(); }));
    QVERIFY(screen->bar().has_value());
    // The bar names the count; with 3 ticked it would read "已结束 3 个进程".
    QCOMPARE(screen->bar()->text, QStringLiteral("已结束 %1 个进程").arg(ticked));
    QCOMPARE(ended->loadAcquire(), ticked);
    // It lists again half a second later.
    QVERIFY(SweepTest::waitFor([&] { return scans->loadAcquire() > scansBefore && screen->result().has_value() && !screen->isScanning(); }));
    // The kill ends without a report, as the other endings do.
    QVERIFY(!view.report().has_value());
}

void TstModeActions::reportsOfTwoModesWaitInLine()
{
    // Moves of two modes run side by side; both end while the user looks
    // at a confirmation of a third screen.
    FakeMove largeMove, appMove;
    // Each mode has its own fake and gate, so the test can end the two moves one at a time.
    Gate largeHold, appHold;
    registerHeldLargeFiles(3, largeMove, largeHold);
    // Installed apps lists a single app, so its report has one result.
    ScreenHost::registerFactory(ScanMode::installedApps, [appMove, appHold](const ScreenContext& context) -> QWidget* {
        auto ports = InstalledAppsTabView::enginePorts();
        ports.scan = [](const Platform::ScanStop&) {
            return AppFixtures::installedResult({AppFixtures::installed(QStringLiteral("/nowhere/Notes.app"), QStringLiteral("Notes"), 1000)});
        };
        auto move = appMove.fn();
        ports.move = [move, appHold](const QStringList& paths) {
            appHold.wait();
            return move(paths);
        };
        return new InstalledAppsTabView(context, ports);
    });
    // Running apps is not held: its terminate returns at once. Only its confirmation panel is
    // used, and it is cancelled before anything ends.
    ScreenHost::registerFactory(ScanMode::runningApps, [](const ScreenContext&) -> QWidget* {
        return new AppUsageTabView(AppUsagePorts{
            .scan = [] { return AppFixtures::usageResult({AppFixtures::runningApp(4100, QStringLiteral("Editor"), std::nullopt)}); },
            .terminate = [](const RunningAppItem&) { return true; },
            .terminateAll = {},
            .settle = [] {},
        });
    });
    ContentView view;
    QVERIFY(shown(view));

    auto* large = openMode<LargeFilesTabView>(view, ScanMode::largeFiles);
    QVERIFY(large && doneListing(large));
    // The large-files move starts and holds. Opening installed apps next destroys that screen
    // while its move keeps running.
    moveAllConfirmed(large);

    auto* apps = openMode<InstalledAppsTabView>(view, ScanMode::installedApps);
    QVERIFY(apps && doneListing(apps));
    // Both moves now run side by side, each behind its own gate.
    moveAllConfirmed(apps);

    // A confirmation of a third screen is open when both end.
    auto* usage = openMode<AppUsageTabView>(view, ScanMode::runningApps);
    QVERIFY(usage && SweepTest::waitFor([&] { return usage->content() == ScreenFrame::Content::list; }));
    // The confirmation of the third screen is left open on purpose.
    usage->requestKill(usage->result()->items.first());
    QVERIFY(usage->isConfirmVisible());
    // The large move ends while the confirmation is open, so its report is queued instead of
    // shown.
    largeHold.open();
    QVERIFY(SweepTest::waitFor([&] { return view.queuedReports().size() == 1; }));
    appHold.open();
    QVERIFY(SweepTest::waitFor([&] { return view.queuedReports().size() == 2; }));
    // Both reports wait in the queue; none is open, and the confirmation is still showing.
    QVERIFY(!view.reportView());
    QVERIFY(!view.report().has_value());
    QVERIFY(usage->isConfirmVisible());

    // The confirmation closes: the first report opens, the second waits.
    QTest::mouseClick(usage->confirmPanel()->cancelButton(), Qt::LeftButton);
    // Cancelling the confirmation lets the first queued report open.
    QVERIFY(SweepTest::waitFor([&] { return view.reportView() != nullptr; }));
    // Reports open in the order the moves ended: the three large files first.
    QCOMPARE(view.report()->action, ReportActionType::moveToTrash);
    QCOMPARE(view.report()->results.size(), 3);
    QCOMPARE(view.queuedReports().size(), 1);
    QPointer<ReportView> first = view.reportView();
    // Closing the first report opens the second at once, as a new report view.
    first->closeButton()->click();
    QVERIFY(view.reportView());
    QVERIFY(view.reportView() != first.data());
    QCOMPARE(view.report()->action, ReportActionType::installedApps);
    QCOMPARE(view.report()->results.size(), 1);
    QVERIFY(view.queuedReports().isEmpty());
    // report() is empty at once after closing, while the report view is checked as gone only after
    // a short wait.
    view.closeReport();
    QVERIFY(!view.report().has_value());
    QTest::qWait(50);
    QVERIFY(!view.reportView());
}

// QTEST_MAIN supplies main() for the test class; the .moc include is needed because the class with
// Q_OBJECT is declared in this .cpp.
QTEST_MAIN(TstModeActions)
#include "tst_mode_actions.moc"
