// More of an action belonging to its mode, in the real main view:
// - a confirmation acts on exactly what it lists: one opened while a
//   rescan runs (the buttons stay on while the ticks of the listing before
//   it are kept) must not stay up, naming what the rescan took away, with a
//   button that then acts on nothing (已安装应用, 大文件夹);
// - Escape closes each kind of confirmation wherever the focus is;
// - a voice tour passes a running move by;
// - leaving and coming back mid-action on 隐私体检, 回收站 删除选中 and
//   大文件夹: the wait, one action, one report, the outcome once.

#include "app/ContentView.h"
#include "app/ScreenHost.h"
#include "app_screen_fixtures.h"
#include "screen_test_support.h"
#include "shell_test_support.h"
#include "snapshot_support.h"
#include "app/ModeStrip.h"
#include "app/VoiceTour.h"
#include "screens/files/LargeFilesTabView.h"
#include "screens/files/LargeFoldersTabView.h"
#include "screens/files/TrashTabView.h"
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

// Each slot runs against a fresh ShellWorld. init builds it and cleanup drops it, so files and
// registered screens from one row do not reach the next.
class TstModeActions2 : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void confirmationGoesWithTheListing();
    void foldersConfirmationGoesWithTheListing();
    void escapeClosesEachConfirmation_data();
    void escapeClosesEachConfirmation();
    void voiceTourPassesAMoveBy();
    void leaveAndReturnMidAction_data();
    void leaveAndReturnMidAction();

private:
    // Owned for one test function only. Of the slots, only the 回收站 row of leaveAndReturnMidAction
    // touches it directly, writing real Trash entries into its home.
    std::unique_ptr<ScreenTest::ShellWorld> m_world;
};

// Shows `view` at the size it opens at, taps `mode` and waits for the
// screen's first listing; null when none came.
template <typename T>
T* openListed(ContentView& view, ScanMode mode)
{
    // The same size the voice tour and the leave-and-return tests open at, so the screen lays out
    // as it does in those runs.
    view.resize(1080, 760);
    view.show();
    // When the window never shows, null is returned and the caller's QVERIFY on the screen fails.
    if (!QTest::qWaitForWindowExposed(&view))
        return nullptr;
    view.tapMode(mode);
    T* screen = nullptr;
    // All three conditions are needed because the host can build the screen before its first scan
    // ends. A screen of type T with no result, or one still loading, is not yet listed. On timeout
    // the result is null.
    if (!SweepTest::waitFor([&] {
            screen = qobject_cast<T*>(view.screenHost()->currentScreen());
            return screen && screen->result().has_value() && !screen->isLoading();
        }))
        return nullptr;
    return screen;
}

void TstModeActions2::init()
{
    // A new world per test function, so the home it holds starts empty each time.
    m_world = std::make_unique<ScreenTest::ShellWorld>();
    QVERIFY(m_world->home.isValid());
}

void TstModeActions2::cleanup()
{
    // Destroys the world before the next init builds another one.
    m_world.reset();
}

void TstModeActions2::confirmationGoesWithTheListing()
{
    // The second listing is held until the confirmation is up.
    FakeMove fake;
    Gate hold;
    // Shared between the copies of the scan lambda. fetchAndAddOrdered returns the value before
    // the add, so the first scan sees 0 and passes at once. Every later scan sees 1 or more and
    // blocks on hold.
    auto scans = std::make_shared<QAtomicInt>(0);
    const QString notes = QStringLiteral("/home/demo/Applications/Notes-1.0.AppImage");
    const QString editor = QStringLiteral("/home/demo/Applications/Editor.AppImage");
    ScreenHost::registerFactory(ScanMode::installedApps, [fake, hold, scans, notes, editor](const ScreenContext& context) -> QWidget* {
        InstalledAppsTabView::Ports ports;
        ports.scan = [hold, scans, notes, editor](const Platform::ScanStop&) {
            if (scans->fetchAndAddOrdered(1) > 0)
                hold.wait();
            // Each scan returns the same two apps, so the rescan lists exactly what the first
            // listing did. Even so, the ticks are expected to be gone once it ends.
            return AppFixtures::installedResult({AppFixtures::installed(notes, QStringLiteral("Notes"), 4096),
                                                 AppFixtures::installed(editor, QStringLiteral("Editor"), 8192)});
        };
        ports.move = fake.fn();
        // A no-op, so nothing outside the test opens during the run.
        ports.desktop.openSettings = [] {};
        return new InstalledAppsTabView(context, ports);
    });
    ContentView view;
    InstalledAppsTabView* screen = openListed<InstalledAppsTabView>(view, ScanMode::installedApps);
    QVERIFY(screen);
    // Ticks row 0, which is Notes. The count of 1 confirms that there is something for 移入回收站 to
    // act on.
    screen->model().toggle(0);
    QCOMPARE(screen->model().tickedCount(), 1);

    // 刷新, then 移入回收站 while it lists again.
    screen->load();
    QVERIFY(screen->isLoading());
    // Both paths ask for the move. If the button is enabled during the rescan it is clicked like a
    // user would; otherwise requestMove is called directly. Either way a confirmation is attempted
    // while the old ticks are still there.
    if (screen->moveButton()->isEnabled())
        QTest::mouseClick(screen->moveButton(), Qt::LeftButton);
    else
        screen->requestMove();
    // Recorded before the rescan is released, because the check that follows depends on whether a
    // confirmation opened at all.
    const bool opened = screen->isConfirmVisible();
    hold.open();
    QVERIFY(SweepTest::waitFor([&] { return !screen->isLoading(); }));
    // After the new listing lands, no row is ticked, even though the rows are the same as before.
    QCOMPARE(screen->model().tickedCount(), 0);
    // The listing it named went: no confirmation names it any more.
    if (opened && screen->isConfirmVisible()) {
        QTest::mouseClick(screen->confirmPanel()->confirmButton(), Qt::LeftButton);
        QVERIFY2(!screen->isConfirmVisible(), "a confirmation of a listing that went stays up, and its button does nothing");
    }
    QVERIFY(!screen->isConfirmVisible());
    // Nothing was moved: the fake recorded no call, and the mode's action never began.
    QVERIFY(fake.sizes().isEmpty());
    QCOMPARE(view.screenHost()->actionOf(ScanMode::installedApps)->begunCount(), 0);
    // The new list, with no panel over it, at the opening size and at the least.
    QSize opening;
    {
        // A separate view, used only to read the size a view opens at. It is destroyed at the end
        // of the block.
        ContentView probe;
        // The opening size is at least 860x640 in each dimension. For example, a fullSize of
        // 800x700 gives 860x700.
        opening = probe.fullSize().expandedTo(QSize(860, 640));
    }
    // When the opening size already equals 860x640, the same file name is produced and written
    // twice.
    for (const QSize& size : {opening, QSize(860, 640)}) {
        view.resize(size);
        QCoreApplication::processEvents();
        // processEvents plus a short wait let the resize and relayout finish before the grab.
        QTest::qWait(50);
        const QImage image = view.grab().toImage();
        // More than 8 distinct colours rules out a blank or unpainted grab.
        QVERIFY(SnapshotSupport::colours(image) > 8);
        // The file name comes from the size, for example mode_action_relisted_860x640.png in the
        // snapshot folder.
        QVERIFY(image.save(SnapshotSupport::snapshotDir()
                           + QStringLiteral("/mode_action_relisted_%1x%2.png").arg(size.width()).arg(size.height())));
    }
}

// The same on 大文件夹, whose open panel is drawn again from the new list
// (as on 回收站): with nothing of it ticked, its confirm closes it and acts
// on nothing, rather than doing nothing and leaving it up.
void TstModeActions2::foldersConfirmationGoesWithTheListing()
{
    FakeMove fake;
    Gate hold;
    // Counts scans across calls of the lambda: the first listing passes and every later one waits
    // for hold.
    auto scans = std::make_shared<QAtomicInt>(0);
    ScreenHost::registerFactory(ScanMode::largeFolders, [fake, hold, scans](const ScreenContext& context) -> QWidget* {
        // Starts from the engine's ports and replaces the scan, the protection checks and the
        // move.
        auto ports = LargeFoldersTabView::enginePorts();
        ports.scan = [hold, scans](int, const Platform::ScanStop&) {
            if (scans->fetchAndAddOrdered(1) > 0)
                hold.wait();
            QList<LargeFolder> items;
            // Two folders of 3 GiB each, so the result's count of 2 and total of 6 GiB match the
            // items.
            for (const QString& rel : {QStringLiteral(".cache/pip"), QStringLiteral("Projects/web/node_modules")})
                items << LargeFolder{.path = QStringLiteral("/nowhere/") + rel, .display = QStringLiteral("~/") + rel,
                                     .name = rel.section(QLatin1Char('/'), -1), .size = 3 * 1024LL * 1024 * 1024,
                                     .category = QStringLiteral("cache"), .purpose = QStringLiteral("缓存"),
                                     .advice = QStringLiteral("safe"), .appHint = std::nullopt, .safe = true};
            return LargeFolderScanResult{.minMB = 200, .count = 2, .totalBytes = 6 * 1024LL * 1024 * 1024, .elapsedSec = 1.0,
                                         .scannedCount = 10, .items = items};
        };
        ports.protectedAmong = {};
        ports.isProtected = {};
        ports.move = fake.fn();
        return new LargeFoldersTabView(context, ports);
    });
    ContentView view;
    LargeFoldersTabView* screen = openListed<LargeFoldersTabView>(view, ScanMode::largeFolders);
    QVERIFY(screen);
    // Ticks the first folder before the rescan, which then starts and blocks on hold.
    screen->model().toggle(0);
    screen->load();
    QVERIFY(screen->isLoading());
    // The move button is looked up by its object name, because this view's accessor for it is not
    // used here.
    auto* move = screen->findChild<QPushButton*>(QStringLiteral("moveButton"));
    if (move->isEnabled())
        QTest::mouseClick(move, Qt::LeftButton);
    else
        screen->requestMove();
    const bool opened = screen->isConfirmVisible();
    hold.open();
    QVERIFY(SweepTest::waitFor([&] { return !screen->isLoading(); }));
    // As on 已安装应用, the relisting drops the tick, so any panel still open refers to nothing that is
    // ticked.
    QCOMPARE(screen->model().tickedCount(), 0);
    if (opened && screen->isConfirmVisible()) {
        QTest::mouseClick(screen->confirmPanel()->confirmButton(), Qt::LeftButton);
        QVERIFY2(!screen->isConfirmVisible(), "a panel of nothing stays up, and its button does nothing");
    }
    QVERIFY(fake.sizes().isEmpty());
    // No move was made and no action began, whether or not the panel ever opened.
    QCOMPARE(view.screenHost()->actionOf(ScanMode::largeFolders)->begunCount(), 0);
}

void TstModeActions2::escapeClosesEachConfirmation_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("onChip");
    const QStringList names = {QStringLiteral("已安装应用"), QStringLiteral("端口监测"), QStringLiteral("隐私体检")};
    // Three kinds times two places gives six rows, each named after its screen, for example "隐私体检,
    // chip".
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
    // Every move or terminate port increments this. Escape must leave it at 0 in every row.
    auto acted = std::make_shared<QAtomicInt>(0);
    // The kind index maps to the mode: 0 is 已安装应用, 1 is 端口监测, and anything else is 隐私体检.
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
            // This view takes its ports directly and does not use the ScreenContext.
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
    // Activated so that focus, and with it the Escape key events, land in this window.
    view.activateWindow();
    view.tapMode(mode);
    ScreenFrame* screen = nullptr;
    // Waits until the host has built this very mode and its screen shows a list, not the loading
    // view.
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
        // Asks to end the one listed process, pid 4100, which opens the processes panel.
        monitor->requestKill(monitor->result()->items.first());
        isUp = [monitor] { return monitor->isKillConfirmVisible(); };
    } else {
        auto* privacy = qobject_cast<PrivacyTabView*>(screen);
        // Ticks rows until one row takes a tick. A row that cannot be ticked is skipped, and the
        // loop stops at the first tick.
        for (int row = 0; row < privacy->model().rowCount() && privacy->model().tickedCount() == 0; ++row)
            privacy->model().toggle(row);
        privacy->requestClean();
        isUp = [privacy] { return privacy->isPanelVisible(); };
    }
    QVERIFY(isUp());
    // The topmost overlay over the window is the dimmed layer of the open confirmation. It must
    // exist for either way of giving focus.
    QWidget* overlay = OverlayEscape::topmost(view.window());
    QVERIFY(overlay);
    QWidget* target = nullptr;
    if (onChip) {
        // Focus goes to the home chip of the mode strip, which lies under the overlay. Escape must
        // still reach the panel from there.
        target = view.findChild<ModeStrip*>()->chip(ScanMode::home);
        target->setFocus(Qt::OtherFocusReason);
    } else {
        // A corner of the dimmed layer, away from the panel.
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(3, overlay->height() - 3));
        // When the click leaves no focus widget, the key events go to the overlay itself.
        target = QApplication::focusWidget() ? QApplication::focusWidget() : overlay;
    }
    QCoreApplication::processEvents();
    // On the shared panel, a click on its layer already closes it. That row ends here with nothing
    // acted on, and Escape is not tried.
    if (!onChip && kind == 0) {
        // The shared panel goes with a tap on its layer already.
        QVERIFY(!isUp());
        QCOMPARE(acted->loadAcquire(), 0);
        return;
    }
    QVERIFY(isUp());
    // Focus may have moved because of the click or the panel opening, so Escape goes to whatever
    // holds focus now.
    if (QApplication::focusWidget())
        target = QApplication::focusWidget();
    // The press closes the panel. The release comes only after it is gone, so a held key that
    // reaches the screen beneath would show up in the checks that follow.
    QTest::keyPress(target, Qt::Key_Escape);
    QVERIFY(SweepTest::waitFor([&] { return !isUp(); }));
    QTest::keyRelease(target, Qt::Key_Escape);
    QCOMPARE(acted->loadAcquire(), 0);
    // The same screen is still current and no report appeared: Escape neither changed the mode nor
    // started an action.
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
        // The move waits on hold before handing the paths to the fake, so the action stays running
        // until the tour's check releases it.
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
    // Counts only the changes during which a report view exists, that is, the reports actually
    // shown.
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
    // All three files are ticked and confirmed, so the move begins and blocks inside its port.
    screen->model().toggleAll();
    screen->requestMove();
    QTest::mouseClick(screen->confirmPanel()->confirmButton(), Qt::LeftButton);
    ModeAction* action = view.screenHost()->actionOf(ScanMode::largeFiles);
    QVERIFY(action->isRunning());

    // Each tour step switches the view's mode. This rebuilds the 大文件 screen while the move is
    // still held.
    VoiceTour tour([&view](ScanMode mode) { view.setMode(mode); });
    tour.setStepInterval(std::chrono::milliseconds(150));
    bool waitShown = false;
    // For the step that includes 大文件, the check waits 50 ms so the rebuilt screen can settle. It
    // looks for the loading view with the moving text and a disabled move button. hold opens
    // inside that same callback, so if the step never comes, the move stays held and waitShown
    // stays false.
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
    // The tour runs to its end and is not stopped when it reaches the running move.
    QVERIFY(SweepTest::waitFor([&] { return !tour.isRunning(); }));
    QVERIFY(waitShown);
    QVERIFY(!action->isRunning());
    QCOMPARE(action->begunCount(), 1);
    // One recorded move call, of size 3, matching the three ticked files.
    QCOMPARE(fake.sizes(), QList<int>{3});
    QVERIFY(view.report().has_value());
    QCOMPARE(view.report()->results.size(), 3);
    // Exactly one report was shown while the tour went through the other modes.
    QCOMPARE(reportsShown, 1);
    // Closed before the revisit, so that the report view does not cover the screen.
    view.closeReport();

    // Its outcome waits for the user on the screen of the mode.
    view.tapMode(ScanMode::largeFiles);
    QVERIFY(SweepTest::waitFor([&] {
        screen = qobject_cast<LargeFilesTabView*>(view.screenHost()->currentScreen());
        return screen && screen->result().has_value() && !screen->isLoading();
    }));
    // True when the bar already carries the outcome of the three moved files.
    const bool shownBefore = screen->bar().has_value() && screen->bar()->text.startsWith(QStringLiteral("已移入回收站 3 个文件"));
    // Passes when the outcome is on the screen, or when hasEnded with an empty string reports
    // false. Any other case fails with the message.
    QVERIFY2(shownBefore || !action->hasEnded(QString()), "the outcome is neither on the screen nor kept for it");
    QCOMPARE(reportsShown, 1);
    // No second report waits in the queue, so the outcome is not announced again.
    QVERIFY(view.queuedReports().isEmpty());
}

void TstModeActions2::leaveAndReturnMidAction_data()
{
    // The mode is stored as an int and cast back to ScanMode in the test.
    QTest::addColumn<int>("modeValue");
    QTest::newRow("隐私体检") << static_cast<int>(ScanMode::privacy);
    QTest::newRow("回收站 删除选中") << static_cast<int>(ScanMode::trash);
    QTest::newRow("大文件夹") << static_cast<int>(ScanMode::largeFolders);
}

// Away and back while the action of the screen is held: the wait, the
// request refused, one action; it ends while away: one report (where the
// screen makes one), its outcome on the next screen of the mode, once.
void TstModeActions2::leaveAndReturnMidAction()
{
    QFETCH(int, modeValue);
    const auto mode = static_cast<ScanMode>(modeValue);
    Gate hold;
    auto acted = std::make_shared<QAtomicInt>(0);
    // Most screens wait with the moving text; the 回收站 row replaces it with its deleting text.
    QString waitText = ScreenFrame::movingText();
    QString outcome;
    // 隐私体检 makes no report, so its rows expect no report to be shown.
    bool reports = true;
    if (mode == ScanMode::privacy) {
        reports = false;
        outcome = QStringLiteral("清理完成：移入回收站成功 1 个");
        ScreenHost::registerFactory(mode, [hold, acted](const ScreenContext& context) -> QWidget* {
            PrivacyPorts ports;
            ports.scan = [](const Platform::ScanStop&) { return SweepFixtures::privacy(); };
            ports.move = [hold, acted](const QStringList& paths) {
                hold.wait();
                acted->ref();
                // ok is the number of paths given, which is 1 for the single ticked row. That
                // gives the "成功 1 个" in the outcome.
                return PrivacyService::MoveResult{.ok = static_cast<int>(paths.size()), .fail = 0, .failures = {}};
            };
            return new PrivacyTabView(context, ports);
        });
    } else if (mode == ScanMode::trash) {
        // A real Trash of two entries; the real deletion, held.
        waitText = QStringLiteral("正在删除选中条目…");
        outcome = QStringLiteral("已永久删除 1 个条目");
        // Two entries, old0.txt at 4096 bytes and old1.txt at 8192 bytes. Each has a .trashinfo
        // record with a Path= under home, so the real deletion has real files to remove.
        for (int i = 0; i < 2; ++i) {
            const QString name = QStringLiteral("old%1.txt").arg(i);
            m_world->home.makeFile(QStringLiteral(".local/share/Trash/files/") + name, 4096 * (i + 1));
            m_world->home.makeFileWithContent(QStringLiteral(".local/share/Trash/info/") + name + QStringLiteral(".trashinfo"),
                                              QByteArray("[Trash Info]\nPath=") + QFile::encodeName(m_world->home.filePath(name))
                                                  + "\nDeletionDate=2024-01-01T10:00:00\n");
        }
        ScreenHost::registerFactory(mode, [hold, acted](const ScreenContext& context) -> QWidget* {
            auto ports = TrashTabView::enginePorts();
            // Keeps the engine's own deletion, then wraps it: wait on hold, count once, and delete
            // for real.
            auto remove = ports.deleteBatch;
            ports.deleteBatch = [remove, hold, acted](const QStringList& paths, const AsListed& listed) {
                hold.wait();
                acted->ref();
                return remove(paths, listed);
            };
            return new TrashTabView(context, ports);
        });
    } else {
        outcome = QStringLiteral("已移入回收站 1 个文件夹");
        FakeMove fake;
        ScreenHost::registerFactory(mode, [fake, hold, acted](const ScreenContext& context) -> QWidget* {
            auto ports = LargeFoldersTabView::enginePorts();
            ports.scan = [](int, const Platform::ScanStop&) {
                QList<LargeFolder> items;
                for (const QString& rel : {QStringLiteral(".cache/pip"), QStringLiteral("Projects/web/node_modules")})
                    items << LargeFolder{.path = QStringLiteral("/nowhere/") + rel, .display = QStringLiteral("~/") + rel,
                                         .name = rel.section(QLatin1Char('/'), -1), .size = 3 * 1024LL * 1024 * 1024,
                                         .category = QStringLiteral("cache"), .purpose = QStringLiteral("缓存"),
                                         .advice = QStringLiteral("safe"), .appHint = std::nullopt, .safe = true};
                return LargeFolderScanResult{.minMB = 200, .count = 2, .totalBytes = 6 * 1024LL * 1024 * 1024, .elapsedSec = 1.0,
                                             .scannedCount = 10, .items = items};
            };
            ports.protectedAmong = {};
            ports.isProtected = {};
            auto move = fake.fn();
            ports.move = [move, hold, acted](const QStringList& paths) {
                hold.wait();
                acted->ref();
                return move(paths);
            };
            return new LargeFoldersTabView(context, ports);
        });
    }
    // The screen of the mode on show, once it lists.
    const auto listed = [&](ContentView& view) -> ScreenFrame* {
        ScreenFrame* frame = nullptr;
        if (!SweepTest::waitFor([&] {
                frame = view.screenHost()->builtMode() == mode ? qobject_cast<ScreenFrame*>(view.screenHost()->currentScreen()) : nullptr;
                return frame && frame->isVisible() && frame->content() == ScreenFrame::Content::list;
            }))
            return nullptr;
        return frame;
    };
    // Picks the model by the screen's type. The last cast assumes 大文件夹, which is the only other
    // mode these rows use.
    const auto modelOf = [](ScreenFrame* frame) -> CheckListModel& {
        if (auto* p = qobject_cast<PrivacyTabView*>(frame))
            return p->model();
        if (auto* t = qobject_cast<TrashTabView*>(frame))
            return t->model();
        return qobject_cast<LargeFoldersTabView*>(frame)->model();
    };
    // Asks for the action; whether its confirmation is up.
    const auto request = [](ScreenFrame* frame) {
        if (auto* p = qobject_cast<PrivacyTabView*>(frame)) {
            p->requestClean();
            return p->isPanelVisible();
        }
        if (auto* t = qobject_cast<TrashTabView*>(frame))
            t->requestConfirm(TrashTabView::ConfirmKind::deleteSelected);
        else
            qobject_cast<LargeFoldersTabView*>(frame)->requestMove();
        return frame->isConfirmVisible();
    };
    const auto leave = [](ContentView& view) {
        // A QPointer turns null when the old screen is destroyed. Waiting for that ensures a
        // return builds a new screen instead of reusing the old one.
        QPointer<QWidget> old = view.screenHost()->currentScreen();
        view.tapMode(ScanMode::home);
        return SweepTest::waitFor([&] { return old.isNull() && view.screenHost()->builtMode() == ScanMode::home; });
    };

    ContentView view;
    view.resize(1080, 760);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    int reportsShown = 0;
    connect(&view, &ContentView::reportChanged, this, [&] {
        if (view.reportView())
            ++reportsShown;
    });
    view.tapMode(mode);
    ScreenFrame* screen = listed(view);
    QVERIFY(screen);
    CheckListModel& model = modelOf(screen);
    // Ticks the first row that takes a tick, and expects exactly one row ticked.
    for (int row = 0; row < model.rowCount() && model.tickedCount() == 0; ++row)
        model.toggle(row);
    QCOMPARE(model.tickedCount(), 1);
    QVERIFY(request(screen));
    // 隐私体检 confirms through its own call, while the shared confirmation is confirmed by clicking
    // its button.
    if (auto* p = qobject_cast<PrivacyTabView*>(screen))
        p->confirmClean();
    else
        QTest::mouseClick(screen->confirmPanel()->confirmButton(), Qt::LeftButton);
    ModeAction* action = view.screenHost()->actionOf(mode);
    // Running, because every port above blocks on hold before it acts.
    QVERIFY(action->isRunning());

    // Back while it is held: its wait, nothing to tick, no second action.
    QVERIFY(leave(view));
    view.tapMode(mode);
    QVERIFY(SweepTest::waitFor([&] {
        screen = view.screenHost()->builtMode() == mode ? qobject_cast<ScreenFrame*>(view.screenHost()->currentScreen()) : nullptr;
        return screen && screen->isVisible();
    }));
    // The rebuilt screen shows the wait, with that screen's wait text, instead of a list to tick.
    QCOMPARE(screen->content(), ScreenFrame::Content::loading);
    QCOMPARE(screen->loadingView()->text(), waitText);
    // Each action button this screen has must be disabled. A name the screen lacks is simply not
    // found.
    for (QPushButton* button : screen->findChildren<QPushButton*>()) {
        const QString name = button->objectName();
        if (name == QLatin1String("moveButton") || name == QLatin1String("deleteButton") || name == QLatin1String("emptyAllButton")
            || name == QLatin1String("safeButton"))
            QVERIFY2(!button->isEnabled(), qPrintable(name));
    }
    // A new request opens no confirmation, and the action count stays at 1.
    QVERIFY(!request(screen));
    QCOMPARE(action->begunCount(), 1);

    // It ends while the user is away.
    QVERIFY(leave(view));
    // Released while home is on show, so the action ends away from its screen.
    hold.open(4);
    QVERIFY(SweepTest::waitFor([&] { return !action->isRunning(); }));
    // Exactly one call reached the port.
    QCOMPARE(acted->loadAcquire(), 1);
    if (reports) {
        QVERIFY(SweepTest::waitFor([&] { return view.report().has_value(); }));
        QCOMPARE(view.report()->results.size(), 1);
        view.closeReport();
    }
    // Leaves time for a late, duplicate report to appear before the count is checked.
    QTest::qWait(50);
    QCOMPARE(reportsShown, reports ? 1 : 0);
    view.tapMode(mode);
    // The next visit lists again and carries the outcome in its bar, which must be visible.
    screen = listed(view);
    QVERIFY(screen);
    QVERIFY(screen->bar().has_value());
    QVERIFY2(screen->bar()->text.startsWith(outcome), qPrintable(screen->bar()->text));
    QVERIFY(screen->resultBar()->isVisible());
    // Once: the next visit does not show it again.
    QVERIFY(leave(view));
    view.tapMode(mode);
    screen = listed(view);
    QVERIFY(screen);
    QVERIFY(!screen->bar().has_value() || !screen->bar()->text.startsWith(outcome));
    QCOMPARE(action->begunCount(), 1);
    QCOMPARE(reportsShown, reports ? 1 : 0);
}

// Creates the application that the widgets need, and runs every slot of the class in order.
QTEST_MAIN(TstModeActions2)
#include "tst_mode_actions2.moc"
