// A confirmation acts on exactly what it lists: in the real main view, a
// confirmation opened while a rescan runs (its buttons stay on while the
// ticks of the listing before it are kept) must not stay up, naming what
// the rescan took away, with a button that then acts on nothing.

#include "app/ContentView.h"
#include "app/ScreenHost.h"
#include "app_screen_fixtures.h"
#include "screen_test_support.h"
#include "shell_test_support.h"
#include "app/ModeStrip.h"
#include "app/VoiceTour.h"
#include "screens/files/LargeFilesTabView.h"
#include "screens/apps/InstalledAppsTabView.h"
#include "screens/apps/MonitorTabView.h"
#include "screens/sweep/PrivacyTabView.h"
#include "sweep_fixtures.h"
#include "screens/kit/ModeAction.h"
#include "support/Settle.h"

#include "app/components/OverlayEscape.h"

#include <QApplication>
#include <QTimer>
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
    void escapeClosesEachConfirmation_data();
    void escapeClosesEachConfirmation();
    void voiceTourPassesAMoveBy();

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

void TstModeActions2::escapeClosesEachConfirmation_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("onChip");
    const QStringList names = {QStringLiteral("已安装应用"), QStringLiteral("端口监测"), QStringLiteral("隐私体检")};
    for (int kind = 0; kind < 3; ++kind) {
        QTest::newRow(qPrintable(names.at(kind) + QStringLiteral(", backdrop"))) << kind << false;
        QTest::newRow(qPrintable(names.at(kind) + QStringLiteral(", chip"))) << kind << true;
    }
}

// Each kind of confirmation (the shared panel, the processes panel, the
// privacy panel) goes on one Escape after a click on its dimmed layer, or
// with the keyboard put on a chip of the mode strip beneath it; a held
// Escape takes nothing else with it, and nothing is acted on.
void TstModeActions2::escapeClosesEachConfirmation()
{
    QFETCH(int, kind);
    QFETCH(bool, onChip);
    auto acted = std::make_shared<QAtomicInt>(0);
    const ScanMode mode = kind == 0 ? ScanMode::installedApps : kind == 1 ? ScanMode::monitor : ScanMode::privacy;
    if (kind == 0) {
        ScreenHost::registerFactory(mode, [acted](const ScreenContext& context) -> QWidget* {
            InstalledAppsTabView::Ports ports;
            ports.scan = [](const Platform::ScanStop&) {
                return AppFixtures::installedResult({AppFixtures::installed(QStringLiteral("/home/demo/Applications/Notes.AppImage"), QStringLiteral("Notes"), 4096)});
            };
            ports.move = [acted](const QStringList&) {
                acted->ref();
                return BatchMoveResult{};
            };
            ports.desktop.openSettings = [] {};
            return new InstalledAppsTabView(context, ports);
        });
    } else if (kind == 1) {
        ScreenHost::registerFactory(mode, [acted](const ScreenContext&) -> QWidget* {
            return new MonitorTabView(MonitorPorts{
                .scan = [] { return AppFixtures::monitorResult({AppFixtures::process(4100, QStringLiteral("stubborn"), 1.0)}); },
                .terminate = [acted](const ProcessPortItem&) {
                    acted->ref();
                    return true;
                },
                .terminateAll = {},
            });
        });
    } else {
        ScreenHost::registerFactory(mode, [acted](const ScreenContext& context) -> QWidget* {
            PrivacyPorts ports;
            ports.scan = [](const Platform::ScanStop&) { return SweepFixtures::privacy(); };
            ports.move = [acted](const QStringList&) {
                acted->ref();
                return PrivacyService::MoveResult{};
            };
            return new PrivacyTabView(context, ports);
        });
    }
    ContentView view;
    view.resize(860, 640);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.activateWindow();
    view.tapMode(mode);
    ScreenFrame* screen = nullptr;
    QVERIFY(SweepTest::waitFor([&] {
        screen = view.screenHost()->builtMode() == mode ? qobject_cast<ScreenFrame*>(view.screenHost()->currentScreen()) : nullptr;
        return screen && screen->content() == ScreenFrame::Content::list;
    }));
    // Opens the screen's confirmation; whether it is up.
    std::function<bool()> isUp;
    if (auto* apps = qobject_cast<InstalledAppsTabView*>(screen)) {
        apps->model().toggle(0);
        apps->requestMove();
        isUp = [apps] { return apps->isConfirmVisible(); };
    } else if (auto* monitor = qobject_cast<MonitorTabView*>(screen)) {
        monitor->requestKill(monitor->result()->items.first());
        isUp = [monitor] { return monitor->isKillConfirmVisible(); };
    } else {
        auto* privacy = qobject_cast<PrivacyTabView*>(screen);
        for (int row = 0; row < privacy->model().rowCount() && privacy->model().tickedCount() == 0; ++row)
            privacy->model().toggle(row);
        privacy->requestClean();
        isUp = [privacy] { return privacy->isPanelVisible(); };
    }
    QVERIFY(isUp());
    QWidget* overlay = OverlayEscape::topmost(view.window());
    QVERIFY(overlay);
    QWidget* target = nullptr;
    if (onChip) {
        target = view.findChild<ModeStrip*>()->chip(ScanMode::home);
        target->setFocus(Qt::OtherFocusReason);
    } else {
        // A corner of the dimmed layer, away from the panel.
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(3, overlay->height() - 3));
        target = QApplication::focusWidget() ? QApplication::focusWidget() : overlay;
    }
    QCoreApplication::processEvents();
    if (!onChip && kind == 0) {
        // The shared panel goes with a tap on its layer already.
        QVERIFY(!isUp());
        QCOMPARE(acted->loadAcquire(), 0);
        return;
    }
    QVERIFY(isUp());
    if (QApplication::focusWidget())
        target = QApplication::focusWidget();
    QTest::keyPress(target, Qt::Key_Escape);
    QVERIFY(SweepTest::waitFor([&] { return !isUp(); }));
    QTest::keyRelease(target, Qt::Key_Escape);
    QCOMPARE(acted->loadAcquire(), 0);
    QCOMPARE(view.screenHost()->currentScreen(), screen);
    QVERIFY(!view.report().has_value());
}

// A spoken scan tours the screens while a move of 大文件 runs: the tour
// passes its screen (which shows the wait) and goes on; the move ends
// meanwhile. One move, one report, and its outcome on the screen when the
// user comes to it, once.
void TstModeActions2::voiceTourPassesAMoveBy()
{
    FakeMove fake;
    Gate hold;
    ScreenHost::registerFactory(ScanMode::largeFiles, [fake, hold](const ScreenContext& context) -> QWidget* {
        auto ports = LargeFilesTabView::enginePorts();
        ports.scan = [](int, const Platform::ScanStop&) {
            QList<LargeFile> items;
            for (int i = 0; i < 3; ++i)
                items << LargeFile(QStringLiteral("/nowhere/clip%1.mov").arg(i), QStringLiteral("clip%1.mov").arg(i), (200 + i) * 1024LL * 1024,
                                   QStringLiteral("2024-05-01"), QStringLiteral("~/Movies/clip%1.mov").arg(i), true);
            return LargeScanResult{.minMB = 100, .count = 3, .totalBytes = 0, .elapsedSec = 1.0, .permissionDenied = false,
                                   .permissionErrors = 0, .items = items};
        };
        auto move = fake.fn();
        ports.move = [move, hold](const QStringList& paths) {
            hold.wait();
            return move(paths);
        };
        return new LargeFilesTabView(context, ports);
    });
    ContentView view;
    view.resize(1080, 760);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    int reportsShown = 0;
    connect(&view, &ContentView::reportChanged, this, [&] {
        if (view.reportView())
            ++reportsShown;
    });
    view.tapMode(ScanMode::largeFiles);
    LargeFilesTabView* screen = nullptr;
    QVERIFY(SweepTest::waitFor([&] {
        screen = qobject_cast<LargeFilesTabView*>(view.screenHost()->currentScreen());
        return screen && screen->result().has_value() && !screen->isLoading();
    }));
    screen->model().toggleAll();
    screen->requestMove();
    QTest::mouseClick(screen->confirmPanel()->confirmButton(), Qt::LeftButton);
    ModeAction* action = view.screenHost()->actionOf(ScanMode::largeFiles);
    QVERIFY(action->isRunning());

    VoiceTour tour([&view](ScanMode mode) { view.setMode(mode); });
    tour.setStepInterval(std::chrono::milliseconds(150));
    bool waitShown = false;
    connect(&tour, &VoiceTour::stepShown, this, [&](int index) {
        if (VoiceTour::steps().at(index).contains(ScanMode::largeFiles)) {
            // Its screen, built during the move, shows the wait.
            QTimer::singleShot(50, this, [&] {
                auto* s = qobject_cast<LargeFilesTabView*>(view.screenHost()->currentScreen());
                waitShown = s && s->content() == ScreenFrame::Content::loading
                    && s->loadingView()->text() == ScreenFrame::movingText()
                    && !s->findChild<QPushButton*>(QStringLiteral("moveButton"))->isEnabled();
                hold.open();
            });
        }
    });
    tour.start();
    QVERIFY(SweepTest::waitFor([&] { return !tour.isRunning(); }));
    QVERIFY(waitShown);
    QVERIFY(!action->isRunning());
    QCOMPARE(action->begunCount(), 1);
    QCOMPARE(fake.sizes(), QList<int>{3});
    QVERIFY(view.report().has_value());
    QCOMPARE(view.report()->results.size(), 3);
    QCOMPARE(reportsShown, 1);
    view.closeReport();

    // Its outcome waits for the user on the screen of the mode.
    view.tapMode(ScanMode::largeFiles);
    QVERIFY(SweepTest::waitFor([&] {
        screen = qobject_cast<LargeFilesTabView*>(view.screenHost()->currentScreen());
        return screen && screen->result().has_value() && !screen->isLoading();
    }));
    const bool shownBefore = screen->bar().has_value() && screen->bar()->text.startsWith(QStringLiteral("已移入回收站 3 个文件"));
    QVERIFY2(shownBefore || !action->hasEnded(QString()), "the outcome is neither on the screen nor kept for it");
    QCOMPARE(reportsShown, 1);
    QVERIFY(view.queuedReports().isEmpty());
}

QTEST_MAIN(TstModeActions2)
#include "tst_mode_actions2.moc"
