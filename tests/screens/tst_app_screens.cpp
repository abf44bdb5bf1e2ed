// The processes, running applications and installed applications screens
// with fake engines (offscreen), and one road with the real process engine
// that ends only a child the test started.

#include "app_screen_fixtures.h"
#include "model/NumberText.h"
#include "screen_test_support.h"

#include "app/components/InlineMarks.h"
#include "app/components/SizeTextList.h"
#include "engines/InstalledAppScanner.h"
#include "screens/apps/AppIcons.h"
#include "screens/apps/TabParts.h"
#include "support/FixtureHome.h"
#include "screens/apps/AppUsageTabView.h"
#include "screens/apps/DetailSheet.h"
#include "screens/apps/InstalledAppsTabView.h"
#include "screens/apps/MonitorTabView.h"
#include "screens/apps/ProcessRow.h"
#include "platform/PlaceTexts.h"
#include "support/Settle.h"

#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTextDocument>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <atomic>

using namespace Sweep;
using namespace AppFixtures;
using ScreenTest::FakeMove;
using ScreenTest::Gate;

namespace {

QString statValue(QWidget* view, const QString& title)
{
    for (StatCard* card : view->findChildren<StatCard*>()) {
        if (card->title() == title)
            return card->value();
    }
    return QStringLiteral("<none>");
}

bool onMainThread()
{
    return QThread::currentThread() == qApp->thread();
}

// A scan answering `make(call)`, counting its calls; the calls whose index
// is in `hold` wait for the gate first.
template <typename Result>
struct FakeScan {
    struct State {
        std::atomic<int> calls{0};
        std::function<Result(int call)> make;
        QSet<int> hold;
        Gate gate;
    };
    std::shared_ptr<State> state = std::make_shared<State>();

    explicit FakeScan(std::function<Result(int)> make) { state->make = std::move(make); }
    std::function<Result()> fn() const
    {
        auto s = state;
        return [s] {
            const int call = s->calls++;
            if (s->hold.contains(call))
                s->gate.wait();
            return s->make(call);
        };
    }
    int calls() const { return state->calls; }
};

template <typename View>
bool showView(View* view)
{
    view->resize(1000, 720);
    view->show();
    return QTest::qWaitForWindowExposed(view);
}

template <typename View>
bool settle(View* view)
{
    return SweepTest::waitFor([view] { return !view->isLoading(); });
}

QList<qint32> shownPids(const MonitorTabView& view)
{
    QList<qint32> pids;
    for (const ProcessPortItem& item : view.shownItems())
        pids << item.pid;
    return pids;
}

int rowOfPid(const MonitorTabView& view, qint32 pid)
{
    return static_cast<int>(shownPids(view).indexOf(pid));
}

// Engine order: CPU share, highest first.
MonitorScanResult fourProcesses()
{
    return monitorResult({
        process(12, QStringLiteral("alpha"), 9, 2, {80, 443}),
        process(10, QStringLiteral("beta"), 5, 1, {22}, true),
        process(11, QStringLiteral("Alpha"), 5, 3, {}),
        process(13, QStringLiteral("Gamma"), 1, 3, {8080, 8081}, false, true),
    });
}

QWidget* overlayOf(QWidget* view)
{
    return view->window()->findChild<QWidget*>(QStringLiteral("confirmOverlay"));
}

// The lines of the processes screen's confirmation, as listed (plain text).
QStringList killLines(QWidget* panel)
{
    QStringList lines;
    const QAbstractItemModel* model = panel->findChild<QListView*>(QStringLiteral("killList"))->model();
    for (int row = 0; row < model->rowCount(); ++row)
        lines << model->index(row, 0).data(Qt::DisplayRole).toString();
    return lines;
}

void clickBackdrop(QWidget* view)
{
    QWidget* overlay = overlayOf(view);
    QVERIFY(overlay);
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(4, 4));
    QApplication::processEvents();
}

} // namespace

class TstAppScreens : public QObject {
    Q_OBJECT

private slots:
    // Processes.
    void monitorLoadingCountsAndEmpty();
    void monitorSortKeys_data();
    void monitorSortKeys();
    void monitorTicksKeptByPidAcrossRescan();
    void monitorReusedPidLosesItsTick();
    void monitorConfirmAndEnding();
    void monitorEndingRunsToItsEndAfterScreenLeft();
    void monitorNothingEndedAgainstAScanInFlight();
    void monitorProtectedPendingNotCounted();
    void monitorRowButtonsAndDetailSheet();
    void monitorRescanKeepsRowsInPlace();
    void rowTooltipsShowFullTexts();
    void outsideTextIsNeverMarkup();
    // Running applications.
    void runningLoadingCountsAndEmpty();
    void runningTickingAndSelectAll();
    void runningConfirmTextAndEndingOffTheGuiThread();
    void runningOutcome_data();
    void runningOutcome();
    void tileLetterIsFirstGrapheme_data();
    void tileLetterIsFirstGrapheme();
    void iconsAreDecodedWithTheScan();
    // Installed applications.
    void installedStatesAndCounts();
    void installedScanWarning_data();
    void installedScanWarning();
    void installedTicking();
    void installedConfirmationAndBatches_data();
    void installedConfirmationAndBatches();
    void installedThrowingBatchReportAndMessage();
    void installedMoveMessage_data();
    void installedMoveMessage();
    void installedReportReachesMainViewAfterScreenLeft();
    void installedMoveRunsOnceWhileItRuns();
    // The real process engine on children of the test.
    void realRoadEndsOurSleepAndShowsOurPort();
    void realRunningAppsEndOnceWhileItRuns();
};

// ---- Processes ---------------------------------------------------------------

void TstAppScreens::monitorLoadingCountsAndEmpty()
{
    FakeScan<MonitorScanResult> scan([](int call) { return call == 0 ? fourProcesses() : MonitorScanResult(); });
    scan.state->hold = {0};
    MonitorTabView view(MonitorPorts{.scan = scan.fn(), .terminate = [](const ProcessPortItem&) { return true; }});
    QVERIFY(showView(&view));
    QCOMPARE(view.content(), ScreenFrame::Content::loading);
    QCOMPARE(view.loadingView()->text(), QStringLiteral("正在枚举进程与监听端口…"));
    for (const char* title : {"进程数", "监听端口", "AI 相关进程", "受保护"})
        QCOMPARE(statValue(&view, QString::fromUtf8(title)), QStringLiteral("0 个"));
    // A rescan while one runs starts nothing.
    view.findChild<QPushButton*>(QStringLiteral("rescanButton"))->click();
    scan.state->gate.open();
    QVERIFY(settle(&view));
    QCOMPARE(scan.calls(), 1);
    QCOMPARE(view.content(), ScreenFrame::Content::list);
    QCOMPARE(statValue(&view, QStringLiteral("进程数")), QStringLiteral("4 个"));
    QCOMPARE(statValue(&view, QStringLiteral("监听端口")), QStringLiteral("5 个"));
    QCOMPARE(statValue(&view, QStringLiteral("AI 相关进程")), QStringLiteral("1 个"));
    QCOMPARE(statValue(&view, QStringLiteral("受保护")), QStringLiteral("1 个"));
    QCOMPARE(shownPids(view), (QList<qint32>{12, 10, 11, 13}));
    QVERIFY(!view.killButton()->isEnabled());
    QCOMPARE(view.killButton()->text(), QStringLiteral("⏹ 结束进程（选中 0）"));
    // The header has no select-all box.
    QVERIFY(!view.listPanel()->header()->checkBox()->isVisible());

    view.load();
    QVERIFY(settle(&view));
    QVERIFY(view.listPanel()->showsEmpty());
    QCOMPARE(view.listPanel()->emptyView()->text(), QStringLiteral("未获取到进程数据"));
    QCOMPARE(statValue(&view, QStringLiteral("进程数")), QStringLiteral("0 个"));
}

void TstAppScreens::monitorSortKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QList<qint32>>("pids");
    // Ties keep the engine's order: 10 before 11 at CPU 5; "Alpha" (11)
    // and "alpha" (12) compare equal by name.
    QTest::newRow("cpu") << QStringLiteral("CPU") << QList<qint32>{12, 10, 11, 13};
    QTest::newRow("memory") << QStringLiteral("内存") << QList<qint32>{11, 13, 12, 10};
    QTest::newRow("ports") << QStringLiteral("端口数") << QList<qint32>{12, 13, 10, 11};
    QTest::newRow("name") << QStringLiteral("名称") << QList<qint32>{12, 11, 10, 13};
}

void TstAppScreens::monitorSortKeys()
{
    QFETCH(QString, key);
    QFETCH(QList<qint32>, pids);
    FakeScan<MonitorScanResult> scan([](int) { return fourProcesses(); });
    MonitorTabView view(MonitorPorts{.scan = scan.fn(), .terminate = [](const ProcessPortItem&) { return true; }});
    QVERIFY(showView(&view));
    QVERIFY(settle(&view));
    view.model().toggle(rowOfPid(view, 10));

    const auto sortKey = MonitorTabView::sortKeyFromRawValue(key);
    QVERIFY(sortKey);
    QCOMPARE(MonitorTabView::rawValue(*sortKey), key);
    // Through the picker, as the user does.
    view.findChild<QAbstractButton*>(QStringLiteral("segment%1").arg(MonitorTabView::sortKeys().indexOf(*sortKey)))->click();
    QCOMPARE(view.sortKey(), *sortKey);
    QCOMPARE(shownPids(view), pids);
    QCOMPARE(view.sortedItems(*view.result()).size(), 4);
    // No rescan, the tick stays with its process, the result keeps the engine's order.
    QCOMPARE(scan.calls(), 1);
    QCOMPARE(view.selected(), (QSet<qint64>{10}));
    QVERIFY(view.model().isTicked(view.model().idAt(rowOfPid(view, 10))));
    QCOMPARE(view.result()->items.first().pid, 12);
    QVERIFY(!MonitorTabView::sortKeyFromRawValue(QStringLiteral("cpu")));
}

void TstAppScreens::monitorTicksKeptByPidAcrossRescan()
{
    FakeScan<MonitorScanResult> scan([](int call) {
        if (call == 0)
            return fourProcesses();
        // 12 is gone; the rest come back in another order.
        return monitorResult({process(11, QStringLiteral("Alpha"), 30), process(10, QStringLiteral("beta"), 7, 1, {22}, true),
                              process(13, QStringLiteral("Gamma"), 1, 3, {}, false, true)});
    });
    MonitorTabView view(MonitorPorts{.scan = scan.fn(), .terminate = [](const ProcessPortItem&) { return true; }});
    QVERIFY(showView(&view));
    QVERIFY(settle(&view));
    CheckListView* list = view.listPanel()->view();
    ScreenTest::clickBox(list, rowOfPid(view, 12));
    ScreenTest::clickBox(list, rowOfPid(view, 10));
    // A protected process cannot be ticked.
    ScreenTest::clickBox(list, rowOfPid(view, 13));
    QCOMPARE(view.selected(), (QSet<qint64>{12, 10}));
    // Ticking twice unticks.
    ScreenTest::clickBox(list, rowOfPid(view, 11));
    ScreenTest::clickBox(list, rowOfPid(view, 11));
    QCOMPARE(view.selected(), (QSet<qint64>{12, 10}));

    view.findChild<QPushButton*>(QStringLiteral("rescanButton"))->click();
    QVERIFY(settle(&view));
    QCOMPARE(shownPids(view), (QList<qint32>{11, 10, 13}));
    QVERIFY(view.model().isTicked(view.model().idAt(rowOfPid(view, 10))));
    QVERIFY(!view.model().isTicked(view.model().idAt(rowOfPid(view, 11))));
    // The gone process still counts in the button but takes part in nothing.
    QCOMPARE(view.killButton()->text(), QStringLiteral("⏹ 结束进程（选中 2）"));
    view.killButton()->click();
    QCOMPARE(view.pendingKill().size(), 1);
    QCOMPARE(view.pendingKill().first().pid, 10);
    view.cancelKill();

    // Only the gone one ticked: a warning and no panel.
    ScreenTest::clickBox(list, rowOfPid(view, 10));
    QCOMPARE(view.selected(), (QSet<qint64>{12}));
    view.killButton()->click();
    QVERIFY(!view.isKillConfirmVisible());
    QCOMPARE(*view.bar(), (BarMessage{QStringLiteral("请先勾选要结束的进程"), BarKind::warn}));
    QCOMPARE(view.selected(), (QSet<qint64>{12}));
}

void TstAppScreens::monitorReusedPidLosesItsTick()
{
    // Between two scans the ticked "beta" (pid 10) ends and its pid goes to
    // another program: that program must not inherit the tick.
    FakeScan<MonitorScanResult> scan([](int call) {
        if (call == 0)
            return fourProcesses();
        return monitorResult({process(10, QStringLiteral("backup-agent"), 4, 1, {}, false, false, QStringLiteral("/usr/bin/backup-agent --now")),
                              process(11, QStringLiteral("Alpha"), 5, 3, {})});
    });
    QList<qint32> ended;
    MonitorTabView view(MonitorPorts{.scan = scan.fn(), .terminate = [&](const ProcessPortItem& item) {
        const qint32 pid = item.pid;
                                         ended << pid;
                                         return true;
                                     }});
    QVERIFY(showView(&view));
    QVERIFY(settle(&view));
    ScreenTest::clickBox(view.listPanel()->view(), rowOfPid(view, 10));
    ScreenTest::clickBox(view.listPanel()->view(), rowOfPid(view, 11));
    view.load();
    QVERIFY(settle(&view));
    QCOMPARE(view.selected(), (QSet<qint64>{11}));
    QVERIFY(!view.model().isTicked(view.model().idAt(rowOfPid(view, 10))));
    view.killSelected();
    QCOMPARE(view.pendingKill().size(), 1);
    QCOMPARE(view.pendingKill().first().pid, 11);
    view.performKill();
    QVERIFY(settle(&view));
    QCOMPARE(ended, (QList<qint32>{11}));
}

void TstAppScreens::monitorConfirmAndEnding()
{
    QList<qint32> ended;
    QList<bool> onMain;
    FakeScan<MonitorScanResult> scan([](int) { return fourProcesses(); });
    MonitorTabView view(MonitorPorts{.scan = scan.fn(), .terminate = [&](const ProcessPortItem& item) {
        const qint32 pid = item.pid;
                                         ended << pid;
                                         onMain << onMainThread();
                                         return pid != 10;
                                     }});
    QVERIFY(showView(&view));
    QVERIFY(settle(&view));
    view.setSortKey(MonitorTabView::SortKey::name);
    for (qint32 pid : {11, 10})
        ScreenTest::clickBox(view.listPanel()->view(), rowOfPid(view, pid));
    view.setBar(BarMessage{QStringLiteral("之前的消息"), BarKind::ok});
    view.killButton()->click();
    QVERIFY(view.isKillConfirmVisible());
    QWidget* panel = view.killPanel();
    QCOMPARE(panel->findChild<QLabel*>(QStringLiteral("killTitle"))->text(), QStringLiteral("结束进程确认"));
    QCOMPARE(panel->findChild<QLabel*>(QStringLiteral("killMessage"))->text(),
             QStringLiteral("将结束以下 2 个进程（不会删除文件，但可能导致未保存内容丢失）："));
    // The engine's order, whatever the order on screen.
    QCOMPARE(killLines(panel), (QStringList{QStringLiteral("· beta（PID 10）"), QStringLiteral("· Alpha（PID 11）")}));
    QVERIFY(!panel->findChild<QPushButton*>(QStringLiteral("confirmButton"))->isDefault());

    // The dimmed layer does not close it; Escape, pressed where the click
    // left the focus, cancels it, and so does "取消"; nothing else changes.
    clickBackdrop(&view);
    QVERIFY(view.isKillConfirmVisible());
    QVERIFY(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!view.isKillConfirmVisible());
    QCOMPARE(view.selected(), (QSet<qint64>{10, 11}));
    view.killButton()->click();
    QVERIFY(view.isKillConfirmVisible());
    panel = view.killPanel();
    panel->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    QVERIFY(!view.isKillConfirmVisible());
    QCOMPARE(view.selected(), (QSet<qint64>{10, 11}));
    QCOMPARE(view.bar()->text, QStringLiteral("之前的消息"));
    QVERIFY(ended.isEmpty());

    view.killButton()->click();
    view.killPanel()->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
    // The ending runs off the GUI thread; the screen shows it is working
    // and starts nothing else meanwhile.
    QVERIFY(view.isLoading());
    QVERIFY(view.isEnding());
    QVERIFY(view.selected().isEmpty());
    QVERIFY(view.pendingKill().isEmpty());
    QCOMPARE(view.loadingView()->text(), QStringLiteral("正在结束进程…"));
    QVERIFY(!view.killButton()->isEnabled());
    view.requestKill(view.shownItems().first());
    QVERIFY(!view.isKillConfirmVisible());
    view.performKill();
    QVERIFY(SweepTest::waitFor([&] { return !view.isEnding(); }));
    QCOMPARE(ended, (QList<qint32>{10, 11}));
    QCOMPARE(onMain, (QList<bool>{false, false}));
    const BarMessage message{QStringLiteral("结束进程完成：成功 1 个，失败 1 个"), BarKind::warn};
    QCOMPARE(*view.bar(), message);
    QVERIFY(settle(&view));
    QCOMPARE(scan.calls(), 2);
    QCOMPARE(*view.bar(), message);
    QCOMPARE(view.model().tickedCount(), 0);
}

void TstAppScreens::monitorEndingRunsToItsEndAfterScreenLeft()
{
    // The screen is closed while the confirmed rows are being ended: the
    // ending goes on to its end, reaches the confirmed rows and nothing
    // else, and its outcome finds no screen to report to.
    FakeScan<MonitorScanResult> scan([](int) { return fourProcesses(); });
    Gate gate;
    struct Ended {
        QMutex mutex;
        QList<qint32> pids;
    };
    const auto ended = std::make_shared<Ended>();
    auto view = std::make_unique<MonitorTabView>(MonitorPorts{.scan = scan.fn(), .terminate = [gate, ended](const ProcessPortItem& item) {
        gate.wait();
        QMutexLocker lock(&ended->mutex);
        ended->pids << item.pid;
        return true;
    }});
    QVERIFY(showView(view.get()));
    QVERIFY(settle(view.get()));
    view->setSortKey(MonitorTabView::SortKey::name);
    for (qint32 pid : {11, 10})
        ScreenTest::clickBox(view->listPanel()->view(), rowOfPid(*view, pid));
    view->killButton()->click();
    view->killPanel()->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
    QVERIFY(view->isEnding());
    view.reset();
    gate.open(2);
    QVERIFY(SweepTest::waitFor([&] {
        QMutexLocker lock(&ended->mutex);
        return ended->pids.size() == 2;
    }));
    // The outcome lands on the main thread with the screen gone.
    QVERIFY(Jobs::actionPool().waitForDone(30000));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QMutexLocker lock(&ended->mutex);
    QCOMPARE(ended->pids, (QList<qint32>{10, 11}));
}

void TstAppScreens::monitorNothingEndedAgainstAScanInFlight()
{
    // The engine checks a pid against its latest listing. A confirmation
    // opened while a rescan runs would list the old program, and the
    // rescan landing before "确定结束" would make the engine accept the
    // pid's new owner. No confirmation lives across a scan.
    FakeScan<MonitorScanResult> scan([](int call) {
        if (call == 0)
            return fourProcesses();
        return monitorResult({process(10, QStringLiteral("backup-agent"), 4, 1, {}, false, false, QStringLiteral("/usr/bin/backup-agent --now")),
                              process(11, QStringLiteral("Alpha"), 5, 3, {})});
    });
    scan.state->hold = {1, 2};
    QList<qint32> ended;
    MonitorTabView view(MonitorPorts{.scan = scan.fn(), .terminate = [&](const ProcessPortItem& item) {
        const qint32 pid = item.pid;
                                         ended << pid;
                                         return true;
                                     }});
    QVERIFY(showView(&view));
    QVERIFY(settle(&view));
    ScreenTest::clickBox(view.listPanel()->view(), rowOfPid(view, 10));
    QCOMPARE(view.selected(), (QSet<qint64>{10}));

    view.findChild<QPushButton*>(QStringLiteral("rescanButton"))->click();
    QVERIFY(view.isLoading());
    view.killButton()->click();
    scan.state->gate.open();
    QVERIFY(settle(&view));
    if (view.isKillConfirmVisible())
        view.killPanel()->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
    QVERIFY(ended.isEmpty());

    // A rescan started while the confirmation is open closes it.
    ScreenTest::clickBox(view.listPanel()->view(), rowOfPid(view, 11));
    view.killButton()->click();
    QVERIFY(view.isKillConfirmVisible());
    view.load();
    QVERIFY(!view.isKillConfirmVisible());
    QVERIFY(view.pendingKill().isEmpty());
    // Nor does one open while the scan runs.
    QVERIFY(!view.killButton()->isEnabled());
    view.killSelected();
    view.requestKill(view.shownItems().at(rowOfPid(view, 11)));
    QVERIFY(!view.isKillConfirmVisible());
    view.performKill();
    scan.state->gate.open();
    QVERIFY(settle(&view));
    QVERIFY(ended.isEmpty());
    QCOMPARE(view.selected(), (QSet<qint64>{11}));
}

void TstAppScreens::monitorProtectedPendingNotCounted()
{
    int calls = 0;
    MonitorTabView view(MonitorPorts{.scan = [] { return fourProcesses(); }, .terminate = [&](const ProcessPortItem&) { return ++calls > 0; }});
    QVERIFY(showView(&view));
    QVERIFY(settle(&view));
    // A protected process that reaches the panel (its pid ticked) is
    // skipped, counted nowhere.
    view.toggle(view.shownItems().at(rowOfPid(view, 13)));
    view.killSelected();
    QCOMPARE(view.pendingKill().size(), 1);
    view.performKill();
    QVERIFY(settle(&view));
    QCOMPARE(calls, 0);
    QCOMPARE(*view.bar(), (BarMessage{QStringLiteral("结束进程完成：成功 0 个，失败 0 个"), BarKind::ok}));
}

void TstAppScreens::monitorRowButtonsAndDetailSheet()
{
    const QString longName = QStringLiteral("renderer-") + QString(300, QLatin1Char('x')) + QStringLiteral("-end");
    const QString args = QStringLiteral("/opt/app/") + longName + QStringLiteral(" --flag=") + QString(600, QLatin1Char('y'));
    const MonitorScanResult result = monitorResult({process(50, longName, 3, 1, {}, true, false, args),
                                                    process(1, QStringLiteral("init"), 1, 1, {}, false, true)});
    MonitorTabView view(MonitorPorts{.scan = [result] { return result; }, .terminate = [](const ProcessPortItem&) { return true; }});
    QVERIFY(showView(&view));
    QVERIFY(settle(&view));
    CheckListView* list = view.listPanel()->view();
    // A protected row offers only "详情".
    QVERIFY(list->actionRect(1, ProcessRow::kill).isNull());
    QVERIFY(!list->actionRect(1, ProcessRow::detail).isNull());
    // The name is cut in the middle on its row, whole in its tooltip.
    const RowCells cells = ProcessRow::cells(result.items.first());
    QCOMPARE(cells.cells.at(1).elide, Qt::ElideMiddle);
    QCOMPARE(cells.cells.at(1).tooltip, longName);
    QCOMPARE(cells.cells.at(1).tag, QStringLiteral("AI"));
    QCOMPARE(cells.cells.at(4).text, QStringLiteral("—"));
    QCOMPARE(ProcessRow::cells(result.items.at(1)).cells.at(1).badgeTooltip, QStringLiteral("受保护进程"));

    ScreenTest::clickBox(list, 0);
    ScreenTest::clickAction(list, 0, ProcessRow::detail);
    QVERIFY(view.detailItem());
    DetailSheet* sheet = view.detailSheet();
    QVERIFY(sheet);
    QVERIFY(QTest::qWaitForWindowExposed(sheet));
    QCOMPARE(sheet->size(), QSize(520, 400));
    QCOMPARE(sheet->value(QStringLiteral("PID")), QStringLiteral("50"));
    QCOMPARE(sheet->value(QStringLiteral("名称")), longName);
    QCOMPARE(sheet->value(QStringLiteral("CPU 占用")), QStringLiteral("3.0%"));
    QCOMPARE(sheet->value(QStringLiteral("监听端口")), QStringLiteral("—"));
    QCOMPARE(sheet->value(QStringLiteral("AI 相关")), QStringLiteral("是（命中关键词）"));
    QCOMPARE(sheet->value(QStringLiteral("受保护")), QStringLiteral("否"));
    QCOMPARE(sheet->commandBox()->toPlainText(), args);
    QVERIFY(sheet->commandBox()->isReadOnly());
    sheet->closeButton()->click();
    QVERIFY(SweepTest::waitFor([&] { return !view.detailItem().has_value(); }));
    QCOMPARE(view.selected(), (QSet<qint64>{50}));

    view.showDetail(result.items.at(1));
    QCOMPARE(view.detailSheet()->value(QStringLiteral("受保护")), QStringLiteral("是（不可结束）"));
    view.detailSheet()->close();

    // A row's "结束" asks about that one process.
    ScreenTest::clickAction(list, 0, ProcessRow::kill);
    QVERIFY(view.isKillConfirmVisible());
    QCOMPARE(view.pendingKill().size(), 1);
    QCOMPARE(view.pendingKill().first().pid, 50);
}

void TstAppScreens::monitorRescanKeepsRowsInPlace()
{
    QList<ProcessPortItem> many;
    for (int i = 0; i < 3000; ++i)
        many << process(1000 + i, QStringLiteral("worker-%1").arg(i), 3000 - i);
    FakeScan<MonitorScanResult> scan([many](int call) {
        QList<ProcessPortItem> items = many;
        // A new, busier process comes first: every row moves down by one.
        if (call > 0)
            items.prepend(process(99999, QStringLiteral("newcomer"), 5000));
        return monitorResult(items);
    });
    MonitorTabView view(MonitorPorts{.scan = scan.fn(), .terminate = [](const ProcessPortItem&) { return true; }});
    QVERIFY(showView(&view));
    QVERIFY(settle(&view));
    CheckListView* list = view.listPanel()->view();
    list->scrollTo(view.model().index(1500), QAbstractItemView::PositionAtTop);
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->value() + 7);
    QApplication::processEvents();
    const QModelIndex before = list->indexAt(QPoint(1, 1));
    const qint32 pid = view.shownItems().at(before.row()).pid;
    const int offset = list->visualRect(before).top();

    view.load();
    QVERIFY(settle(&view));
    QApplication::processEvents();
    const QModelIndex after = list->indexAt(QPoint(1, 1));
    QCOMPARE(view.shownItems().at(after.row()).pid, pid);
    QCOMPARE(list->visualRect(after).top(), offset);
    QCOMPARE(after.row(), before.row() + 1);
}

void TstAppScreens::rowTooltipsShowFullTexts()
{
    const QString longName = QStringLiteral("helper-") + QString(200, QLatin1Char('n')) + QStringLiteral("-tail");
    const MonitorScanResult result = monitorResult({process(50, longName, 3), process(1, QStringLiteral("init"), 1, 1, {}, false, true)});
    MonitorTabView view(MonitorPorts{.scan = [result] { return result; }, .terminate = [](const ProcessPortItem&) { return true; }});
    QVERIFY(showView(&view));
    QVERIFY(settle(&view));
    CheckListView* list = view.listPanel()->view();
    const auto tipAt = [list](const QPoint& pos) {
        QHelpEvent event(QEvent::ToolTip, pos, list->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(list->viewport(), &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // The name column: the whole name, though the row shows it cut.
    const QList<QRect> columns = RowGeometry::columns(ProcessRow::layout(), list->visualRect(view.model().index(0)));
    QCOMPARE(tipAt(QPoint(columns.at(2).left() + 30, columns.at(2).center().y())), longName);
    // The disabled box of a protected process says why.
    QCOMPARE(tipAt(list->checkBoxRect(1).center()), QStringLiteral("受保护进程"));
    QToolTip::hideText();
}

namespace {

// What a tooltip or label shows, as the user reads it.
QString shownText(const QString& text, Qt::TextFormat format = Qt::AutoText)
{
    if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(text)))
        return text;
    QTextDocument doc;
    doc.setHtml(text);
    return doc.toPlainText();
}

} // namespace

void TstAppScreens::outsideTextIsNeverMarkup()
{
    // Names and command lines come from other programs: markup in them is
    // text, in the row tooltips, the confirmation and the detail sheet.
    const QString name = QStringLiteral("<b>evil</b> & <i>co</i>");
    const QString args = QStringLiteral("/opt/<b>x</b> --a=&amp; <img src=\"/etc/x\">");
    const MonitorScanResult result = monitorResult({process(50, name, 3, 1, {}, false, false, args)});
    MonitorTabView view(MonitorPorts{.scan = [result] { return result; }, .terminate = [](const ProcessPortItem&) { return false; }});
    QVERIFY(showView(&view));
    QVERIFY(settle(&view));
    CheckListView* list = view.listPanel()->view();
    const QList<QRect> columns = RowGeometry::columns(ProcessRow::layout(), list->visualRect(view.model().index(0)));
    const QPoint pos(columns.at(2).left() + 30, columns.at(2).center().y());
    QHelpEvent event(QEvent::ToolTip, pos, list->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(list->viewport(), &event);
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(shownText(QToolTip::text()), name);
    QToolTip::hideText();

    view.requestKill(result.items.first());
    QCOMPARE(killLines(view.killPanel()), QStringList{QStringLiteral("· ") + name + QStringLiteral("（PID 50）")});
    const QModelIndex line = view.killPanel()->findChild<QListView*>(QStringLiteral("killList"))->model()->index(0, 0);
    QCOMPARE(shownText(line.data(Qt::ToolTipRole).toString()), QStringLiteral("· ") + name + QStringLiteral("（PID 50）"));
    view.cancelKill();

    view.showDetail(result.items.first());
    for (QLabel* label : view.detailSheet()->findChildren<QLabel*>()) {
        QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->text()));
        if (!label->toolTip().isEmpty())
            QCOMPARE(shownText(label->toolTip()), label->accessibleName());
    }
    QCOMPARE(view.detailSheet()->value(QStringLiteral("名称")), name);
    view.detailSheet()->close();
}

// ---- Running applications ------------------------------------------------------

void TstAppScreens::runningLoadingCountsAndEmpty()
{
    FakeScan<AppUsageScanResult> scan([](int call) {
        if (call == 0)
            return usageResult({runningApp(1, QStringLiteral("访达"), QStringLiteral("com.apple.finder"), true),
                                runningApp(2, QStringLiteral("邮件"), QStringLiteral("com.apple.mail"), true)});
        return AppUsageScanResult();
    });
    scan.state->hold = {0};
    AppUsageTabView view(AppUsagePorts{.scan = scan.fn(), .terminate = {}, .settle = [] {}});
    QVERIFY(showView(&view));
    QCOMPARE(view.loadingView()->text(), QStringLiteral("正在扫描运行中的应用…"));
    for (const char* title : {"运行中应用", "可结束", "受保护（系统）"})
        QCOMPARE(statValue(&view, QString::fromUtf8(title)), QStringLiteral("0 个"));
    scan.state->gate.open();
    QVERIFY(settle(&view));
    // Every application protected: nothing can be ticked or ended.
    QCOMPARE(statValue(&view, QStringLiteral("运行中应用")), QStringLiteral("2 个"));
    QCOMPARE(statValue(&view, QStringLiteral("可结束")), QStringLiteral("0 个"));
    QCOMPARE(statValue(&view, QStringLiteral("受保护（系统）")), QStringLiteral("2 个"));
    QCheckBox* all = view.listPanel()->header()->checkBox();
    QVERIFY(!all->isChecked());
    all->click();
    QVERIFY(!all->isChecked());
    QCOMPARE(view.model().tickedCount(), 0);
    QVERIFY(view.listPanel()->view()->actionRect(0, 0).isNull());
    QVERIFY(!view.model().isCheckable(0));
    QCOMPARE(RunningAppRow::cells(view.result()->items.first()).tickTooltip, QStringLiteral("系统应用受保护，不可结束"));
    QVERIFY(!view.killButton()->isEnabled());
    QCOMPARE(view.killButton()->text(), QStringLiteral("⏹ 结束进程（选中 0）"));

    view.findChild<QPushButton*>(QStringLiteral("refreshButton"))->click();
    QVERIFY(settle(&view));
    QVERIFY(view.listPanel()->showsEmpty());
    QCOMPARE(view.listPanel()->emptyView()->text(), QStringLiteral("未发现可展示的运行中应用"));
}

void TstAppScreens::runningTickingAndSelectAll()
{
    const AppUsageScanResult result = usageResult({runningApp(101, QStringLiteral("A"), QStringLiteral("org.a")),
                                                   runningApp(5, QStringLiteral("访达"), QStringLiteral("com.apple.finder"), true),
                                                   runningApp(202, QStringLiteral("B"), std::nullopt)});
    AppUsageTabView view(AppUsagePorts{.scan = [result] { return result; }, .terminate = {}, .settle = [] {}});
    // Without a result (not shown yet) the header does nothing and ending warns.
    view.listPanel()->header()->checkBox()->click();
    QCOMPARE(view.model().tickedCount(), 0);
    view.killSelected();
    QCOMPARE(*view.bar(), (BarMessage{QStringLiteral("请先勾选要结束的应用进程"), BarKind::warn}));
    QVERIFY(!view.isConfirmVisible());
    QVERIFY(showView(&view));
    QVERIFY(settle(&view));
    QVERIFY(!view.bar());

    CheckListView* list = view.listPanel()->view();
    ScreenTest::clickBox(list, 1);
    QCOMPARE(*view.bar(), (BarMessage{QStringLiteral("受保护进程（系统应用）不可结束"), BarKind::warn}));
    QCOMPARE(view.model().tickedCount(), 0);

    QCheckBox* all = view.listPanel()->header()->checkBox();
    all->click();
    QVERIFY(all->isChecked());
    QCOMPARE(view.selectedItems().size(), 2);
    QCOMPARE(view.killButton()->text(), QStringLiteral("⏹ 结束进程（选中 2）"));
    QVERIFY(view.killButton()->isEnabled());
    ScreenTest::clickBox(list, 2);
    QVERIFY(!all->isChecked());
    all->click();
    QVERIFY(all->isChecked());
    QCOMPARE(view.model().tickedCount(), 2);
    all->click();
    QCOMPARE(view.model().tickedCount(), 0);

    // A rescan empties the ticks and clears the bar.
    ScreenTest::clickBox(list, 0);
    view.findChild<QPushButton*>(QStringLiteral("rescanButton"))->click();
    QVERIFY(!view.bar());
    QVERIFY(settle(&view));
    QCOMPARE(view.model().tickedCount(), 0);
}

void TstAppScreens::runningConfirmTextAndEndingOffTheGuiThread()
{
    const AppUsageScanResult result = usageResult({runningApp(101, QStringLiteral("A"), QStringLiteral("org.a")),
                                                   runningApp(5, QStringLiteral("访达"), QStringLiteral("com.apple.finder"), true),
                                                   runningApp(202, QStringLiteral("B"), QStringLiteral("org.b"))});
    struct Seen {
        QMutex mutex;
        QList<qint32> ended;
        QList<bool> endedOnMain;
        QList<bool> settledOnMain;
    };
    auto seen = std::make_shared<Seen>();
    Gate settleGate;
    FakeScan<AppUsageScanResult> scan([result](int) { return result; });
    AppUsageTabView view(AppUsagePorts{
        .scan = scan.fn(),
        .terminate = [seen](const RunningAppItem& item) {
            QMutexLocker lock(&seen->mutex);
            seen->ended << item.pid;
            seen->endedOnMain << onMainThread();
            return true;
        },
        .settle = [seen, settleGate] {
            {
                QMutexLocker lock(&seen->mutex);
                seen->settledOnMain << onMainThread();
            }
            settleGate.wait();
        },
    });
    QCOMPARE(AppUsageTabView::settleMilliseconds, 600);
    QVERIFY(showView(&view));
    QVERIFY(settle(&view));
    view.model().toggleAll();
    view.killButton()->click();
    ConfirmPanel* panel = view.confirmPanel();
    QVERIFY(panel);
    const QString message = QStringLiteral("将结束以下 **2** 个应用进程：\nA（PID 101）、B（PID 202）\n\n"
                                           "⚠ 未保存内容可能丢失。受保护进程（系统应用 / Tolvra 自身）不会出现在此列表中。");
    QCOMPARE(panel->messageLabel()->text(), InlineMarks::toHtml(message, Theme::monoFamily()));
    QCOMPARE(panel->titleLabel()->text(), QStringLiteral("⚠ 确认结束进程"));
    QCOMPARE(panel->confirmButton()->text(), QStringLiteral("✔ 确认结束（2）"));
    QVERIFY(panel->isDestructive());
    // A process has no size: its rows show none, not a red "0 B".
    auto* rows = qobject_cast<SizeTextList*>(panel->listView());
    QVERIFY(rows);
    QCOMPARE(rows->model()->rowCount(), 2);
    QCOMPARE(rows->listStyle().sizeColumn, 0);
    for (int i = 0; i < rows->model()->rowCount(); ++i)
        QCOMPARE(rows->model()->index(i, 0).data(SizeTextList::SizeTextRole).toString(), QString());
    // A click on the dimmed layer closes it; the entries wait for the next end action.
    clickBackdrop(&view);
    QVERIFY(!view.isConfirmVisible());
    QCOMPARE(view.pendingKill().size(), 2);

    // One row's own button.
    ScreenTest::clickAction(view.listPanel()->view(), 2, 0);
    QCOMPARE(view.pendingKill().size(), 1);
    view.closeConfirm();
    view.killButton()->click();
    view.confirmPanel()->confirmButton()->click();
    QVERIFY(view.isLoading());
    // While the worker waits, the window keeps handling events.
    bool timerFired = false;
    QTimer::singleShot(20, &view, [&] { timerFired = true; });
    QVERIFY(SweepTest::waitFor([&] { return timerFired; }));
    QVERIFY(SweepTest::waitFor([&] { QMutexLocker lock(&seen->mutex); return seen->settledOnMain.size() == 1; }));
    QVERIFY(view.isLoading());
    // What was ticked is on its way.
    QVERIFY(view.selectedItems().isEmpty());
    settleGate.open();
    QVERIFY(SweepTest::waitFor([&] { return view.bar().has_value(); }));
    {
        QMutexLocker lock(&seen->mutex);
        QCOMPARE(seen->ended, (QList<qint32>{101, 202}));
        QCOMPARE(seen->endedOnMain, (QList<bool>{false, false}));
        QCOMPARE(seen->settledOnMain, (QList<bool>{false}));
    }
    const BarMessage done{QStringLiteral("已结束 2 个进程"), BarKind::ok};
    QCOMPARE(*view.bar(), done);
    QVERIFY(settle(&view));
    QCOMPARE(scan.calls(), 2);
    QCOMPARE(*view.bar(), done);
    QCOMPARE(view.model().tickedCount(), 0);
}

void TstAppScreens::runningOutcome_data()
{
    QTest::addColumn<QList<qint32>>("failing");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::newRow("all ended") << QList<qint32>{} << QStringLiteral("已结束 3 个进程") << int(BarKind::ok);
    QTest::newRow("one has quit") << QList<qint32>{2} << QStringLiteral("成功 2 / 失败 1（受保护、已退出或权限不足）") << int(BarKind::err);
}

void TstAppScreens::runningOutcome()
{
    QFETCH(QList<qint32>, failing);
    QFETCH(QString, text);
    QFETCH(int, kind);
    const AppUsageScanResult result = usageResult({runningApp(1, QStringLiteral("A"), QStringLiteral("org.a")),
                                                   runningApp(2, QStringLiteral("B"), QStringLiteral("org.b")),
                                                   runningApp(3, QStringLiteral("C"), QStringLiteral("org.c"))});
    std::atomic<int> settles{0};
    AppUsageTabView view(AppUsagePorts{.scan = [result] { return result; },
                                       .terminate = [failing](const RunningAppItem& item) { return !failing.contains(item.pid); },
                                       .settle = [&settles] { ++settles; }});
    QVERIFY(showView(&view));
    QVERIFY(settle(&view));
    view.model().toggleAll();
    view.killSelected();
    view.performKill();
    QVERIFY(SweepTest::waitFor([&] { return view.bar().has_value(); }));
    QCOMPARE(*view.bar(), (BarMessage{text, BarKind(kind)}));
    QVERIFY(settle(&view));
    QCOMPARE(settles.load(), 1);
    QCOMPARE(*view.bar(), (BarMessage{text, BarKind(kind)}));
}

void TstAppScreens::iconsAreDecodedWithTheScan()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString png = home.filePath(QStringLiteral("icons/app.png"));
    QDir().mkpath(home.filePath(QStringLiteral("icons")));
    QImage picture(64, 64, QImage::Format_ARGB32);
    picture.fill(QColor(0x2E, 0x86, 0xDE));
    QVERIFY(picture.save(png));
    RunningAppItem item = runningApp(5, QStringLiteral("Pic"), QStringLiteral("org.pic"));
    item.icon = png;
    const AppUsageScanResult result = usageResult({item});
    // The scan runs on a worker: the icon is read there, not when a row is
    // drawn. Once the result is in, the file is no longer needed.
    // The screen is not shown: no row is drawn before the file goes.
    AppUsageTabView view(AppUsagePorts{.scan = [result] { return result; }, .terminate = {}, .settle = {}});
    view.load();
    QVERIFY(settle(&view));
    QCOMPARE(view.model().rowCount(), 1);
    QVERIFY(QFile::remove(png));
    const RowCells cells = RunningAppRow::cells(item);
    QVERIFY(!cells.cells.at(0).icon.isNull());
    QCOMPARE(cells.cells.at(0).icon.width(), 2 * TabParts::iconSize);
}

void TstAppScreens::tileLetterIsFirstGrapheme_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("letter");
    QTest::newRow("latin") << QStringLiteral("firefox") << QStringLiteral("F");
    QTest::newRow("chinese") << QStringLiteral("微信") << QStringLiteral("微");
    QTest::newRow("combining accent") << QStringLiteral("e\u0301bauche") << QStringLiteral("E\u0301");
    QTest::newRow("surrogate pair") << QStringLiteral("\U0001D4D0pp") << QStringLiteral("\U0001D4D0");
    QTest::newRow("joined emoji") << QStringLiteral("\U0001F469\u200D\U0001F4BB Dev") << QStringLiteral("\U0001F469\u200D\U0001F4BB");
    QTest::newRow("empty") << QString() << QString();
}

void TstAppScreens::tileLetterIsFirstGrapheme()
{
    QFETCH(QString, name);
    QFETCH(QString, letter);
    QCOMPARE(AppIcons::tileLetter(name), letter);
    // A row without icon, bundle id or launch date.
    const RowCells cells = RunningAppRow::cells(runningApp(7, name, std::nullopt));
    QCOMPARE(cells.cells.at(0).text, letter);
    QVERIFY(cells.cells.at(0).icon.isNull());
    QCOMPARE(cells.cells.at(1).sub, QStringLiteral("—"));
    QCOMPARE(cells.cells.at(3).text, QStringLiteral("—"));
    QCOMPARE(cells.cells.at(4).text, QStringLiteral("—"));
}

// ---- Installed applications ------------------------------------------------------

namespace {

struct InstalledHarness {
    FakeMove move;
    QList<CleanupReport> reports;
    DiskInfo snapshot{900, 600, 300};
    std::function<InstalledAppScanResult(int)> make;
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
    std::unique_ptr<InstalledAppsTabView> view;

    InstalledAppsTabView::Ports ports()
    {
        InstalledAppsTabView::Ports p = InstalledAppsTabView::enginePorts();
        auto counter = calls;
        auto maker = make;
        p.scan = [counter, maker](const Platform::ScanStop&) { return maker(counter->fetch_add(1)); };
        p.move = move.fn();
        p.desktop.readDisk = [] { return DiskInfo(900, 500, 400); };
        p.desktop.openSettings = [] {};
        return p;
    }
    ScreenContext context()
    {
        ScreenContext c;
        c.onReport = [this](const CleanupReport& r) { reports << r; };
        c.diskSnapshot = [this] { return snapshot; };
        return c;
    }
    InstalledAppsTabView* open()
    {
        view = std::make_unique<InstalledAppsTabView>(context(), ports());
        return showView(view.get()) ? view.get() : nullptr;
    }
};

QList<InstalledApp> apps(int n, int runningFrom = -1)
{
    QList<InstalledApp> items;
    for (int i = 0; i < n; ++i)
        items << installed(QStringLiteral("/Applications/App%1.app").arg(i), QStringLiteral("App%1").arg(i), (100 - i) * 1024, false,
                           runningFrom >= 0 && i >= runningFrom, QStringLiteral("org.example.app%1").arg(i));
    return items;
}

} // namespace

void TstAppScreens::installedStatesAndCounts()
{
    InstalledHarness h;
    h.make = [](int call) {
        switch (call) {
        case 0:
            return installedResult({});
        case 1:
            return installedResult({}, 1);
        default:
            return installedResult(apps(3));
        }
    };
    h.view = std::make_unique<InstalledAppsTabView>(h.context(), h.ports());
    InstalledAppsTabView* view = h.view.get();
    QCOMPARE(statValue(view, QStringLiteral("已安装程序")), QStringLiteral("0 个"));
    QCOMPARE(statValue(view, QStringLiteral("总占用")), QStringLiteral("0 B"));
    QCOMPARE(statValue(view, QStringLiteral("可删除")), QStringLiteral("0 个"));
    QCOMPARE(view->content(), ScreenFrame::Content::nothing);
    QVERIFY(showView(view));
    QCOMPARE(view->loadingView()->text(), QStringLiteral("正在扫描本机已安装程序…"));
    QVERIFY(settle(view));
    QVERIFY(view->listPanel()->showsEmpty());
    QCOMPARE(view->listPanel()->emptyView()->text(), QStringLiteral("未发现已安装程序"));

    view->load();
    QVERIFY(settle(view));
    QCOMPARE(view->content(), ScreenFrame::Content::banner);
    QCOMPARE(view->permissionBanner()->statusText(),
             Platform::placeText(QStringLiteral("部分应用目录无法访问（如 /System/Applications 无权限），当前未发现可展示的程序。请在系统设置中授权「完全磁盘访问」后重试。")));
    view->permissionBanner()->retryButton()->click();
    QVERIFY(settle(view));
    QCOMPARE(h.calls->load(), 3);
    QCOMPARE(view->content(), ScreenFrame::Content::list);
    QCOMPARE(statValue(view, QStringLiteral("已安装程序")), QStringLiteral("3 个"));
    QCOMPARE(statValue(view, QStringLiteral("总占用")), QStringLiteral("297.0 KB"));
    QCOMPARE(statValue(view, QStringLiteral("可删除")), QStringLiteral("3 个"));
}

void TstAppScreens::installedScanWarning_data()
{
    QTest::addColumn<int>("protectedApps");
    QTest::addColumn<int>("holdingApps");   // protected as holding a protected folder
    QTest::addColumn<int>("runningApps");
    QTest::addColumn<QString>("bar");
    QTest::newRow("none") << 0 << 0 << 0 << QString();
    QTest::newRow("protected only") << 2 << 0 << 0 << QStringLiteral("2 个系统程序受保护");
    QTest::newRow("running only") << 0 << 0 << 1 << QStringLiteral("1 个程序正在运行（将自动退出）");
    QTest::newRow("both") << 1 << 0 << 2 << QStringLiteral("1 个系统程序受保护，2 个程序正在运行（将自动退出）");
    QTest::newRow("holding a protected folder") << 0 << 1 << 0 << QStringLiteral("1 个程序中有受保护的文件夹");
    QTest::newRow("system, holding, running")
        << 1 << 2 << 1 << QStringLiteral("1 个系统程序受保护，2 个程序中有受保护的文件夹，1 个程序正在运行（将自动退出）");
    // A running program that is protected is never quit: it is not among
    // those the bar says will quit.
    QTest::newRow("running, one of them a system program")
        << 1 << 0 << 4 << QStringLiteral("1 个系统程序受保护，3 个程序正在运行（将自动退出）");
    QTest::newRow("running, one of them holding a protected folder")
        << 0 << 1 << 4 << QStringLiteral("1 个程序中有受保护的文件夹，3 个程序正在运行（将自动退出）");
}

void TstAppScreens::installedScanWarning()
{
    QFETCH(int, protectedApps);
    QFETCH(int, holdingApps);
    QFETCH(int, runningApps);
    QFETCH(QString, bar);
    QList<InstalledApp> items = apps(4, 4 - runningApps);
    for (int i = 0; i < protectedApps + holdingApps; ++i) {
        items[i].isProtected = true;
        items[i].holdsProtectedPlace = i >= protectedApps;
    }
    InstalledHarness h;
    h.make = [items](int) { return installedResult(items); };
    InstalledAppsTabView* view = h.open();
    QVERIFY(view);
    QVERIFY(settle(view));
    if (bar.isEmpty())
        QVERIFY(!view->bar());
    else
        QCOMPARE(*view->bar(), (BarMessage{bar, BarKind::warn}));
}

void TstAppScreens::installedTicking()
{
    QList<InstalledApp> items = apps(4, 2);   // App2 and App3 run
    items[0].isProtected = true;
    InstalledHarness h;
    h.make = [items](int call) {
        if (call == 0)
            return installedResult(items);
        QList<InstalledApp> all = items;
        for (InstalledApp& a : all)
            a.isProtected = true;
        all[3].holdsProtectedPlace = true;
        return installedResult(all);
    };
    InstalledAppsTabView* view = h.open();
    QVERIFY(view);
    QVERIFY(settle(view));
    CheckListView* list = view->listPanel()->view();
    view->setBar(std::nullopt);

    ScreenTest::clickBox(list, 0);
    QCOMPARE(*view->bar(), (BarMessage{QStringLiteral("系统程序受保护，不可删除"), BarKind::warn}));
    QCOMPARE(view->model().tickedCount(), 0);
    QCOMPARE(InstalledAppRow::cells(items[0]).tickTooltip, QStringLiteral("系统程序受保护，不可删除"));
    QCOMPARE(InstalledAppRow::cells(items[2]).tickTooltip, QStringLiteral("程序正在运行，删除时将自动退出"));
    QCOMPARE(InstalledAppRow::cells(items[1]).cells.at(4).text, QStringLiteral("✓ 可删除"));
    // One that holds a protected folder says so, as its row and as the bar.
    InstalledApp holding = items[1];
    holding.isProtected = holding.holdsProtectedPlace = true;
    const QString holdingHelp = QStringLiteral("其中有受保护的文件夹（如 ~/.ssh 的实际位置、用户文件夹或回收站），不可删除");
    QCOMPARE(InstalledAppRow::cells(holding).cells.at(4).text, QStringLiteral(" 受保护"));
    QCOMPARE(InstalledAppRow::cells(holding).tickTooltip, holdingHelp);
    QCOMPARE(InstalledAppRow::cells(holding).cells.at(1).badgeTooltip, holdingHelp);

    view->setBar(std::nullopt);
    ScreenTest::clickBox(list, 1);
    QVERIFY(!view->bar());
    ScreenTest::clickBox(list, 2);
    QCOMPARE(*view->bar(), (BarMessage{QStringLiteral("该程序正在运行，将自动退出后移入回收站"), BarKind::warn}));
    // A second running program ticked: said for both, not as one.
    ScreenTest::clickBox(list, 3);
    QCOMPARE(*view->bar(), (BarMessage{QStringLiteral("已勾选的 2 个程序正在运行，将自动退出后移入回收站"), BarKind::warn}));
    ScreenTest::clickBox(list, 3);
    QCOMPARE(view->model().tickedCount(), 2);
    // Unticking says nothing; select-all says nothing about running ones.
    view->setBar(std::nullopt);
    ScreenTest::clickBox(list, 2);
    QVERIFY(!view->bar());
    QCheckBox* all = view->listPanel()->header()->checkBox();
    all->click();
    QVERIFY(!view->bar());
    QCOMPARE(view->selectedItems().size(), 3);
    QCOMPARE(view->moveButton()->text(), QStringLiteral(" 移入回收站（选中 3）"));

    // All protected: the header ticks nothing and the button stays off.
    view->load();
    QVERIFY(settle(view));
    all->click();
    QVERIFY(!all->isChecked());
    QCOMPARE(view->model().tickedCount(), 0);
    QVERIFY(!view->moveButton()->isEnabled());
    // A refused tick says why that row is kept.
    ScreenTest::clickBox(list, 3);
    QCOMPARE(*view->bar(), (BarMessage{holdingHelp, BarKind::warn}));
    ScreenTest::clickBox(list, 0);
    QCOMPARE(*view->bar(), (BarMessage{QStringLiteral("系统程序受保护，不可删除"), BarKind::warn}));
    view->requestMove();
    QCOMPARE(*view->bar(), (BarMessage{QStringLiteral("请先勾选要移入回收站的程序"), BarKind::warn}));
    QVERIFY(!view->isConfirmVisible());
}

void TstAppScreens::installedConfirmationAndBatches_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("runningFrom");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QList<int>>("batches");
    QTest::newRow("ten, one batch") << 10 << -1 << QString() << QList<int>{10};
    QTest::newRow("eleven, two batches")
        << 11 << -1 << QStringLiteral("\n\n⚠ 数量超过 10 个，将自动分 **2 批**依次移入回收站。") << QList<int>{10, 1};
    QTest::newRow("running and batches")
        << 25 << 23
        << QStringLiteral("\n\n⚠ 其中 **2** 个程序**正在运行**，删除时将**自动退出进程**后再移入回收站。"
                          "\n\n⚠ 数量超过 10 个，将自动分 **3 批**依次移入回收站。")
        << QList<int>{10, 10, 5};
}

void TstAppScreens::installedConfirmationAndBatches()
{
    QFETCH(int, count);
    QFETCH(int, runningFrom);
    QFETCH(QString, notes);
    QFETCH(QList<int>, batches);
    const QList<InstalledApp> items = apps(count, runningFrom);
    InstalledHarness h;
    h.make = [items](int) { return installedResult(items); };
    InstalledAppsTabView* view = h.open();
    QVERIFY(view);
    QVERIFY(settle(view));
    view->model().toggleAll();
    view->moveButton()->click();
    ConfirmPanel* panel = view->confirmPanel();
    QVERIFY(panel);
    qint64 total = 0;
    for (const InstalledApp& a : items)
        total += a.size;
    const QString message = QStringLiteral("以下 **%1** 个程序（共 **%2**）将被**移入回收站**（可在回收站中恢复）：")
                                .arg(count)
                                .arg(NumberText::humanSize(total))
        + notes;
    QCOMPARE(InstalledAppsTabView::confirmMessage(items, InstalledAppScanner::maxBatch), message);
    QCOMPARE(panel->messageLabel()->text(), InlineMarks::toHtml(message, Theme::monoFamily()));
    QCOMPARE(panel->titleLabel()->text(), QStringLiteral("⚠ 最终确认"));
    QCOMPARE(panel->confirmButton()->text(), QStringLiteral("✔ 确认移入回收站（可恢复）"));
    QVERIFY(!panel->isDestructive());
    panel->confirmButton()->click();
    // While it moves, the screen says what it waits for (a running program
    // is quit first), not that it scans.
    QCOMPARE(view->content(), ScreenFrame::Content::loading);
    QCOMPARE(view->loadingView()->text(),
             runningFrom >= 0 ? QStringLiteral("正在等待程序退出，随后移入回收站…") : QStringLiteral("正在移入回收站…"));
    QVERIFY(SweepTest::waitFor([&] { return h.reports.size() == 1; }));
    QCOMPARE(h.move.sizes(), batches);
    QVERIFY(!h.move.state->threads.contains(qApp->thread()));
}

void TstAppScreens::installedThrowingBatchReportAndMessage()
{
    QList<InstalledApp> items = apps(13);
    InstalledHarness h;
    h.make = [items](int call) {
        if (call < 2)
            return installedResult(items);
        // The third scan finds a running application: its warning replaces the message.
        QList<InstalledApp> left = items.mid(0, 1);
        left[0].isRunning = true;
        return installedResult(left);
    };
    h.move.state->throwOn = {1};
    h.move.state->refuse = {items[0].path};
    InstalledAppsTabView* view = h.open();
    QVERIFY(view);
    QVERIFY(settle(view));
    view->model().toggleAll();
    view->requestMove();
    view->performMoveToTrash();
    QVERIFY(SweepTest::waitFor([&] { return h.reports.size() == 1; }));
    const CleanupReport& report = h.reports.first();
    QCOMPARE(report.action, ReportActionType::installedApps);
    QCOMPARE(report.results.size(), 13);
    QCOMPARE(report.diskBefore, h.snapshot);
    QCOMPARE(report.diskAfter, DiskInfo(900, 500, 400));
    QVERIFY(report.itemsRemoved.isEmpty());
    QCOMPARE(report.freedBytes, 9 * 1000);
    const QString thrown = LargeFileServiceError::batchTooLarge(99).description();
    for (int i = 10; i < 13; ++i) {
        QCOMPARE(report.results.at(i).ok, false);
        QCOMPARE(report.results.at(i).size, 0);
        QCOMPARE(*report.results.at(i).error, thrown);
    }
    const BarMessage message{
        QStringLiteral("成功 9 / 失败 4（释放 8.79 KB）\n· /Applications/App0.app：文件不存在：/Applications/App0.app\n"
                       "· /Applications/App10.app：%1\n· /Applications/App11.app：%1\n… 另有 1 项失败未列出")
            .arg(thrown),
        BarKind::err};
    QVERIFY(SweepTest::waitFor([&] { return view->bar().has_value(); }));
    QCOMPARE(*view->bar(), message);
    // The rescan keeps the message...
    QVERIFY(settle(view));
    QCOMPARE(*view->bar(), message);
    // ...unless it has a warning of its own.
    view->model().toggleAll();
    view->performMoveToTrash();
    QVERIFY(SweepTest::waitFor([&] { return h.reports.size() == 2 && !view->isLoading(); }));
    QVERIFY(settle(view));
    QCOMPARE(*view->bar(), (BarMessage{QStringLiteral("1 个程序正在运行（将自动退出）"), BarKind::warn}));
}

// While a move runs (quitting a running application takes seconds), the
// applications it acts on cannot be confirmed a second time: the ticks go
// with the confirmation, the button stays off even when something is
// ticked again, and neither the button nor a late confirmation starts
// another move.
void TstAppScreens::installedMoveRunsOnceWhileItRuns()
{
    const QList<InstalledApp> items = apps(3, 2);
    InstalledHarness h;
    h.make = [items](int) { return installedResult(items); };
    const ScreenTest::Gate gate;
    auto entered = std::make_shared<std::atomic<int>>(0);
    auto ports = h.ports();
    ports.move = [inner = h.move.fn(), gate, entered](const QStringList& batch) {
        entered->fetch_add(1);
        gate.wait();
        return inner(batch);
    };
    h.view = std::make_unique<InstalledAppsTabView>(h.context(), ports);
    InstalledAppsTabView* view = h.view.get();
    QVERIFY(showView(view));
    QVERIFY(settle(view));
    CheckListView* list = view->listPanel()->view();
    ScreenTest::clickBox(list, 2);
    QCOMPARE(view->model().tickedCount(), 1);
    view->moveButton()->click();
    QVERIFY(view->isConfirmVisible());
    ConfirmPanel* first = view->confirmPanel();
    QVERIFY(first);
    first->confirmButton()->click();
    QVERIFY(SweepTest::waitFor([&] { return entered->load() == 1; }));

    QVERIFY(view->isMoving());
    QVERIFY(!view->isConfirmVisible());
    QCOMPARE(view->model().tickedCount(), 0);
    QVERIFY(!view->moveButton()->isEnabled());
    // A tick made meanwhile (the keyboard still reaches the list) leaves
    // the action off, and asking for the move opens nothing.
    view->model().setTicked({view->model().idAt(2)});
    QCOMPARE(view->model().tickedCount(), 1);
    QVERIFY(!view->moveButton()->isEnabled());
    view->requestMove();
    QVERIFY(!view->isConfirmVisible());
    view->performMoveToTrash();

    gate.open(4);
    QVERIFY(SweepTest::waitFor([&] { return h.reports.size() == 1 && !view->isMoving(); }));
    QVERIFY(settle(view));
    QCOMPARE(entered->load(), 1);
    QCOMPARE(h.move.sizes(), QList<int>{1});
    QCOMPARE(h.reports.size(), 1);
    // Once it has ended, the next move may start.
    view->model().setTicked({view->model().idAt(2)});
    QVERIFY(view->moveButton()->isEnabled());
}

void TstAppScreens::installedMoveMessage_data()
{
    QTest::addColumn<int>("failures");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::newRow("all moved") << 0 << QStringLiteral("已移入回收站 2 个程序（可恢复，释放 2.00 KB）") << int(BarKind::ok);
    QTest::newRow("three failures")
        << 3 << QStringLiteral("成功 2 / 失败 3（释放 2.00 KB）\n· /f0：理由0\n· /f1：理由1\n· /f2：理由2") << int(BarKind::err);
    QTest::newRow("four failures")
        << 4 << QStringLiteral("成功 2 / 失败 4（释放 2.00 KB）\n· /f0：理由0\n· /f1：理由1\n· /f2：理由2\n… 另有 1 项失败未列出")
        << int(BarKind::err);
}

void TstAppScreens::installedMoveMessage()
{
    QFETCH(int, failures);
    QFETCH(QString, text);
    QFETCH(int, kind);
    MoveOutcome outcome;
    outcome.results << ReportItem(QStringLiteral("/a"), 1024, true, std::nullopt);
    for (int i = 0; i < failures; ++i)
        outcome.results << ReportItem(QStringLiteral("/f%1").arg(i), 0, false, QStringLiteral("理由%1").arg(i));
    // A failure without a reason is counted, never listed.
    if (failures > 0)
        outcome.results << ReportItem(QStringLiteral("/silent"), 0, false, std::nullopt);
    outcome.results << ReportItem(QStringLiteral("/b"), 1024, true, std::nullopt);
    outcome.freed = 2048;
    BarMessage expected{text, BarKind(kind)};
    if (failures > 0)
        expected.text.replace(QStringLiteral("失败 %1").arg(failures), QStringLiteral("失败 %1").arg(failures + 1));
    QCOMPARE(InstalledAppsTabView::moveMessage(outcome), expected);
}

void TstAppScreens::installedReportReachesMainViewAfterScreenLeft()
{
    InstalledHarness h;
    const QList<InstalledApp> items = apps(3);
    h.make = [items](int) { return installedResult(items); };
    Gate gate;
    InstalledAppsTabView::Ports ports = h.ports();
    auto inner = h.move.fn();
    ports.move = [inner, gate](const QStringList& paths) {
        gate.wait();
        return inner(paths);
    };
    h.view = std::make_unique<InstalledAppsTabView>(h.context(), ports);
    QVERIFY(showView(h.view.get()));
    QVERIFY(settle(h.view.get()));
    h.view->model().toggleAll();
    h.view->performMoveToTrash();
    h.view.reset();
    gate.open();
    QVERIFY(SweepTest::waitFor([&] { return h.reports.size() == 1; }));
    QCOMPARE(h.reports.first().successCount, 3);
    QCOMPARE(h.reports.first().action, ReportActionType::installedApps);
}

// ---- The real road -------------------------------------------------------------

void TstAppScreens::realRoadEndsOurSleepAndShowsOurPort()
{
    QProcess sleeper;
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("300")});
    QVERIFY(sleeper.waitForStarted());
    QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    if (python.isEmpty())
        python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    QVERIFY(!python.isEmpty());
    QProcess server;
    server.start(python, {QStringLiteral("-c"),
                          QStringLiteral("import socket,time\n"
                                         "s=socket.socket(); s.bind(('127.0.0.1',0)); s.listen(1)\n"
                                         "print(s.getsockname()[1], flush=True)\n"
                                         "time.sleep(300)\n")});
    QVERIFY(server.waitForStarted());
    QVERIFY(server.waitForReadyRead(10000));
    const int port = server.readLine().trimmed().toInt();
    QVERIFY(port > 0);
    const auto cleanup = qScopeGuard([&] {
        for (QProcess* p : {&sleeper, &server}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    });

    MonitorTabView view;
    QVERIFY(showView(&view));
    QVERIFY(SweepTest::waitFor([&] { return view.result().has_value() && !view.isLoading(); }));
    const int sleepRow = rowOfPid(view, static_cast<qint32>(sleeper.processId()));
    const int serverRow = rowOfPid(view, static_cast<qint32>(server.processId()));
    QVERIFY(sleepRow >= 0);
    QVERIFY(serverRow >= 0);
    QVERIFY(view.shownItems().at(serverRow).ports.contains(port));
    QVERIFY(view.shownItems().at(serverRow).portsText().contains(QString::number(port)));

    ScreenTest::clickBox(view.listPanel()->view(), sleepRow);
    QCOMPARE(view.selected(), (QSet<qint64>{sleeper.processId()}));
    view.killButton()->click();
    QCOMPARE(view.pendingKill().size(), 1);
    view.killPanel()->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
    QVERIFY(SweepTest::waitFor([&] { return !view.isEnding(); }));
    QCOMPARE(*view.bar(), (BarMessage{QStringLiteral("结束进程完成：成功 1 个，失败 0 个"), BarKind::ok}));
    // Its end may already have been seen while the ending was awaited.
    QVERIFY(sleeper.state() == QProcess::NotRunning || sleeper.waitForFinished(10000));
    QCOMPARE(sleeper.exitStatus(), QProcess::CrashExit);
    QCOMPARE(server.state(), QProcess::Running);
    QVERIFY(SweepTest::waitFor([&] { return !view.isLoading(); }));
    QCOMPARE(rowOfPid(view, static_cast<qint32>(sleeper.processId())), -1);
}

void TstAppScreens::realRunningAppsEndOnceWhileItRuns()
{
#ifndef Q_OS_LINUX
    QSKIP("applications of desktop entries are a freedesktop matter");
#else
    // Three applications of the user (desktop entries of a fixture home,
    // each program a copy of sleep), quit through the real engine. The
    // settle after the quit is held, so the screen is seen while the ending
    // runs.
    FixtureHome home;
    QVERIFY(home.isValid());
    QList<std::shared_ptr<QProcess>> children;
    const auto stopAll = qScopeGuard([&] {
        for (const auto& child : children) {
            if (child->state() != QProcess::NotRunning) {
                child->kill();
                child->waitForFinished(5000);
            }
        }
    });
    QSet<qint32> ours;
    for (const char* id : {"Alpha", "Beta", "Gamma"}) {
        const QString name = QString::fromLatin1(id);
        const QString program = home.filePath(QStringLiteral("bin/tool-") + name.toLower());
        QDir().mkpath(QFileInfo(program).path());
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), program));
        QVERIFY(QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        home.makeFileWithContent(QStringLiteral(".local/share/applications/org.example.%1.desktop").arg(name),
                                 QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2 %U\n").arg(name, program).toUtf8());
        auto child = std::make_shared<QProcess>();
        child->start(program, {QStringLiteral("300")});
        QVERIFY(child->waitForStarted(5000));
        children << child;
        ours.insert(qint32(child->processId()));
        QVERIFY(SweepTest::waitFor([&] {
            return QFileInfo(QStringLiteral("/proc/%1/exe").arg(child->processId())).symLinkTarget() == program;
        }));
    }

    std::atomic<int> endings{0};
    Gate settleGate;
    AppUsagePorts ports = AppUsageTabView::enginePorts();
    ports.terminateAll = [real = ports.terminateAll, &endings](const QList<RunningAppItem>& items) {
        ++endings;
        return real(items);
    };
    ports.settle = [settleGate] { settleGate.wait(); };
    const auto release = qScopeGuard([&] { settleGate.open(10); });
    AppUsageTabView view(ports);
    QVERIFY(showView(&view));
    QVERIFY(settle(&view));
    const auto rowsOfOurs = [&] {
        QList<int> rows;
        for (int row = 0; row < view.result()->items.size(); ++row) {
            if (ours.contains(view.result()->items.at(row).pid))
                rows << row;
        }
        return rows;
    };
    QCOMPARE(rowsOfOurs().size(), 3);
    for (int row : rowsOfOurs())
        ScreenTest::clickBox(view.listPanel()->view(), row);
    QCOMPARE(view.killButton()->text(), QStringLiteral("⏹ 结束进程（选中 3）"));
    const RunningAppItem first = view.result()->items.at(rowsOfOurs().first());
    QTest::mouseClick(view.killButton(), Qt::LeftButton);
    QVERIFY(view.confirmPanel());
    QTest::mouseClick(view.confirmPanel()->confirmButton(), Qt::LeftButton);

    // The three quit; the ending holds in its settle.
    for (const auto& child : children)
        QVERIFY(child->state() == QProcess::NotRunning || child->waitForFinished(10000));
    QVERIFY(view.isEnding());
    QVERIFY(!view.killButton()->isEnabled());
    QCOMPARE(view.killButton()->text(), QStringLiteral("⏹ 结束进程（选中 0）"));
    QCOMPARE(view.content(), ScreenFrame::Content::loading);
    QCOMPARE(view.loadingView()->text(), QStringLiteral("正在结束进程…"));
    // No second ending starts: not by the button, not by the screen's
    // actions; a rescan does not take the screen over either.
    QTest::mouseClick(view.killButton(), Qt::LeftButton);
    view.killSelected();
    view.requestKill(first);
    QVERIFY(!view.isConfirmVisible());
    QTest::mouseClick(view.findChild<QPushButton*>(QStringLiteral("rescanButton")), Qt::LeftButton);
    QTest::mouseClick(view.findChild<QPushButton*>(QStringLiteral("refreshButton")), Qt::LeftButton);
    QTest::qWait(50);
    QCOMPARE(view.loadingView()->text(), QStringLiteral("正在结束进程…"));
    QVERIFY(view.isEnding());

    settleGate.open();
    QVERIFY(SweepTest::waitFor([&] { return !view.isLoading(); }));
    QCOMPARE(*view.bar(), (BarMessage{QStringLiteral("已结束 3 个进程"), BarKind::ok}));
    QCOMPARE(endings.load(), 1);
    QVERIFY(rowsOfOurs().isEmpty());
    QCOMPARE(view.model().tickedCount(), 0);
    QCOMPARE(view.content(), ScreenFrame::Content::list);
#endif
}

QTEST_MAIN(TstAppScreens)
#include "tst_app_screens.moc"
