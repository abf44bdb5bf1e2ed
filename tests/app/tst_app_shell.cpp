// The main view and its parts, offscreen: mode strip, screen host, disk
// readings, home screen, disk card and the cleanup report layer.

#include "app/ContentView.h"
#include "app/DiskStatusCard.h"
#include "app/GuiDesktopServices.h"
#include "app/HomeEntries.h"
#include "app/HomeTabView.h"
#include "app/ModeStrip.h"
#include "app/OverlayLayer.h"
#include "app/ReportView.h"
#include "app/ScreenHost.h"
#include "app/SweepbarrowApp.h"
#include "app/components/LoadingView.h"
#include "app/components/ResultBar.h"
#include "app/components/Theme.h"
#include "platform/DesktopServices.h"
#include "platform/DiskCapacity.h"
#include "platform/MoveInFlight.h"
#include "platform/ScanStop.h"
#include "platform/UserDefaults.h"
#include "screens/kit/ScreenJobs.h"
#include "support/FixtureHome.h"
#include "support/RecordingDesktopServices.h"
#include "support/Settle.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include "app/components/ThemeFocusRing.h"
#include <QTest>
#include <QThread>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThreadPool>
#include <QJsonValue>
#include <QToolButton>
#include <atomic>

using namespace Sweep;

namespace {

const qint64 kGiB = 1024LL * 1024 * 1024;

// The fake volume: what the capacity request answers, and how often it was
// asked.
std::atomic<qint64> g_free{100 * kGiB};
std::atomic<int> g_reads{0};

void installFakeCapacity()
{
    Platform::setCapacitySourcesForTesting(
        [](const QString&) {
            ++g_reads;
            return Platform::VolumeCapacity{400 * kGiB, g_free.load()};
        },
        {});
}

CleanupReport reportWith(const QString& path, bool ok = true)
{
    return CleanupReport(ReportActionType::moveToTrash, ok ? 2048 : 0,
                         {ReportItem(path, ok ? 2048 : 0, ok, ok ? std::nullopt : std::optional<QString>())}, {},
                         DiskInfo::empty, DiskInfo::empty);
}

QStringList cardTitles(const HomeTabView& home)
{
    QStringList titles;
    for (HomeEntryCard* card : home.cards())
        titles << card->titleText();
    return titles;
}

// A marker screen for a mode, remembering the context it was given.
struct FakeScreens {
    QList<ScreenContext> contexts;
    void install(ScanMode mode)
    {
        ScreenHost::registerFactory(mode, [this, mode](const ScreenContext& context) -> QWidget* {
            contexts.append(context);
            auto* w = new QLabel(rawValue(mode));
            w->setObjectName(QStringLiteral("fake-%1").arg(rawValue(mode)));
            return w;
        });
    }
};

} // namespace

class TstAppShell : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startsOnHomeAndReadsOnShow();
    void stripTapOnSelectedChipKeepsScreenAndRereads();
    void stripTapOnOtherChipRebuildsOnce();
    void changesWithinOneTurnRebuildOnce();
    void homeCardNavigatesWithoutReading();
    void lastReadingStands();
    void screenContextSnapshot();
    void reportFromLeftScreenReachesMainView();
    void reportFromWorkerThread();
    void eachReportGetsFreshView();
    void reportBackdropKeepsReportAndCloseClears();
    void overlaysKeepRankOrder();
    void appearActionsRunInOrder();

    void reportViewDownload();
    void reportViewFailedSave();
    void reportViewShowsPlainText();

    void homeCardsAndMoves();
    void homeScrollsWhenShort();

    void diskCardStates();

    void stripScrollsSideways();

    void mainWindowSize();
    void stripShowsEveryModeAtTheLeastSize();
    void desktopServicesCopy();
    void quitStopsScansAndWaitsForMoves();

private:
    std::unique_ptr<FixtureHome> m_home;
    Platform::RecordingDesktopServices m_desktop;
    FakeScreens m_fakes;
};

void TstAppShell::initTestCase()
{
    Theme::apply(*qApp);
    installFakeCapacity();
    Platform::DesktopServices::setInstance(&m_desktop);
}

void TstAppShell::init()
{
    m_home = std::make_unique<FixtureHome>();
    QVERIFY(m_home->isValid());
    m_desktop.calls.clear();
    m_fakes.contexts.clear();
    g_free = 100 * kGiB;
}

void TstAppShell::cleanup()
{
    for (ScanMode mode : allCases<ScanMode>()) {
        if (mode != ScanMode::home)
            ScreenHost::registerFactory(mode, {});
    }
    // Let pending readings and deletions land before the folder goes.
    QApplication::processEvents();
    QThreadPool::globalInstance()->waitForDone();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_home.reset();
}

void TstAppShell::startsOnHomeAndReadsOnShow()
{
    ContentView view;
    QCOMPARE(view.mode(), ScanMode::home);
    QVERIFY(!view.diskInfo());
    QVERIFY(!view.report());
    QVERIFY(qobject_cast<HomeTabView*>(view.screenHost()->currentScreen()));
    QVERIFY(!qobject_cast<HomeTabView*>(view.screenHost()->currentScreen())->diskInfo());
    QVERIFY(view.diskCard()->spinner()->isVisibleTo(view.diskCard()));
    QCOMPARE(view.diskReadsStarted(), 0);

    view.resize(1000, 720);
    view.show();
    QCOMPARE(view.diskReadsStarted(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(view.diskInfo(), SweepTest::patience);
    QCOMPARE(*view.diskInfo(), DiskInfo(400 * kGiB, 300 * kGiB, 100 * kGiB));
    QVERIFY(!view.diskCard()->spinner()->isVisibleTo(view.diskCard()));
    QCOMPARE(view.diskCard()->capacityText(), QStringLiteral("可用 100.0 GB / 已用 300.0 GB / 总容量 400.0 GB"));
    QVERIFY(view.modeStrip()->chip(ScanMode::home)->isSelected());
}

void TstAppShell::stripTapOnSelectedChipKeepsScreenAndRereads()
{
    ContentView view;
    view.resize(1000, 720);
    view.show();
    QTRY_VERIFY_WITH_TIMEOUT(view.diskInfo(), SweepTest::patience);
    auto* home = qobject_cast<HomeTabView*>(view.screenHost()->currentScreen());
    QVERIFY(home);
    // Give the screen some state of its own: it must survive the tap.
    home->moveDown(0);
    const QList<ScanMode> order = home->entries();
    const int builds = view.screenHost()->buildCount();
    const int reads = view.diskReadsStarted();

    g_free = 150 * kGiB;
    QTest::mouseClick(view.modeStrip()->chip(ScanMode::home), Qt::LeftButton);
    QCOMPARE(view.diskReadsStarted(), reads + 1);
    QTRY_COMPARE_WITH_TIMEOUT(view.diskInfo()->free, 150 * kGiB, SweepTest::patience);
    // Whatever the tap posted has been handled.
    QApplication::sendPostedEvents();
    QApplication::processEvents();
    QCOMPARE(view.screenHost()->currentScreen(), home);
    QCOMPARE(view.screenHost()->buildCount(), builds);
    QCOMPARE(home->entries(), order);
    QCOMPARE(view.mode(), ScanMode::home);
    QVERIFY(view.modeStrip()->chip(ScanMode::home)->isSelected());
}

void TstAppShell::stripTapOnOtherChipRebuildsOnce()
{
    m_fakes.install(ScanMode::trash);
    ContentView view;
    view.resize(1000, 720);
    view.show();
    QTRY_VERIFY_WITH_TIMEOUT(view.diskInfo(), SweepTest::patience);
    QPointer<QWidget> home = view.screenHost()->currentScreen();
    const int reads = view.diskReadsStarted();
    QSignalSpy built(view.screenHost(), &ScreenHost::screenBuilt);

    QTest::mouseClick(view.modeStrip()->chip(ScanMode::trash), Qt::LeftButton);
    QCOMPARE(view.mode(), ScanMode::trash);
    QCOMPARE(view.diskReadsStarted(), reads + 1);
    QVERIFY(view.modeStrip()->chip(ScanMode::trash)->isSelected());
    QVERIFY(!view.modeStrip()->chip(ScanMode::home)->isSelected());
    // The rebuild waits for the next turn of the event loop.
    QCOMPARE(view.screenHost()->currentScreen(), home.data());
    QTRY_COMPARE_WITH_TIMEOUT(built.count(), 1, SweepTest::patience);
    QCOMPARE(view.screenHost()->currentScreen()->objectName(), QStringLiteral("fake-回收站"));
    QTRY_VERIFY_WITH_TIMEOUT(home.isNull(), SweepTest::patience);   // deleted later, not kept

    // A mode without a screen shows an empty area.
    QTest::mouseClick(view.modeStrip()->chip(ScanMode::privacy), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(built.count(), 2, SweepTest::patience);
    QCOMPARE(view.screenHost()->currentScreen()->objectName(), QStringLiteral("emptyScreen"));

    // Coming back builds the screen afresh.
    QTest::mouseClick(view.modeStrip()->chip(ScanMode::trash), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(built.count(), 3, SweepTest::patience);
    QCOMPARE(m_fakes.contexts.size(), 2);
}

void TstAppShell::changesWithinOneTurnRebuildOnce()
{
    m_fakes.install(ScanMode::trash);
    m_fakes.install(ScanMode::downloads);
    ContentView view;
    QWidget* home = view.screenHost()->currentScreen();
    QSignalSpy built(view.screenHost(), &ScreenHost::screenBuilt);

    // There and back within one turn: the screen stays.
    view.setMode(ScanMode::trash);
    view.setMode(ScanMode::home);
    QApplication::processEvents();
    QCOMPARE(built.count(), 0);
    QCOMPARE(view.screenHost()->currentScreen(), home);

    // Three changes in one turn: one rebuild, for the last.
    view.setMode(ScanMode::trash);
    view.setMode(ScanMode::largeFiles);
    view.setMode(ScanMode::downloads);
    QApplication::processEvents();
    QCOMPARE(built.count(), 1);
    QCOMPARE(view.screenHost()->builtMode(), ScanMode::downloads);
    QCOMPARE(m_fakes.contexts.size(), 1);
    QCOMPARE(view.modeStrip()->currentMode(), ScanMode::downloads);
}

void TstAppShell::homeCardNavigatesWithoutReading()
{
    ContentView view;
    view.resize(1000, 720);
    view.show();
    QTRY_VERIFY_WITH_TIMEOUT(view.diskInfo(), SweepTest::patience);
    const int reads = view.diskReadsStarted();
    auto* home = qobject_cast<HomeTabView*>(view.screenHost()->currentScreen());
    QVERIFY(home);
    QCOMPARE(home->diskInfo(), std::nullopt);   // built before the first reading
    HomeEntryCard* card = home->cards().at(2);
    QCOMPARE(card->mode(), ScanMode::downloads);
    QTest::mouseClick(card->openButton(), Qt::LeftButton);
    QCOMPARE(view.mode(), ScanMode::downloads);
    QTRY_COMPARE_WITH_TIMEOUT(view.screenHost()->builtMode(), ScanMode::downloads, SweepTest::patience);
    QCOMPARE(view.diskReadsStarted(), reads);
    // Opening a card does not touch the stored order.
    QVERIFY(Platform::UserDefaults::value(QStringLiteral("homeEntriesOrder")).isUndefined());

    // A home screen built after a reading gets it.
    view.setMode(ScanMode::home);
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<HomeTabView*>(view.screenHost()->currentScreen()), SweepTest::patience);
    QCOMPARE(qobject_cast<HomeTabView*>(view.screenHost()->currentScreen())->diskInfo(), view.diskInfo());

    // From the keyboard: the focus on a card's "进入" shows the theme's
    // ring, and Return presses it.
    home = qobject_cast<HomeTabView*>(view.screenHost()->currentScreen());
    QPushButton* open = home->cards().at(2)->openButton();
    QVERIFY(FocusRing::of(open));
    QVERIFY(FocusRing::of(home->cards().at(2)->upButton()));
    QApplication::setActiveWindow(view.window());
    open->setFocus(Qt::TabFocusReason);
    QVERIFY(open->hasFocus());
    QVERIFY(FocusRing::of(open)->isVisible());
    {
        const QString dir = qEnvironmentVariable("SWEEP_BUILD_DIR", QDir::currentPath()) + QStringLiteral("/snapshots/app");
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(home->cards().at(2)->grab().save(dir + QStringLiteral("/home-card-focus.png")));
    }
    QTest::keyClick(open, Qt::Key_Return);
    QCOMPARE(view.mode(), ScanMode::downloads);
}

void TstAppShell::lastReadingStands()
{
    ContentView view;
    g_free = 10 * kGiB;
    view.reloadDisk();
    QTRY_VERIFY_WITH_TIMEOUT(view.diskInfo(), SweepTest::patience);
    QThreadPool::globalInstance()->waitForDone();
    g_free = 20 * kGiB;
    view.reloadDisk();
    g_free = 30 * kGiB;
    QThreadPool::globalInstance()->waitForDone();
    g_free = 40 * kGiB;
    view.reloadDisk();
    QThreadPool::globalInstance()->waitForDone();
    QTRY_COMPARE_WITH_TIMEOUT(view.diskInfo()->free, 40 * kGiB, SweepTest::patience);

    // A reading with nothing to read stores DiskInfo::empty.
    Platform::setCapacitySourcesForTesting([](const QString&) { return Platform::VolumeCapacity{}; },
                                           [](const QString&) { return Platform::VolumeCapacity{}; });
    view.reloadDisk();
    QTRY_COMPARE_WITH_TIMEOUT(*view.diskInfo(), DiskInfo::empty, SweepTest::patience);
    QCOMPARE(view.diskCard()->capacityText(), QStringLiteral("可用 0 B / 已用 0 B / 总容量 0 B"));
    installFakeCapacity();
}

void TstAppShell::screenContextSnapshot()
{
    m_fakes.install(ScanMode::trash);
    ContentView view;   // not shown: no reading yet
    view.setMode(ScanMode::trash);
    QTRY_COMPARE_WITH_TIMEOUT(m_fakes.contexts.size(), 1, SweepTest::patience);
    const ScreenContext context = m_fakes.contexts.first();
    QVERIFY(!context.diskInfo);
    QCOMPARE(context.diskSnapshot(), DiskInfo::empty);

    g_free = 123 * kGiB;
    view.reloadDisk();
    QTRY_VERIFY_WITH_TIMEOUT(view.diskInfo(), SweepTest::patience);
    // The snapshot is read when it is asked for.
    QCOMPARE(context.diskSnapshot(), DiskInfo(400 * kGiB, 277 * kGiB, 123 * kGiB));
}

void TstAppShell::reportFromLeftScreenReachesMainView()
{
    m_fakes.install(ScanMode::largeFiles);
    ContentView view;
    view.resize(1000, 720);
    view.show();
    view.setMode(ScanMode::largeFiles);
    QTRY_COMPARE_WITH_TIMEOUT(m_fakes.contexts.size(), 1, SweepTest::patience);
    QPointer<QWidget> screen = view.screenHost()->currentScreen();
    const ScreenContext context = m_fakes.contexts.first();

    view.setMode(ScanMode::home);
    QTRY_VERIFY_WITH_TIMEOUT(screen.isNull(), SweepTest::patience);
    const int reads = view.diskReadsStarted();
    const CleanupReport report = reportWith(QStringLiteral("/h/late.bin"));
    context.onReport(report);
    QVERIFY(view.report());
    QCOMPARE(view.report()->id, report.id);
    QVERIFY(view.reportView());
    QCOMPARE(view.reportView()->report().id, report.id);
    QCOMPARE(view.diskReadsStarted(), reads + 1);
    QCOMPARE(view.mode(), ScanMode::home);

    // Once the main view is gone, the callbacks do nothing.
    ScreenContext orphan;
    {
        ContentView gone;
        gone.setMode(ScanMode::largeFiles);
        QTRY_COMPARE_WITH_TIMEOUT(m_fakes.contexts.size(), 2, SweepTest::patience);
        orphan = m_fakes.contexts.last();
    }
    orphan.onReport(report);
    QCOMPARE(orphan.diskSnapshot(), DiskInfo::empty);
    orphan.onNavigate(ScanMode::trash);
}

void TstAppShell::reportFromWorkerThread()
{
    m_fakes.install(ScanMode::duplicates);
    ContentView view;
    view.setMode(ScanMode::duplicates);
    QTRY_COMPARE_WITH_TIMEOUT(m_fakes.contexts.size(), 1, SweepTest::patience);
    const ScreenContext context = m_fakes.contexts.first();
    const CleanupReport report = reportWith(QStringLiteral("/h/worker.bin"));
    QThread* worker = QThread::create([context, report] { context.onReport(report); });
    worker->start();
    QVERIFY(worker->wait(5000));
    delete worker;
    QVERIFY(!view.report());   // delivered on the main thread, later
    QTRY_VERIFY_WITH_TIMEOUT(view.report(), SweepTest::patience);
    QCOMPARE(view.report()->id, report.id);
}

void TstAppShell::eachReportGetsFreshView()
{
    m_home->makeDir(QStringLiteral("Downloads"));
    ContentView view;
    view.resize(1000, 720);
    view.show();
    const int reads = view.diskReadsStarted();
    view.showReport(reportWith(QStringLiteral("/h/one")));
    QPointer<ReportView> first = view.reportView();
    QVERIFY(first);
    first->downloadMarkdown();
    QTRY_VERIFY_WITH_TIMEOUT(first->message(), SweepTest::patience);
    QVERIFY(first->messageBar());

    const CleanupReport second = reportWith(QStringLiteral("/h/two"));
    view.showReport(second);
    // The second waits in line: the first is not replaced unseen.
    QCOMPARE(view.reportView(), first.data());
    QCOMPARE(view.queuedReports().size(), 1);
    first->closeButton()->click();
    ReportView* next = view.reportView();
    QVERIFY(next);
    QVERIFY(next != first);
    QVERIFY(view.queuedReports().isEmpty());
    QCOMPARE(next->report().id, second.id);
    QVERIFY(!next->message());
    QVERIFY(!next->messageBar());
    QCOMPARE(view.diskReadsStarted(), reads + 2);   // one reading per report
    QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), SweepTest::patience);
    QCOMPARE(view.findChildren<ReportView*>().size(), 1);
}

void TstAppShell::reportBackdropKeepsReportAndCloseClears()
{
    ContentView view;
    view.resize(1000, 720);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy changed(&view, &ContentView::reportChanged);
    view.showReport(reportWith(QStringLiteral("/h/x"), false));
    OverlayLayer* layer = view.reportLayer();
    QVERIFY(layer);
    QCOMPARE(layer->geometry(), view.rect());
    QCOMPARE(layer->opacity(), 0.40);
    QCOMPARE(layer->content()->size(), QSize(560, 560));
    QCOMPARE(layer->content()->geometry().center(), view.rect().center());

    // The backdrop swallows clicks: nothing under it reacts, the report stays.
    QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(view.report());
    QCOMPARE(view.childAt(QPoint(30, 300)), layer);

    QTest::mouseClick(view.reportView()->headerCloseButton(), Qt::LeftButton);
    QVERIFY(!view.report());
    QTRY_VERIFY_WITH_TIMEOUT(!view.reportLayer(), SweepTest::patience);

    view.showReport(reportWith(QStringLiteral("/h/y")));
    QTest::mouseClick(view.reportView()->closeButton(), Qt::LeftButton);
    QVERIFY(!view.report());
    QCOMPARE(changed.count(), 4);
}

void TstAppShell::overlaysKeepRankOrder()
{
    ContentView view;
    view.resize(1000, 720);
    view.show();
    int taps = 0;
    auto* offer = new OverlayLayer(&view, new QLabel(QStringLiteral("offer")), 0.35, [&taps] { ++taps; });
    view.addOverlay(offer, ContentView::updateLayerRank);
    offer->show();
    // A report that arrives later still lies under the higher layer.
    view.showReport(reportWith(QStringLiteral("/h/z")));
    QCOMPARE(view.childAt(QPoint(5, 5)), offer);
    QTest::mouseClick(offer, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(taps, 1);
    // Clicks on the content are not backdrop taps.
    QTest::mouseClick(offer, Qt::LeftButton, {}, offer->content()->geometry().center());
    QCOMPARE(taps, 1);
    delete offer;
    QCOMPARE(view.childAt(QPoint(5, 5)), view.reportLayer());
}

void TstAppShell::appearActionsRunInOrder()
{
    ContentView view;
    QStringList log;
    view.addAppearAction([&] { log << QStringLiteral("first:%1").arg(view.diskReadsStarted()); });
    view.addAppearAction([&] { log << QStringLiteral("second"); });
    view.show();
    QCOMPARE(log, QStringList({QStringLiteral("first:1"), QStringLiteral("second")}));
    view.hide();
    view.show();
    QCOMPARE(log.size(), 4);
    QCOMPARE(view.diskReadsStarted(), 2);
}

void TstAppShell::reportViewDownload()
{
    const QString downloads = m_home->makeDir(QStringLiteral("Downloads"));
    int closed = 0;
    ReportView view(reportWith(QStringLiteral("/h/a_b*c.bin")), [&closed] { ++closed; });
    view.show();
    QVERIFY(!view.message());
    QVERIFY(!view.downloadButton()->isDefault() && !view.downloadButton()->autoDefault());
    QTest::mouseClick(view.downloadButton(), Qt::LeftButton);
    // Written on a worker: the GUI thread goes on meanwhile.
    QVERIFY(view.saving());
    QVERIFY(!view.message());
    QTRY_VERIFY_WITH_TIMEOUT(view.message(), SweepTest::patience);
    QVERIFY(!view.saving());
    QVERIFY(view.lastSavedPath());
    const QString saved = *view.lastSavedPath();
    QCOMPARE(QFileInfo(saved).absolutePath(), downloads);
    QVERIFY(QFileInfo::exists(saved));
    QCOMPARE(view.message()->text, QStringLiteral("✓ 已保存：") + saved);
    QVERIFY(view.messageBar());
    QCOMPARE(view.messageBar()->kind(), BarKind::ok);
    QCOMPARE(view.messageBar()->text(), view.message()->text);
    QCOMPARE(m_desktop.calls.size(), 1);
    QCOMPARE(m_desktop.calls.first().kind, QStringLiteral("reveal"));
    QCOMPARE(m_desktop.calls.first().value, saved);
    QCOMPARE(closed, 0);
    QTest::mouseClick(view.closeButton(), Qt::LeftButton);
    QTest::mouseClick(view.headerCloseButton(), Qt::LeftButton);
    QCOMPARE(closed, 2);
    // Closing does not save.
    QCOMPARE(QDir(downloads).entryList(QDir::Files).size(), 1);
}

void TstAppShell::reportViewFailedSave()
{
    // No Downloads folder: the save fails and says so as a failure.
    ReportView view(reportWith(QStringLiteral("/h/x")), [] {});
    view.show();
    view.downloadMarkdown();
    QTRY_VERIFY_WITH_TIMEOUT(view.message(), SweepTest::patience);
    QCOMPARE(view.message()->text, QStringLiteral("报告生成失败"));
    QVERIFY(view.message()->failed);
    QCOMPARE(view.messageBar()->kind(), BarKind::err);
    QVERIFY(m_desktop.calls.isEmpty());
    QVERIFY(!QFileInfo::exists(m_home->filePath(QStringLiteral("Downloads"))));

    // Pressing again after the folder appeared succeeds, in the same bar.
    m_home->makeDir(QStringLiteral("Downloads"));
    ResultBar* bar = view.messageBar();
    view.downloadMarkdown();
    QTRY_VERIFY_WITH_TIMEOUT(!view.saving(), SweepTest::patience);
    QCOMPARE(view.messageBar(), bar);
    QCOMPARE(bar->kind(), BarKind::ok);
    QVERIFY(bar->text().startsWith(QStringLiteral("✓ 已保存：")));
}

void TstAppShell::reportViewShowsPlainText()
{
    const QString path = QStringLiteral("/h/<b>bold</b>&amp;.txt");
    QList<ReportItem> results = {ReportItem(path, 0, false, QStringLiteral("<i>原因</i>")),
                                 ReportItem(QStringLiteral("/h/ok"), 1024, true, std::nullopt)};
    const CleanupReport report(ReportActionType::installedApps, 1024, results, {}, DiskInfo::empty, DiskInfo::empty);
    ReportView view(report, [] {});
    view.show();
    for (QLabel* label : view.findChildren<QLabel*>())
        QCOMPARE(label->textFormat(), Qt::PlainText);
    QStringList values;
    for (QLabel* label : view.findChildren<QLabel*>(QStringLiteral("summaryValue")))
        values << label->text();
    QCOMPARE(values, QStringList({QStringLiteral("已安装应用移入回收站"), report.timestamp, QStringLiteral("1 个"), QStringLiteral("1 个"), QStringLiteral("可用 0 B / 已用 0 B"),
                                  QStringLiteral("可用 0 B / 已用 0 B")}));
    QCOMPARE(view.findChild<QLabel*>(QStringLiteral("listTitle"))->text(), QStringLiteral("处理文件明细（2）"));
    QCOMPARE(view.findChild<QLabel*>(QStringLiteral("freedValue"))->text(), QStringLiteral("1.00 KB"));
    QAbstractItemModel* model = view.detailList()->model();
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->index(0, 0).data().toString(), path + QStringLiteral("  —  <i>原因</i>"));
    QVERIFY(view.detailList()->maximumHeight() <= ReportView::listMaxHeight);
    // The empty action icon takes no width: the title follows the padding
    // and the row's spacing only.
    QCOMPARE(view.findChild<QLabel*>(QStringLiteral("actionIcon"))->width(), 0);
    QCOMPARE(view.findChild<QLabel*>(QStringLiteral("reportTitle"))->x(), 24 + 8);
}

void TstAppShell::homeCardsAndMoves()
{
    QList<ScanMode> opened;
    auto home = std::make_unique<HomeTabView>(std::nullopt, [&opened](ScanMode m) { opened << m; });
    home->resize(800, 700);
    home->show();
    // The settings are read on a worker (nothing is stored here: the
    // default order stands).
    QTRY_VERIFY(HomeEntries::orderKnown());
    QCOMPARE(cardTitles(*home), QStringList({QStringLiteral("大文件"), QStringLiteral("安装包"), QStringLiteral("下载"), QStringLiteral("深度清理"), QStringLiteral("回收站")}));
    const QList<HomeEntryCard*> cards = home->cards();
    QVERIFY(!cards.first()->upButton()->isEnabled());
    QVERIFY(cards.first()->downButton()->isEnabled());
    QVERIFY(!cards.last()->downButton()->isEnabled());
    QCOMPARE(cards.at(1)->descriptionText(), QStringLiteral("清理安装包与镜像文件"));

    QTest::mouseClick(cards.at(1)->upButton(), Qt::LeftButton);
    QCOMPARE(cardTitles(*home), QStringList({QStringLiteral("安装包"), QStringLiteral("大文件"), QStringLiteral("下载"), QStringLiteral("深度清理"), QStringLiteral("回收站")}));
    QCOMPARE(Platform::UserDefaults::stringList(QStringLiteral("homeEntriesOrder")),
             std::optional<QStringList>(QStringList({QStringLiteral("安装包"), QStringLiteral("大文件"), QStringLiteral("下载"), QStringLiteral("深度清理"), QStringLiteral("回收站")})));
    QVERIFY(!home->cards().first()->upButton()->isEnabled());
    QVERIFY(home->cards().at(1)->upButton()->isEnabled());
    // Disabled arrows do nothing.
    QTest::mouseClick(home->cards().last()->downButton(), Qt::LeftButton);
    QCOMPARE(cardTitles(*home), QStringList({QStringLiteral("安装包"), QStringLiteral("大文件"), QStringLiteral("下载"), QStringLiteral("深度清理"), QStringLiteral("回收站")}));

    // "进入" is padded 12 beside and 5 above and below its word, frame
    // included.
    QPushButton* open = home->cards().at(0)->openButton();
    const QFontMetrics fm(open->font());
    QCOMPARE(open->width(), fm.horizontalAdvance(QStringLiteral("进入")) + 2 * 12);
    QCOMPARE(open->height(), fm.size(Qt::TextShowMnemonic, open->text()).height() + 2 * 5);

    // "进入" opens the card's mode as it now stands.
    QTest::mouseClick(open, Qt::LeftButton);
    QCOMPARE(opened, QList<ScanMode>({ScanMode::installers}));

    // The next home screen starts with the one-click card.
    HomeTabView again(std::nullopt, {});
    QCOMPARE(cardTitles(again), QStringList({QStringLiteral("一键扫描"), QStringLiteral("安装包"), QStringLiteral("大文件"), QStringLiteral("下载"), QStringLiteral("深度清理"), QStringLiteral("回收站")}));
    QCOMPARE(again.cards().at(0)->descriptionText(), QStringLiteral("一次扫描：缓存 / 后台程序 / 开机自启动"));

    // A stored value that is not a list of texts gives the defaults.
    Platform::UserDefaults::setValue(QStringLiteral("homeEntriesOrder"), QJsonValue(42));
    HomeTabView broken(std::nullopt, {});
    QCOMPARE(cardTitles(broken), QStringList({QStringLiteral("大文件"), QStringLiteral("安装包"), QStringLiteral("下载"), QStringLiteral("深度清理"), QStringLiteral("回收站")}));
}

void TstAppShell::homeScrollsWhenShort()
{
    HomeTabView home(std::nullopt, {});
    home.resize(860, 200);
    home.show();
    QVERIFY(QTest::qWaitForWindowExposed(&home));
    QTRY_VERIFY_WITH_TIMEOUT(home.verticalScrollBar()->maximum() > 0, SweepTest::patience);
    home.resize(860, 900);
    QTRY_COMPARE_WITH_TIMEOUT(home.verticalScrollBar()->maximum(), 0, SweepTest::patience);
}

void TstAppShell::diskCardStates()
{
    DiskStatusCard card(std::nullopt);
    card.resize(600, card.sizeHint().height());
    card.show();
    QVERIFY(card.spinner()->isVisible());
    QVERIFY(!card.gauge()->isVisible());
    QCOMPARE(card.capacityText(), QString());

    card.setInfo(DiskInfo::empty);
    QVERIFY(!card.spinner()->isVisible());
    QVERIFY(card.gauge()->isVisible());
    QCOMPARE(card.capacityText(), QStringLiteral("可用 0 B / 已用 0 B / 总容量 0 B"));
    QCOMPARE(card.gauge()->fillWidth(), 8.0);

    card.setInfo(DiskInfo(1000, 500, 500));
    card.gauge()->setFixedWidth(300);
    QApplication::processEvents();
    QCOMPARE(card.gauge()->width(), 300);
    QCOMPARE(card.gauge()->fillWidth(), 150.0);
    card.setInfo(DiskInfo(1000, 1200, 0));
    QCOMPARE(card.gauge()->fillWidth(), 300.0);
}

void TstAppShell::stripScrollsSideways()
{
    ModeStrip strip(ScanMode::home);
    QSignalSpy taps(&strip, &ModeStrip::chipTapped);
    strip.resize(320, strip.sizeHint().height());
    strip.show();
    QVERIFY(QTest::qWaitForWindowExposed(&strip));
    QScrollBar* bar = strip.scrollArea()->horizontalScrollBar();
    QTRY_VERIFY_WITH_TIMEOUT(bar->maximum() > 0, SweepTest::patience);
    // One row: every chip on the same line.
    const int y = strip.chip(ScanMode::home)->y();
    for (ScanMode mode : allCases<ScanMode>())
        QCOMPARE(strip.chip(mode)->y(), y);
    // The row is padded 4 on every side of the chips' boxes (a chip's last
    // pixel row is its shadow); the row overflows, so the back arrow
    // stands before it.
    ModeChip* first = strip.chip(ScanMode::home);
    QVERIFY(strip.backArrow()->isVisible());
    QCOMPARE(first->mapTo(&strip, QPoint(0, 0)), QPoint(4 + strip.backArrow()->width(), 4));
    QCOMPARE(strip.height(), 4 + (first->height() - 1) + 4);

    // A vertical wheel turn scrolls the row sideways.
    QWidget* viewport = strip.scrollArea()->viewport();
    QWheelEvent wheel(QPointF(50, 10), viewport->mapToGlobal(QPointF(50, 10)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    QVERIFY(bar->value() > 0);

    // Dragging across a chip scrolls and is not a tap.
    bar->setValue(0);
    ModeChip* chip = strip.chip(ScanMode::oneClick);
    const QPoint start = chip->rect().center();
    // The pointer moves on the screen while the chip moves under it.
    const QPointF startGlobal = chip->mapToGlobal(QPointF(start));
    QTest::mousePress(chip, Qt::LeftButton, {}, start);
    for (int dx = 10; dx <= 120; dx += 10) {
        const QPointF global = startGlobal - QPointF(dx, 0);
        QMouseEvent move(QEvent::MouseMove, chip->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(chip, &move);
    }
    QTest::mouseRelease(chip, Qt::LeftButton, {}, start - QPoint(120, 0));
    QCOMPARE(bar->value(), 120);
    QCOMPARE(taps.count(), 0);

    // A plain click is a tap, the selected chip included.
    QTest::mouseClick(strip.chip(ScanMode::home), Qt::LeftButton);
    QTest::mouseClick(chip, Qt::LeftButton);
    QCOMPARE(taps.count(), 2);
    QCOMPARE(taps.at(0).at(0).value<ScanMode>(), ScanMode::home);
    QCOMPARE(taps.at(1).at(0).value<ScanMode>(), ScanMode::oneClick);
    // The strip only follows the main view's mode.
    QVERIFY(strip.chip(ScanMode::home)->isSelected());
    strip.setCurrentMode(ScanMode::privacy);
    QVERIFY(strip.chip(ScanMode::privacy)->isSelected());
    QVERIFY(!strip.chip(ScanMode::home)->isSelected());
}

// At the least window size every mode is reachable, visibly: the strip
// shows arrows at its ends that bring the chips cut off into view, and a
// chip the keyboard focus reaches scrolls into view. At the opening size
// every chip shows and there are no arrows.
void TstAppShell::stripShowsEveryModeAtTheLeastSize()
{
    MainWindow window;
    window.resize(window.minimumSize());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    ModeStrip* strip = window.contentView()->modeStrip();
    QWidget* viewport = strip->scrollArea()->viewport();
    const auto wholeInView = [&](ScanMode mode) {
        const QRect chip(strip->chip(mode)->mapTo(viewport, QPoint(0, 0)), strip->chip(mode)->size());
        return viewport->rect().contains(chip);
    };
    StripArrow* back = strip->backArrow();
    StripArrow* forward = strip->forwardArrow();
    QVERIFY(strip->scrollArea()->horizontalScrollBar()->maximum() > 0);
    QVERIFY(!wholeInView(ScanMode::privacy));
    // Both arrows show, inside the strip; only the forward one is on.
    for (StripArrow* arrow : {back, forward}) {
        QVERIFY(arrow->isVisible());
        QVERIFY(strip->rect().contains(QRect(arrow->mapTo(strip, QPoint(0, 0)), arrow->size())));
    }
    QVERIFY(!back->isEnabled());
    QVERIFY(forward->isEnabled());
    // Clicks on the forward arrow bring every chip into view in turn, the
    // last one included, and then the arrow is off.
    QList<ScanMode> seen;
    for (int i = 0; i < 20 && forward->isEnabled(); ++i) {
        QTest::mouseClick(forward, Qt::LeftButton);
        for (ScanMode mode : allCases<ScanMode>()) {
            if (wholeInView(mode) && !seen.contains(mode))
                seen << mode;
        }
    }
    QVERIFY(wholeInView(ScanMode::privacy));
    QVERIFY(!forward->isEnabled());
    QVERIFY(back->isEnabled());
    // And back to the first.
    for (int i = 0; i < 20 && back->isEnabled(); ++i)
        QTest::mouseClick(back, Qt::LeftButton);
    QVERIFY(wholeInView(ScanMode::home));
    QVERIFY(!back->isEnabled());

    // Tab from chip to chip: each one the focus reaches shows whole.
    strip->chip(ScanMode::home)->setFocus(Qt::TabFocusReason);
    for (ScanMode mode : allCases<ScanMode>()) {
        strip->chip(mode)->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        QVERIFY2(wholeInView(mode), qPrintable(rawValue(mode)));
    }
    // Space on the focused chip opens its mode.
    QTest::keyClick(strip->chip(ScanMode::privacy), Qt::Key_Space);
    QCOMPARE(window.contentView()->mode(), ScanMode::privacy);
    QTest::qWait(50);
    {
        const QString dir = qEnvironmentVariable("SWEEP_BUILD_DIR", QDir::currentPath()) + QStringLiteral("/snapshots/app");
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(window.grab().save(dir + QStringLiteral("/strip-860x640-end.png")));
    }

    // The opening size shows every chip: no arrows.
    window.resize(window.openingSize(QSize(2560, 1440)));
    QApplication::processEvents();
    QVERIFY(!back->isVisible() && !forward->isVisible());
    for (ScanMode mode : allCases<ScanMode>())
        QVERIFY(wholeInView(mode));
    // Narrowed again, the arrows come back at both ends.
    window.resize(window.minimumSize());
    QApplication::processEvents();
    for (StripArrow* arrow : {back, forward}) {
        QVERIFY(arrow->isVisible());
        QVERIFY(strip->rect().contains(QRect(arrow->mapTo(strip, QPoint(0, 0)), arrow->size())));
    }
    QVERIFY(forward->mapTo(strip, QPoint(0, 0)).x() > strip->width() / 2);
}

void TstAppShell::mainWindowSize()
{
    MainWindow window;
    QCOMPARE(window.minimumSize(), QSize(860, 640));

    // On a large screen it opens showing every chip and the whole home
    // list; on a small one it keeps to the free area, never below the
    // minimum.
    const QSize opening = window.openingSize(QSize(2560, 1440));
    QVERIFY2(opening.width() > 860 && opening.height() > 640, qPrintable(QStringLiteral("%1x%2").arg(opening.width()).arg(opening.height())));
    window.resize(opening);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    ModeStrip* strip = window.contentView()->modeStrip();
    QCOMPARE(strip->scrollArea()->horizontalScrollBar()->maximum(), 0);
    QVERIFY(strip->chip(ScanMode::privacy)->geometry().right() < strip->scrollArea()->viewport()->width());
    auto* home = qobject_cast<HomeTabView*>(window.contentView()->screenHost()->currentScreen());
    QVERIFY(home);
    QCOMPARE(home->verticalScrollBar()->maximum(), 0);
    QCOMPARE(window.openingSize(QSize(1000, 700)), opening.boundedTo(QSize(1000, 700)));
    QCOMPARE(window.openingSize(QSize(800, 600)), QSize(860, 640));
    // The status bar names the system the program runs on.
    auto* system = window.findChild<QLabel*>(QStringLiteral("systemChip"));
    QVERIFY(system);
#ifdef Q_OS_MACOS
    QCOMPARE(system->text(), QStringLiteral("macOS"));
#else
    QCOMPARE(system->text(), QStringLiteral("Linux"));
#endif
    QVERIFY(!window.windowIcon().isNull());
    QVERIFY(window.contentView());
    QVERIFY(window.findChild<QWidget*>(QStringLiteral("brandFirst")));
    // Without a logo file the header starts with the brand name.
    QVERIFY(!Theme::brandLogo());
    QVERIFY(!window.findChild<QWidget*>(QStringLiteral("logo")));
}

void TstAppShell::desktopServicesCopy()
{
    GuiDesktopServices services;
    services.copyText(QStringLiteral("/h/路径 with blanks"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("/h/路径 with blanks"));
    services.copyText(QStringLiteral("/h/second"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("/h/second"));
}

// Quitting tells a running scan to stop and waits for it to end while the
// application object still lives (a scan may use Qt's image readers); a
// batch move in flight is waited for too.
void TstAppShell::quitStopsScansAndWaitsForMoves()
{
    const Platform::ScanStop stop = Platform::ScanStop::make();
    std::atomic<bool> scanDone{false}, moved{false};
    // A scan that ends once asked to stop (or after a long while, so a
    // quit that never asked shows as a late end, not a hang).
    Jobs::longScanPool().start([&scanDone, stop] {
        QDeadlineTimer patience(60000);
        while (!stop.stopRequested() && !patience.hasExpired())
            QThread::msleep(1);
        QThread::msleep(50);
        scanDone = true;
    });
    // A batch move still under way when the quit begins: it ends only
    // once the quit has asked the scans to stop, which comes before the
    // quit waits for the moves. Its guard is taken where it starts.
    auto guard = std::make_shared<Platform::MoveInFlight>();
    QThreadPool::globalInstance()->start([guard, &moved, stop]() mutable {
        QDeadlineTimer patience(60000);
        while (!stop.stopRequested() && !patience.hasExpired())
            QThread::msleep(1);
        moved = true;
        guard.reset();
    });
    guard.reset();
    QCOMPARE(Platform::movesInFlight(), 1);

    QElapsedTimer quitting;
    quitting.start();
    auto app = std::make_unique<SweepbarrowApp>(*qApp);
    app->window();
    app.reset();
    Platform::DesktopServices::setInstance(&m_desktop);

    QVERIFY(moved);
    QCOMPARE(Platform::movesInFlight(), 0);
    QVERIFY(stop.stopRequested());
    QVERIFY(scanDone);
    QVERIFY2(quitting.elapsed() < 30000, "the scan was not asked to stop");
}

QTEST_MAIN(TstAppShell)
#include "tst_app_shell.moc"
