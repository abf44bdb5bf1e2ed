// A confirmation acts on exactly what it lists: in the real main view, a
// confirmation opened while a rescan runs (its buttons stay on while the
// ticks of the listing before it are kept) must not stay up, naming what
// the rescan took away, with a button that then acts on nothing.

#include "app/ContentView.h"
#include "app/ScreenHost.h"
#include "app_screen_fixtures.h"
#include "screen_test_support.h"
#include "shell_test_support.h"
#include "screens/apps/InstalledAppsTabView.h"
#include "screens/kit/ModeAction.h"
#include "support/Settle.h"

#include <QPushButton>
#include <QTest>

using namespace Sweep;
using ScreenTest::FakeMove;
using ScreenTest::Gate;

class TstModeActions2 : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void confirmationGoesWithTheListing();

private:
    std::unique_ptr<ScreenTest::ShellWorld> m_world;
};

void TstModeActions2::init()
{
    m_world = std::make_unique<ScreenTest::ShellWorld>();
    QVERIFY(m_world->home.isValid());
}

void TstModeActions2::cleanup()
{
    m_world.reset();
}

void TstModeActions2::confirmationGoesWithTheListing()
{
    // The second listing is held until the confirmation is up.
    FakeMove fake;
    Gate hold;
    auto scans = std::make_shared<QAtomicInt>(0);
    const QString notes = QStringLiteral("/home/demo/Applications/Notes-1.0.AppImage");
    const QString editor = QStringLiteral("/home/demo/Applications/Editor.AppImage");
    ScreenHost::registerFactory(ScanMode::installedApps, [fake, hold, scans, notes, editor](const ScreenContext& context) -> QWidget* {
        InstalledAppsTabView::Ports ports;
        ports.scan = [hold, scans, notes, editor](const Platform::ScanStop&) {
            if (scans->fetchAndAddOrdered(1) > 0)
                hold.wait();
            return AppFixtures::installedResult({AppFixtures::installed(notes, QStringLiteral("Notes"), 4096),
                                                 AppFixtures::installed(editor, QStringLiteral("Editor"), 8192)});
        };
        ports.move = fake.fn();
        ports.desktop.openSettings = [] {};
        return new InstalledAppsTabView(context, ports);
    });
    ContentView view;
    view.resize(1080, 760);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.tapMode(ScanMode::installedApps);
    InstalledAppsTabView* screen = nullptr;
    QVERIFY(SweepTest::waitFor([&] {
        screen = qobject_cast<InstalledAppsTabView*>(view.screenHost()->currentScreen());
        return screen && screen->result().has_value() && !screen->isLoading();
    }));
    screen->model().toggle(0);
    QCOMPARE(screen->model().tickedCount(), 1);

    // 刷新, then 移入回收站 while it lists again.
    screen->load();
    QVERIFY(screen->isLoading());
    if (screen->moveButton()->isEnabled())
        QTest::mouseClick(screen->moveButton(), Qt::LeftButton);
    else
        screen->requestMove();
    const bool opened = screen->isConfirmVisible();
    hold.open();
    QVERIFY(SweepTest::waitFor([&] { return !screen->isLoading(); }));
    QCOMPARE(screen->model().tickedCount(), 0);
    // The listing it named went: no confirmation names it any more.
    if (opened && screen->isConfirmVisible()) {
        QTest::mouseClick(screen->confirmPanel()->confirmButton(), Qt::LeftButton);
        QVERIFY2(!screen->isConfirmVisible(), "a confirmation of a listing that went stays up, and its button does nothing");
    }
    QVERIFY(!screen->isConfirmVisible());
    QVERIFY(fake.sizes().isEmpty());
    QCOMPARE(view.screenHost()->actionOf(ScanMode::installedApps)->begunCount(), 0);
}

QTEST_MAIN(TstModeActions2)
#include "tst_mode_actions2.moc"
