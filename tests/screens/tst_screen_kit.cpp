// The shared screen layer: the tick model, the move flow's batches and
// report, the jobs' hand-back rules, the list's painted clicks, the frame's
// show-once and confirmation.

#include "screens/kit/CheckListModel.h"
#include "screens/kit/CheckListView.h"
#include "screens/kit/ListPanel.h"
#include "screens/kit/ModeAction.h"
#include "screens/kit/MoveFlow.h"
#include "screens/kit/MoveResultText.h"
#include "screens/kit/RowParts.h"
#include "screens/kit/ScreenFrame.h"
#include "screens/kit/ScreenJobs.h"
#include "screen_test_support.h"
#include "platform/MoveInFlight.h"
#include "support/FixtureHome.h"
#include "support/Settle.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>

using namespace Sweep;
using ScreenTest::FakeMove;
using ScreenTest::Gate;

namespace {

// Each call gives n fresh random ids that match no earlier ones, so a reset with ids(n) is a new
// result whose rows share no id with the old one.
QList<QUuid> ids(int n)
{
    QList<QUuid> out;
    for (int i = 0; i < n; ++i)
        out << QUuid::createUuid();
    return out;
}

// The n paths are only strings under one home folder and are never created on disk; the fake moves
// see them, so only their order and count matter.
QStringList paths(int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << QStringLiteral("/home/u/f%1").arg(i);
    return out;
}

// Counts the calls of the frame's appeared hook, so a test can tell whether the kit fires it once
// per frame or on every show.
class ProbeFrame : public ScreenFrame {
public:
    int appearedCount = 0;

protected:
    void appeared() override { ++appearedCount; }
};

// The name column has width 0 and the action column is 102 wide and right-aligned; the painted
// list and the panel both take this layout.
ListLayout twoColumns()
{
    return ListLayout{.columns = {
                          ListColumn{.title = QStringLiteral("名称"), .width = 0, .align = Qt::AlignLeft},
                          ListColumn{.title = QStringLiteral("操作"), .width = 102, .align = Qt::AlignRight},
                      }};
}

} // namespace

// Several cases read process-wide state (Platform::movesInFlight and the Jobs pools), so each must
// leave it at rest: a case that checks the count is 1 after a start needs it to have been 0
// before.
class TstScreenKit : public QObject {
    Q_OBJECT

private slots:
    void ticksFollowStateNotProposedValue();
    void selectAllRules_data();
    void selectAllRules();
    void rowsThatCannotBeTickedAreRefused();
    void batchesAndThrownBatch_data();
    void batchesAndThrownBatch();
    void moveMessages();
    void moveReportReachesMainViewAfterScreenIsGone();
    void modeActionOutlivesTheFrameThatStartedIt();
    void scanStopRequestedAndResultDroppedWhenScreenGoes();
    void longScansDoNotStarveShortWork();
    void quittingWaitsForActionsNotForHeldReads();
    void paintedListClicks();
    void headerBoxFollowsModel();
    void showOnceIgnoresLaterShows();
    void confirmationOpensAndCloses();
    void batchSkipsFilesChangedSinceListed();
};

// Setting the check state does not store the value given: it flips the row. Row 1 starts unticked,
// Unchecked ticks it, and Checked then unticks it again.
void TstScreenKit::ticksFollowStateNotProposedValue()
{
    CheckListModel model;
    const QList<QUuid> rows = ids(3);
    model.reset(rows);
    // Whatever the click proposes, the row flips from its state.
    QVERIFY(model.setData(model.index(1), Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(model.isTicked(rows.at(1)));
    QVERIFY(model.setData(model.index(1), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(!model.isTicked(rows.at(1)));
    QCOMPARE(model.data(model.index(1), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

    model.toggle(2);
    model.toggle(0);
    // Row 2 was ticked before row 0, yet the list comes back as row 0 and then row 2, so the order
    // is the order of the rows, not of the clicks.
    QCOMPARE(model.tickedInOrder(), (QList<QUuid>{rows.at(0), rows.at(2)}));
    // A new result starts with nothing ticked; ids of old rows are dropped.
    model.reset(ids(2));
    QCOMPARE(model.tickedCount(), 0);
    // The id belongs to the result before the reset, so setTicked ignores it and a stale selection
    // cannot reach the new rows.
    model.setTicked({rows.at(0)});
    QCOMPARE(model.tickedCount(), 0);
}

// toggleAll clears when every row is ticked and ticks them all otherwise. With no result, or a
// result of zero rows, it leaves nothing ticked.
void TstScreenKit::selectAllRules_data()
{
    QTest::addColumn<bool>("hasResult");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("tickedBefore");
    QTest::addColumn<int>("tickedAfter");
    QTest::newRow("no result: nothing") << false << 0 << 0 << 0;
    QTest::newRow("empty result: nothing") << true << 0 << 0 << 0;
    QTest::newRow("none ticked: all") << true << 4 << 0 << 4;
    QTest::newRow("some ticked: all") << true << 4 << 3 << 4;
    // Here 4 rows are all ticked, so allTicked is true and toggleAll clears them to 0.
    QTest::newRow("all ticked: none") << true << 4 << 4 << 0;
}

// Ticks the first tickedBefore rows, then checks allTicked and the count after one toggleAll.
void TstScreenKit::selectAllRules()
{
    QFETCH(bool, hasResult);
    QFETCH(int, rows);
    QFETCH(int, tickedBefore);
    QFETCH(int, tickedAfter);
    CheckListModel model;
    if (hasResult)
        model.reset(ids(rows));
    for (int i = 0; i < tickedBefore; ++i)
        model.toggle(i);
    // With zero rows allTicked is false even though no row is unticked, so toggleAll on an empty
    // result has nothing to clear and nothing to tick.
    QCOMPARE(model.allTicked(), hasResult && rows > 0 && tickedBefore == rows);
    model.toggleAll();
    QCOMPARE(model.tickedCount(), tickedAfter);
}

void TstScreenKit::rowsThatCannotBeTickedAreRefused()
{
    CheckListModel model;
    model.reset(ids(3));
    // The predicate makes row 1 the only row that cannot be ticked.
    model.setCheckable([](int row) { return row != 1; });
    QSignalSpy refused(&model, &CheckListModel::toggleRefused);
    // toggle on the refused row emits toggleRefused and changes nothing. The flags also drop
    // ItemIsUserCheckable, so a view cannot tick that row either.
    model.toggle(1);
    QCOMPARE(refused.count(), 1);
    QCOMPARE(model.tickedCount(), 0);
    QVERIFY(!(model.flags(model.index(1)) & Qt::ItemIsUserCheckable));
    // Select all takes the tickable rows and counts as all of them.
    model.toggleAll();
    // Of 3 rows, 2 can be ticked; toggleAll ticks those 2, and allTicked treats 2 of 2 tickable
    // rows as all.
    QCOMPARE(model.tickedCount(), 2);
    QVERIFY(model.allTicked());
}

void TstScreenKit::batchesAndThrownBatch_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("maxBatch");
    QTest::addColumn<QList<int>>("throwOn");
    QTest::addColumn<QList<int>>("sizes");
    QTest::addColumn<int>("failed");
    QTest::newRow("10 in one") << 10 << 10 << QList<int>{} << QList<int>{10} << 0;
    QTest::newRow("11 in two") << 11 << 10 << QList<int>{} << QList<int>{10, 1} << 0;
    QTest::newRow("23, second throws") << 23 << 10 << QList<int>{1} << QList<int>{10, 10, 3} << 10;
    QTest::newRow("23, first and last throw") << 23 << 10 << QList<int>{0, 2} << QList<int>{10, 10, 3} << 13;
    // A batch limit of 0 is taken as 1, so 3 paths make three batches of one.
    QTest::newRow("bad batch size taken as 1") << 3 << 0 << QList<int>{} << QList<int>{1, 1, 1} << 0;
}

// runBatches goes on with later batches after one throws; every path of the thrown batch still
// gets a report line.
void TstScreenKit::batchesAndThrownBatch()
{
    QFETCH(int, count);
    QFETCH(int, maxBatch);
    QFETCH(QList<int>, throwOn);
    QFETCH(QList<int>, sizes);
    QFETCH(int, failed);
    FakeMove fake;
    for (int i : throwOn)
        fake.state->throwOn.insert(i);
    const QStringList list = paths(count);
    const MoveOutcome outcome = MoveFlow::runBatches(list, maxBatch, fake.fn());
    QCOMPARE(fake.sizes(), sizes);
    QCOMPARE(outcome.batchSizes, sizes);
    QCOMPARE(outcome.results.size(), count);
    QCOMPARE(outcome.failedCount(), failed);
    // Each path the fake moves frees 1000 bytes, so only ok paths count: in the 23-path case with
    // 13 failures, 10 × 1000 = 10000.
    QCOMPARE(outcome.freed, qint64(count - failed) * 1000);
    // One line per path, in request order, thrown ones carrying the text.
    for (int i = 0; i < count; ++i) {
        const ReportItem& r = outcome.results.at(i);
        QCOMPARE(r.path, list.at(i));
        if (!r.ok) {
            // A path of a thrown batch carries size 0 and the fake's thrown text, copied as it
            // stands.
            QCOMPARE(r.size, 0);
            QCOMPARE(r.error.value_or(QString()), QStringLiteral("单批移入上限 10 个文件，当前 99 个"));
        }
    }
    // lastError is set exactly when at least one batch threw.
    QCOMPARE(outcome.lastError.has_value(), !throwOn.isEmpty());
}

// Worked values: 1536 bytes shows as 1.50 KB (1536 / 1024). The noun passed in appears only in the
// all-ok text.
void TstScreenKit::moveMessages()
{
    MoveOutcome all;
    all.results = {ReportItem(QStringLiteral("/a"), 1536, true, std::nullopt),
                   ReportItem(QStringLiteral("/b"), 0, true, std::nullopt)};
    all.freed = 1536;
    QCOMPARE(MoveFlow::moveMessage(all, QStringLiteral("文件")),
             (BarMessage{QStringLiteral("已移入回收站 2 个文件（可恢复，释放 1.50 KB）"), BarKind::ok}));

    // One failed path turns the kind to err and the text into success and failure counts; the noun
    // "安装包" does not appear.
    MoveOutcome refused = all;
    refused.results[1].ok = false;
    QCOMPARE(MoveFlow::moveMessage(refused, QStringLiteral("安装包")),
             (BarMessage{QStringLiteral("成功 1 / 失败 1（释放 1.50 KB）"), BarKind::err}));

    // lastError is added after a colon at the end of the counts line.
    MoveOutcome thrown = refused;
    thrown.lastError = QStringLiteral("单批移入上限 10 个文件，当前 11 个");
    QCOMPARE(MoveFlow::moveMessage(thrown, QStringLiteral("文件")).text,
             QStringLiteral("成功 1 / 失败 1（释放 1.50 KB）：单批移入上限 10 个文件，当前 11 个"));

    // The other styles of the one formatter: each failed path on a line of
    // its own (the first three), or the distinct reasons (the first three,
    // the rest counted), a thrown batch told once.
    MoveOutcome many;
    many.results << ReportItem(QStringLiteral("/ok"), 2048, true, std::nullopt);
    for (const char* why : {"甲", "乙", "甲", "丙", "丁", "戊"})
        many.results << ReportItem(QStringLiteral("/x") + QString::fromUtf8(why), 0, false, QString::fromUtf8(why));
    // A failure with no reason still counts among the 7 failed, but lists and counts of reasons
    // take only the 6 failures that carry one.
    many.results << ReportItem(QStringLiteral("/silent"), 0, false, std::nullopt);
    // 2048 bytes shows as 2.00 KB.
    many.freed = 2048;
    // pathLines prints one failed path and its reason per line, at most three. Of the 6 failures
    // with a reason, 3 are shown and "另有 3 项" counts the rest.
    const MoveResultText::Wording lines{.done = QStringLiteral("完成 %1（%2）"), .reasons = MoveResultText::Reasons::pathLines,
                                        .lastError = false};
    QCOMPARE(MoveResultText::message(many, lines),
             (BarMessage{QStringLiteral("成功 1 / 失败 7（释放 2.00 KB）\n· /x甲：甲\n· /x乙：乙\n· /x甲：甲\n… 另有 3 项失败未列出"),
                         BarKind::err}));
    // distinct folds repeated reasons: 甲乙甲丙丁戊 becomes five reasons, three are shown and 2 are
    // counted.
    MoveResultText::Wording distinct{.done = QStringLiteral("完成 %1（%2）"), .reasons = MoveResultText::Reasons::distinct,
                                     .lastError = true};
    QCOMPARE(MoveResultText::message(many, distinct).text,
             QStringLiteral("成功 1 / 失败 7（释放 2.00 KB）：甲；乙；丙；另有 2 条失败原因，见清理报告"));
    // A lastError equal to a reason already listed is not added again.
    many.lastError = QStringLiteral("乙");
    QCOMPARE(MoveResultText::message(many, distinct).text,
             QStringLiteral("成功 1 / 失败 7（释放 2.00 KB）：甲；乙；丙；另有 2 条失败原因，见清理报告"));
    // A lastError that is not among the reasons is added after a colon.
    many.lastError = QStringLiteral("整批被拒");
    QCOMPARE(MoveResultText::message(many, distinct).text,
             QStringLiteral("成功 1 / 失败 7（释放 2.00 KB）：甲；乙；丙；另有 2 条失败原因，见清理报告：整批被拒"));
    // With nothing failed, the done template is filled with the count 2 and the size 1.50 KB, and
    // the kind is ok.
    QCOMPARE(MoveResultText::message(all, distinct), (BarMessage{QStringLiteral("完成 2（1.50 KB）"), BarKind::ok}));
    // With three successes and nothing failed or freed, the counts line shows 0 B.
    QCOMPARE(MoveResultText::partial(3, 0, 0, {}, MoveResultText::Reasons::distinct), QStringLiteral("成功 3 / 失败 0（释放 0 B）"));
}

// The move runs off the main thread and outlives its screen. Once the ScreenJobs is deleted, only
// the report callback runs, on the main thread; the screen's callback is dropped.
void TstScreenKit::moveReportReachesMainViewAfterScreenIsGone()
{
    FakeMove fake;
    Gate gate;
    auto move = fake.fn();
    auto* screen = new QObject;
    ScreenJobs* jobs = new ScreenJobs(screen);
    std::optional<CleanupReport> report;
    QThread* reportThread = nullptr;
    bool screenCalled = false;
    const DiskInfo before(100, 60, 40);
    MoveFlow::start(*jobs,
                    MoveRequest{
                        .paths = paths(12),
                        .maxBatch = 10,
                        .move = [move, gate](const QStringList& p) {
                            gate.wait();
                            return BatchResult(move(p));
                        },
                        .readDisk = [] { return DiskInfo(100, 50, 50); },
                        .diskBefore = before,
                    },
                    [&](const CleanupReport& r) {
                        report = r;
                        reportThread = QThread::currentThread();
                    },
                    [&](const MoveOutcome&) { screenCalled = true; });
    // Quitting now would wait for the move: it counts from the start.
    QCOMPARE(Platform::movesInFlight(), 1);
    // The screen goes while the first batch is held.
    delete jobs;
    delete screen;
    QCOMPARE(Platform::movesInFlight(), 1);
    // 2 matches the two batch calls, of 10 and 2 paths.
    gate.open(2);
    QVERIFY(SweepTest::waitFor([&] { return report.has_value(); }));
    QCOMPARE(Platform::movesInFlight(), 0);
    QVERIFY(!screenCalled);
    // The report is handed back on the test's thread, while the fake never saw that thread among
    // those that ran batches.
    QCOMPARE(reportThread, QThread::currentThread());
    QCOMPARE(fake.sizes(), (QList<int>{10, 2}));
    QVERIFY(!fake.state->threads.contains(QThread::currentThread()));
    QCOMPARE(report->action, ReportActionType::moveToTrash);
    QCOMPARE(report->results.size(), 12);
    QCOMPARE(report->diskBefore, before);
    QCOMPARE(report->diskAfter, DiskInfo(100, 50, 50));
    // A move to the trash records no removed items, only the per-path results and the disk
    // readings before and after.
    QVERIFY(report->itemsRemoved.isEmpty());
}

namespace {

// A frame that counts what the kit asks of it.
class CountingFrame : public ScreenFrame {
public:
    // One counter per hook the kit calls on the frame: appeared, actionEnded and actionChanged.
    int appearedCalls = 0;
    int endedCalls = 0;
    int changedCalls = 0;

protected:
    void appeared() override { ++appearedCalls; }
    void actionEnded(int) override { ++endedCalls; }
    void actionChanged() override { ++changedCalls; }
};

} // namespace

// A ModeAction is shared by every frame bound to it and runs one action at a time. A frame that
// shows while the action runs shows its wait instead of appearing, and the end goes to whichever
// frame is on show, or is kept for the next.
void TstScreenKit::modeActionOutlivesTheFrameThatStartedIt()
{
    ModeAction holder;
    Gate gate;
    CheckListModel ticks;
    auto first = std::make_unique<CountingFrame>();
    first->bindAction(&holder);
    first->show();
    QCOMPARE(first->appearedCalls, 1);
    // The work runs off the main thread, held by the gate; the label and kind 7 stay readable from
    // the frame until it ends.
    QVERIFY(first->startAction<int>(QStringLiteral("等一下…"), 7, [gate] {
        gate.wait();
        return 3;
    }, [](const int& n) -> std::optional<BarMessage> { return BarMessage{QStringLiteral("完成 %1").arg(n), BarKind::ok}; }));
    QCOMPARE(first->actionText(), std::optional<QString>(QStringLiteral("等一下…")));
    QCOMPARE(first->actionKind(), std::optional<int>(7));
    // A second action of the mode is refused, through any frame of it.
    QVERIFY(!first->startAction<int>(QStringLiteral("再来"), 0, [] { return 0; }, {}));
    QVERIFY(!first->startMove(ticks, MoveRequest{.paths = {QStringLiteral("/x")}}, {}, {}));
    QCOMPARE(holder.begunCount(), 1);

    // The frame that started it is hidden (left) and a new one shows: it
    // does not scan, it shows the wait.
    first->hide();
    CountingFrame second;
    second.bindAction(&holder);
    second.show();
    // Bound while the action runs, the new frame gets actionChanged instead of appeared, so it
    // starts no scan of its own.
    QCOMPARE(second.appearedCalls, 0);
    QVERIFY(second.changedCalls >= 1);
    QVERIFY(second.isMoving());
    QCOMPARE(second.actionText(), std::optional<QString>(QStringLiteral("等一下…")));
    // A frame of another part of the mode shows as usual, its actions off.
    CountingFrame pane;
    // A frame of another part still appears normally and counts as moving, but it gets neither the
    // label nor, later, the result.
    pane.setActionPart(QStringLiteral("other"));
    pane.bindAction(&holder);
    pane.show();
    QCOMPARE(pane.appearedCalls, 1);
    QVERIFY(pane.isMoving());
    QVERIFY(!pane.actionText());

    // The old frame goes before the end: the result still reaches the one on show.
    first.reset();
    gate.open();
    QVERIFY(SweepTest::waitFor([&] { return !holder.isRunning(); }));
    QCOMPARE(second.endedCalls, 1);
    QCOMPARE(second.bar(), std::optional<BarMessage>(BarMessage{QStringLiteral("完成 3"), BarKind::ok}));
    QVERIFY(!pane.bar());
    QCOMPARE(pane.endedCalls, 0);
    QVERIFY(!holder.hasEnded(QString()));   // shown once

    // An action that ends while no frame of its part shows keeps its bar
    // for the next one, once.
    QVERIFY(second.startAction<int>(QStringLiteral("再等"), 0, [] { return 1; },
                                    [](const int&) -> std::optional<BarMessage> { return BarMessage{QStringLiteral("又完成"), BarKind::warn}; }));
    // The frame is hidden as soon as the job starts, so the end arrives while no frame of the part
    // shows and is held: endedCalls stays 1 and hasEnded is true.
    second.hide();
    QVERIFY(SweepTest::waitFor([&] { return !holder.isRunning(); }));
    QCOMPARE(second.endedCalls, 1);
    QVERIFY(holder.hasEnded(QString()));
    // Shown again, the frame takes it.
    second.show();
    // Showing again hands over the held end: endedCalls goes to 2, the bar shows, and the held end
    // is cleared.
    QCOMPARE(second.endedCalls, 2);
    QCOMPARE(second.bar(), std::optional<BarMessage>(BarMessage{QStringLiteral("又完成"), BarKind::warn}));
    QVERIFY(!holder.hasEnded(QString()));
    QVERIFY(second.startAction<int>(QStringLiteral("再等"), 0, [] { return 1; },
                                    [](const int&) -> std::optional<BarMessage> { return BarMessage{QStringLiteral("又完成"), BarKind::warn}; }));
    second.hide();
    QVERIFY(SweepTest::waitFor([&] { return !holder.isRunning(); }));
    CountingFrame third;
    third.bindAction(&holder);
    third.show();
    // A frame shown for the first time, with no action running, still appears once and also takes
    // the held bar.
    QCOMPARE(third.appearedCalls, 1);
    QCOMPARE(third.bar(), std::optional<BarMessage>(BarMessage{QStringLiteral("又完成"), BarKind::warn}));
    QVERIFY(!holder.hasEnded(QString()));
}

// Deleting the ScreenJobs asks the running scan to stop and drops its result. The worker reads the
// stop flag only after the gate opens, which is after the deletion.
void TstScreenKit::scanStopRequestedAndResultDroppedWhenScreenGoes()
{
    Gate gate;
    std::atomic<bool> stopSeen{false};
    std::atomic<bool> finished{false};
    bool delivered = false;
    auto* screen = new QObject;
    auto* jobs = new ScreenJobs(screen);
    jobs->scan<int>(
        [gate, &stopSeen, &finished](const Platform::ScanStop& stop) {
            gate.wait();
            stopSeen = stop.stopRequested();
            finished = true;
            return 7;
        },
        [&delivered](int) { delivered = true; });
    delete jobs;
    delete screen;
    gate.open();
    QVERIFY(SweepTest::waitFor([&] { return finished.load(); }));
    // Waits for the pool work to drain before the flags are read.
    QVERIFY(SweepTest::backgroundDone());
    QVERIFY(stopSeen);
    QVERIFY(!delivered);
}

void TstScreenKit::longScansDoNotStarveShortWork()
{
    Gate gate;
    QObject owner;
    ScreenJobs jobs(&owner);
    // Scans go to their own pool; queuing two more than its threads leaves two waiting, while run
    // uses another pool.
    const int longThreads = Jobs::longScanPool().maxThreadCount();
    // Fill every long-scan thread (and more) with held scans...
    for (int i = 0; i < longThreads + 2; ++i)
        jobs.scan<int>([gate](const Platform::ScanStop&) { gate.wait(); return 0; }, [](int) {});
    // ... a short job still runs at once.
    bool shortDone = false;
    QThread* shortThread = nullptr;
    // The short job must finish on a worker thread even though every long-scan thread is held.
    jobs.run<QThread*>([] { return QThread::currentThread(); }, [&](QThread* t) {
        shortDone = true;
        shortThread = t;
    });
    QVERIFY(SweepTest::waitFor([&] { return shortDone; }));
    QVERIFY(shortThread != QThread::currentThread());
    // Opens the gate for the held scans and for the two queued ones.
    gate.open(longThreads + 2);
    QVERIFY(Jobs::longScanPool().waitForDone(5000));
}

// Quitting waits for every action to its end, also one that starts only
// while the short pool is full of reads held by a file system that does
// not answer (they never keep it from running); the held reads are given
// their grace and then given up: the quit says they still run.
void TstScreenKit::quittingWaitsForActionsNotForHeldReads()
{
    Gate held;
    // Reads fill every thread of the short pool, and each stays held until the gate opens.
    const int shortThreads = Jobs::shortPool().maxThreadCount();
    std::atomic<int> readsRunning{0};
    for (int i = 0; i < shortThreads; ++i) {
        Jobs::start(Jobs::JobKind::read, [held, &readsRunning] {
            ++readsRunning;
            held.wait();
            --readsRunning;
        });
    }
    QVERIFY(SweepTest::waitFor([&] { return readsRunning == shortThreads; }));
    std::atomic<bool> actionDone{false};
    // The action starts even with the short pool full, and it counts as a move in flight.
    Jobs::start(Jobs::JobKind::action, [&actionDone] {
        // The 300 ms sleep outlasts the 50 ms grace, so actionDone being true afterwards shows the
        // quit waited for the action past the grace.
        QThread::msleep(300);
        actionDone = true;
    });
    QCOMPARE(Platform::movesInFlight(), 1);
    // The quit returns false because the held reads still run after their grace.
    QVERIFY(!Jobs::stopAndWaitAll(std::chrono::milliseconds(50)));
    QVERIFY(actionDone);
    QCOMPARE(Platform::movesInFlight(), 0);
    QCOMPARE(readsRunning.load(), shortThreads);
    // Nothing held: the quit is over, everything has ended.
    held.open(shortThreads);
    QVERIFY(Jobs::stopAndWaitAll(std::chrono::milliseconds(5000)));
    QCOMPARE(readsRunning.load(), 0);
}

void TstScreenKit::paintedListClicks()
{
    CheckListModel model;
    const QList<QUuid> rows = ids(30);
    model.reset(rows);
    // The cells take the row text with tags as literal text, plus the file action cell that
    // clickAction targets.
    model.setCells([](int row, bool) {
        return RowCells{.cells = {RowParts::textCell(QStringLiteral("<b>行 %1</b>").arg(row), ThemeFont::system(13), QColor()),
                                  RowParts::fileActions()}};
    });
    CheckListView view(&model, twoColumns());
    view.resize(600, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy actions(&view, &CheckListView::actionTriggered);
    QSignalSpy doubles(&view, &CheckListView::rowDoubleClicked);

    ScreenTest::clickBox(&view, 2);
    QVERIFY(model.isTicked(rows.at(2)));
    ScreenTest::clickBox(&view, 2);
    QVERIFY(!model.isTicked(rows.at(2)));
    // A row far down the list.
    ScreenTest::clickBox(&view, 28);
    QVERIFY(model.isTicked(rows.at(28)));

    // Clicking action 1 of row 28 emits actionTriggered with (28, 1) and leaves the ticks as they
    // were: still one.
    ScreenTest::clickAction(&view, 28, 1);
    QCOMPARE(actions.count(), 1);
    QCOMPARE(actions.at(0).at(0).toInt(), 28);
    QCOMPARE(actions.at(0).at(1).toInt(), 1);
    QCOMPARE(model.tickedCount(), 1);

    ScreenTest::doubleClickRow(&view, 28);
    QCOMPARE(doubles.count(), 1);
    QCOMPARE(doubles.at(0).at(0).toInt(), 28);
    // A double click on the box is two clicks on it.
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, view.checkBoxRect(28).center());
    QCOMPARE(doubles.count(), 1);
    QVERIFY(model.isTicked(rows.at(28)));

    // From the keyboard: Space ticks the focused row.
    view.setFocus();
    // Space toggles the current row; Down then moves to row 6 and Space ticks that one.
    view.setCurrentIndex(model.index(5));
    QTest::keyClick(&view, Qt::Key_Space);
    QVERIFY(model.isTicked(rows.at(5)));
    QTest::keyClick(&view, Qt::Key_Down);
    QTest::keyClick(&view, Qt::Key_Space);
    QVERIFY(model.isTicked(rows.at(6)));
    // Outside data is never rich text: the row reads as written.
    QCOMPARE(model.data(model.index(3), Qt::DisplayRole).toString(), QStringLiteral("<b>行 3</b>"));
}

void TstScreenKit::headerBoxFollowsModel()
{
    CheckListModel model;
    model.reset(ids(2));
    // Empty cells are enough, since only the header box and the counts are checked.
    model.setCells([](int, bool) { return RowCells{}; });
    ListPanel panel(twoColumns(), &model);
    panel.resize(600, 300);
    panel.show();
    // The header box mirrors allTicked, and a click on it runs toggleAll. After one row is
    // unticked it shows unchecked, so the next click ticks all again.
    QCheckBox* box = panel.header()->checkBox();
    QCOMPARE(box->objectName(), QStringLiteral("selectAll"));
    QTest::mouseClick(box, Qt::LeftButton);
    QCOMPARE(model.tickedCount(), 2);
    QVERIFY(box->isChecked());
    model.toggle(0);
    QVERIFY(!box->isChecked());
    // A click while it shows unticked ticks all again.
    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(box->isChecked());
    QTest::mouseClick(box, Qt::LeftButton);
    QCOMPARE(model.tickedCount(), 0);
    QVERIFY(!box->isChecked());

    // With no rows the panel shows empty, and a click leaves the box unchecked, as toggleAll on
    // zero rows ticks nothing.
    model.reset({});
    QVERIFY(panel.showsEmpty());
    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(!box->isChecked());
}

void TstScreenKit::showOnceIgnoresLaterShows()
{
    QWidget window;
    // The frame sits inside a window, so showing, hiding, minimising and restoring the window
    // reach it as they would in the application.
    auto* frame = new ProbeFrame;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(frame);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(frame->appearedCount, 1);
    // Hidden and shown again (minimised and restored, covered and shown).
    window.hide();
    window.show();
    window.showMinimized();
    window.showNormal();
    // Runs the pending show and state events before the count is read again.
    QApplication::processEvents();
    QCOMPARE(frame->appearedCount, 1);
}

void TstScreenKit::confirmationOpensAndCloses()
{
    ProbeFrame frame;
    frame.resize(800, 600);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    int confirmed = 0;
    // Opens the confirmation three times, closing it by Cancel, by a click on the dimmed layer and
    // by Confirm; only Confirm runs onConfirm.
    frame.openConfirm(ConfirmSpec{.title = QStringLiteral("⚠ 最终确认"),
                                  .message = QStringLiteral("以下 **1** 个文件"),
                                  .items = {ConfirmItem{.size = 10, .text = QStringLiteral("~/a")}},
                                  .confirmTitle = QStringLiteral("确认"),
                                  .destructive = false,
                                  .onConfirm = [&] { ++confirmed; }});
    QVERIFY(frame.isConfirmVisible());
    QTest::mouseClick(frame.confirmPanel()->cancelButton(), Qt::LeftButton);
    QVERIFY(!frame.isConfirmVisible());
    QCOMPARE(confirmed, 0);

    frame.openConfirm(ConfirmSpec{.title = QStringLiteral("t"), .onConfirm = [&] { ++confirmed; }});
    // The dimmed layer is the panel's parent, and (5, 5) lies outside the panel.
    QWidget* overlay = frame.confirmPanel()->parentWidget();
    // A click on the dimmed layer, away from the panel, closes it.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!frame.isConfirmVisible());

    frame.openConfirm(ConfirmSpec{.title = QStringLiteral("t"), .onConfirm = [&] { ++confirmed; }});
    QTest::mouseClick(frame.confirmPanel()->confirmButton(), Qt::LeftButton);
    QCOMPARE(confirmed, 1);
}

QTEST_MAIN(TstScreenKit)
// A file replaced at a listed path by one of another size is not passed to
// the move: it keeps its place and gets a failed line; the rest move, in
// order.
void TstScreenKit::batchSkipsFilesChangedSinceListed()
{
    FixtureHome home;
    const QString same = home.makeFile(QStringLiteral("same.bin"), 100);
    const QString grown = home.makeFile(QStringLiteral("grown.bin"), 200);
    const QString gone = home.filePath(QStringLiteral("gone.bin"));
    // Every listed size is 100: same.bin matches, grown.bin is 200 bytes on disk, and gone.bin was
    // never made.
    const QHash<QString, qint64> listed{{same, 100}, {grown, 100}, {gone, 100}};
    QStringList passed;
    // runAsListed checks each path, hands only the kept ones to the move in their order, and puts
    // each result back at its path's place; a skipped path gets a failed line.
    const BatchResult r = MoveFlow::runAsListed(
        [&passed](const QStringList& p) {
            passed = p;
            BatchResult out;
            for (const QString& path : p)
                out.results.append(ReportItem(path, 1, true, std::nullopt));
            return out;
        },
        [&listed](const QString& path) { return MoveFlow::regularFileStillOfSize(path, listed.value(path)); },
        QStringLiteral("文件在扫描后已变化，未移动："), {same, grown, gone});
    // Only grown.bin, present at a size other than the one listed, is held back; the missing
    // gone.bin is still handed to the move.
    QCOMPARE(passed, (QStringList{same, gone}));
    QCOMPARE(r.results.size(), 3);
    QVERIFY(r.results.at(0).ok && r.results.at(2).ok);
    QVERIFY(!r.results.at(1).ok);
    QCOMPARE(r.results.at(1).path, grown);
    // The error is the given prefix followed directly by the path.
    QCOMPARE(r.results.at(1).error, std::optional<QString>(QStringLiteral("文件在扫描后已变化，未移动：") + grown));
}

#include "tst_screen_kit.moc"
