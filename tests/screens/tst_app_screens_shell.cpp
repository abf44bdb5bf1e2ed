// The application screens inside the main view: each of their modes shows
// its screen (scanning with the real engines at once), and a move of
// installed applications still reaches the main view's report after the
// user has left the screen.

#include "app/ContentView.h"
#include "app/ScreenHost.h"
#include "app_screen_fixtures.h"
#include "screen_test_support.h"
#include "shell_test_support.h"
#include "screens/apps/AppUsageTabView.h"
#include "screens/apps/InstalledAppsTabView.h"
#include "screens/apps/MonitorTabView.h"
#include "support/Settle.h"

#include <QTest>

using namespace Sweep;
using ScreenTest::FakeMove;
using ScreenTest::Gate;

// Two tests each build a full ContentView, wait for its window to be exposed, and then poll with
// SweepTest::waitFor until each asynchronous step has happened. init gives every test a fresh
// ShellWorld and fails the test at once if its home is invalid; cleanup destroys that world after
// each test. One test taps each mode and checks which screen class appears. The other swaps in a
// screen whose scan and move are scripted, then leaves that screen while a move is held.
class TstAppScreensShell : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void modesShowTheirScreens();
    void installedReportAfterLeavingTheScreen();

private:
    // Recreated per test in init and dropped in cleanup, so no state carries from one test to the
    // next.
    std::unique_ptr<ScreenTest::ShellWorld> m_world;
};

void TstAppScreensShell::init()
{
    m_world = std::make_unique<ScreenTest::ShellWorld>();
    QVERIFY(m_world->home.isValid());
}

void TstAppScreensShell::cleanup()
{
    m_world.reset();
}

void TstAppScreensShell::modesShowTheirScreens()
{
    ContentView view;
    view.resize(1080, 760);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The screen is built asynchronously, so the host's builtMode is polled before the current
    // screen is read; the class name must match exactly, including the Sweep namespace.
    const auto check = [&](ScanMode mode, const char* type) {
        view.tapMode(mode);
        QVERIFY(SweepTest::waitFor([&] { return view.screenHost()->builtMode() == mode; }));
        auto* screen = qobject_cast<ScreenFrame*>(view.screenHost()->currentScreen());
        QVERIFY(screen);
        QCOMPARE(screen->metaObject()->className(), type);
        // The real engines run here, so the check waits for loading to end and then requires some
        // content other than nothing.
        QVERIFY(SweepTest::waitFor([&] { return screen->content() != ScreenFrame::Content::loading; }));
        QVERIFY(screen->content() != ScreenFrame::Content::nothing);
    };
    check(ScanMode::monitor, "Sweep::MonitorTabView");
    check(ScanMode::runningApps, "Sweep::AppUsageTabView");
    check(ScanMode::installedApps, "Sweep::InstalledAppsTabView");
}

void TstAppScreensShell::installedReportAfterLeavingTheScreen()
{
    FakeMove fake;
    Gate hold;
    // The installedApps factory keeps the real engine ports but replaces scan with a fixed list of
    // twelve apps, and wraps move so each call first waits on the gate.
    ScreenHost::registerFactory(ScanMode::installedApps, [fake, hold](const ScreenContext& context) -> QWidget* {
        auto ports = InstalledAppsTabView::enginePorts();
        ports.scan = [](const Platform::ScanStop&) {
            QList<InstalledApp> items;
            for (int i = 0; i < 12; ++i)
                items << AppFixtures::installed(QStringLiteral("/nowhere/App%1.app").arg(i), QStringLiteral("App%1").arg(i), 1000);
            return AppFixtures::installedResult(items);
        };
        auto move = fake.fn();
        ports.move = [move, hold](const QStringList& paths) {
            hold.wait();
            return move(paths);
        };
        return new InstalledAppsTabView(context, ports);
    });
    ContentView view;
    view.resize(1080, 760);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(SweepTest::waitFor([&] { return view.diskInfo().has_value(); }));
    view.tapMode(ScanMode::installedApps);
    QVERIFY(SweepTest::waitFor([&] { return qobject_cast<InstalledAppsTabView*>(view.screenHost()->currentScreen()); }));
    QPointer<InstalledAppsTabView> screen = qobject_cast<InstalledAppsTabView*>(view.screenHost()->currentScreen());
    QVERIFY(SweepTest::waitFor([&] { return screen->result().has_value() && !screen->isLoading(); }));
    screen->model().toggleAll();
    screen->requestMove();
    QTest::mouseClick(screen->confirmPanel()->confirmButton(), Qt::LeftButton);
    // Taken before leaving, so it can be compared with the report's diskBefore.
    const DiskInfo before = view.diskSnapshot();
    // Leave while the first batch is held; the screen goes.
    view.tapMode(ScanMode::home);
    QVERIFY(SweepTest::waitFor([&] { return screen.isNull(); }));
    // The move is still held by the gate, so no report may exist yet.
    QVERIFY(!view.report().has_value());
    // Opening the gate lets the held move calls go on.
    hold.open(2);
    QVERIFY(SweepTest::waitFor([&] { return view.report().has_value(); }));
    QCOMPARE(view.report()->action, ReportActionType::installedApps);
    QCOMPARE(view.report()->results.size(), 12);
    QCOMPARE(view.report()->diskBefore, before);
    // The twelve apps are moved in two calls, ten and then two.
    QCOMPARE(fake.sizes(), (QList<int>{10, 2}));
    QVERIFY(view.reportView());
}

QTEST_MAIN(TstAppScreensShell)
#include "tst_app_screens_shell.moc"
