// The file screens inside the main view: choosing a mode shows its screen,
// and a move started on a screen still reaches the main view's report
// after the user has left that screen.

#include "app/ContentView.h"
#include "app/ScreenHost.h"
#include "screen_test_support.h"
#include "shell_test_support.h"
#include "screens/files/DownloadsTabView.h"
#include "screens/files/InstallersTabView.h"
#include "screens/files/LargeFilesTabView.h"
#include "support/Settle.h"

#include <QProcess>
#include <QTest>

using namespace Sweep;
using ScreenTest::FakeMove;
using ScreenTest::Gate;

// Each test slot gets its own ShellWorld, which is built in init and destroyed in cleanup, so no
// fixture state carries over from one slot to the next.
class TstFileScreensShell : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this before every test slot, so each slot starts with a newly built world.
    void init();
    void cleanup();
    void modesShowTheirScreens();
    void reportAfterLeavingTheScreen();
    // Runs the quit probe as a separate process, so a hang on quit shows up as a timeout instead
    // of blocking this runner.
    void quitWithQueuedResultEnds();

private:
    std::unique_ptr<ScreenTest::ShellWorld> m_world;
};

void TstFileScreensShell::init()
{
    m_world = std::make_unique<ScreenTest::ShellWorld>();
    // If the fixture home fails to build, every test in this slot fails at this point instead of
    // later inside a scan.
    QVERIFY(m_world->home.isValid());
}

void TstFileScreensShell::cleanup()
{
    // QtTest calls this after every slot, so the world is torn down even when a slot fails.
    m_world.reset();
}

void TstFileScreensShell::modesShowTheirScreens()
{
    ContentView view;
    view.resize(1080, 760);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The screen is created after the tap rather than during it, so the test polls until the
    // host's current screen has the expected type.
    view.tapMode(ScanMode::largeFiles);
    QVERIFY(SweepTest::waitFor([&] { return qobject_cast<LargeFilesTabView*>(view.screenHost()->currentScreen()); }));
    auto* screen = qobject_cast<LargeFilesTabView*>(view.screenHost()->currentScreen());
    // Shown: it scans the (empty) fixture home at once with the real engine.
    QVERIFY(SweepTest::waitFor([&] { return screen->result().has_value() && !screen->isLoading(); }));
    QCOMPARE(screen->result()->count, 0);
    view.tapMode(ScanMode::installers);
    QVERIFY(SweepTest::waitFor([&] { return qobject_cast<InstallersTabView*>(view.screenHost()->currentScreen()); }));
    view.tapMode(ScanMode::downloads);
    QVERIFY(SweepTest::waitFor([&] { return qobject_cast<DownloadsTabView*>(view.screenHost()->currentScreen()); }));
}

void TstFileScreensShell::reportAfterLeavingTheScreen()
{
    FakeMove fake;
    Gate hold;
    // Replaces the large-files factory so the screen scans twelve fake files of 1000 bytes each
    // (12 × 1000 = 12000 total bytes) and every move call first waits on the gate before it
    // reaches the fake.
    ScreenHost::registerFactory(ScanMode::largeFiles, [fake, hold](const ScreenContext& context) -> QWidget* {
        auto ports = LargeFilesTabView::enginePorts();
        ports.scan = [](int minMB, const Platform::ScanStop&) {
            QList<LargeFile> items;
            for (int i = 0; i < 12; ++i)
                items << LargeFile(QStringLiteral("/nowhere/f%1").arg(i), QStringLiteral("f%1").arg(i), 1000, QStringLiteral("2024-01-01"),
                                   QStringLiteral("/nowhere/f%1").arg(i), false);
            return LargeScanResult{.minMB = minMB, .count = 12, .totalBytes = 12000, .elapsedSec = 0.1,
                                   .permissionDenied = false, .permissionErrors = 0, .items = items};
        };
        auto move = fake.fn();
        // Each move call blocks in hold.wait(), so the move cannot finish until the test opens the
        // gate.
        ports.move = [move, hold](const QStringList& paths) {
            hold.wait();
            return move(paths);
        };
        // The preview stub keeps the screen from reaching the real desktop.
        ports.desktop.preview = [](const std::optional<QUrl>&) {};
        return new LargeFilesTabView(context, ports);
    });
    ContentView view;
    view.resize(1080, 760);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The test waits for disk info first so that the snapshot taken after confirming holds real
    // values to compare with the report's diskBefore.
    QVERIFY(SweepTest::waitFor([&] { return view.diskInfo().has_value(); }));
    view.tapMode(ScanMode::largeFiles);
    QVERIFY(SweepTest::waitFor([&] { return qobject_cast<LargeFilesTabView*>(view.screenHost()->currentScreen()); }));
    QPointer<LargeFilesTabView> screen = qobject_cast<LargeFilesTabView*>(view.screenHost()->currentScreen());
    QVERIFY(SweepTest::waitFor([&] { return screen->result().has_value() && !screen->isLoading(); }));
    // All twelve rows are selected, and the confirm panel's button is clicked to start the held
    // move.
    screen->model().toggleAll();
    screen->requestMove();
    QTest::mouseClick(screen->confirmPanel()->confirmButton(), Qt::LeftButton);
    // The snapshot is taken after confirming and before any batch can finish, so the report's
    // diskBefore must equal this value.
    const DiskInfo before = view.diskSnapshot();
    // Leave while the first batch is held; the screen goes.
    view.tapMode(ScanMode::home);
    // The QPointer clears itself when the screen is destroyed, which shows that leaving the mode
    // deleted the screen.
    QVERIFY(SweepTest::waitFor([&] { return screen.isNull(); }));
    QVERIFY(!view.report().has_value());
    // The count of 2 matches the two move calls that fake.sizes() records further down.
    hold.open(2);
    QVERIFY(SweepTest::waitFor([&] { return view.report().has_value(); }));
    // All twelve results reach the main view's report even though the screen that started the move
    // no longer exists.
    QCOMPARE(view.report()->results.size(), 12);
    QCOMPARE(view.report()->diskBefore, before);
    // The twelve paths reach the fake in two calls, one of 10 paths and one of 2.
    QCOMPARE(fake.sizes(), (QList<int>{10, 2}));
    QVERIFY(view.reportView());
    // The report view appears while the mode stays on home, so the user is not pulled back to the
    // screen they left.
    QCOMPARE(view.mode(), ScanMode::home);
}

void TstFileScreensShell::quitWithQueuedResultEnds()
{
    QProcess probe;
    // The probe path is taken from SWEEP_BUILD_DIR. If that variable is unset, the path is
    // relative and the start check below fails.
    probe.start(qEnvironmentVariable("SWEEP_BUILD_DIR") + QStringLiteral("/tests/quit_probe"), {});
    QVERIFY(probe.waitForStarted(5000));
    const bool ended = probe.waitForFinished(10000);
    // A hung probe is killed and reaped here so that it does not outlive the test.
    if (!ended) {
        probe.kill();
        probe.waitForFinished(5000);
    }
    QVERIFY2(ended, "quitting hung");
    QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
    QCOMPARE(probe.exitCode(), 0);
}

QTEST_MAIN(TstFileScreensShell)
#include "tst_file_screens_shell.moc"
