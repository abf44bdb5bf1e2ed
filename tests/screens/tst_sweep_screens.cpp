// The one-click, deep clean and privacy screens driven offscreen with fake
// ports: stages, ticks, confirmations, acts on a worker, outcome lines,
// deferred rescans, sub-tabs, the whitelist and the privacy panel.

#include "app/components/ConfirmPanel.h"
#include "app/components/LoadingView.h"
#include "app/components/ResultBar.h"
#include "app/components/StatCard.h"
#include "app/components/TCCBanner.h"
#include "app/components/Theme.h"
#include "engines/CacheScanner.h"
#include "model/NumberText.h"
#include "platform/Platform.h"
#include "screen_test_support.h"
#include "screens/kit/SegmentedPicker.h"
#include "screens/sweep/DeepCleanTabView.h"
#include "screens/sweep/OneClickRows.h"
#include "screens/sweep/OneClickScanTabView.h"
#include "screens/sweep/PrivacyTabView.h"
#include "support/FixtureHome.h"
#include "sweep_fixtures.h"
#include "platform/PlaceTexts.h"
#include "support/Settle.h"

#include <QAtomicInt>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace Sweep;
using namespace SweepFixtures;
using Kind = OneClickScanTabView::PendingAction;

namespace {

// Looks the child up by object name, searching the whole subtree. Qt returns null when no child
// has that name, and the tests use the result directly.
template <typename T>
T* child(QObject* parent, const char* name)
{
    return parent->findChild<T*>(QString::fromLatin1(name));
}

// A one-click scan that counts its calls and can hold each stage.
struct FakeOneClick {
    // The counter is shared and atomic. Every copy of the fixture and every function built by fn()
    // bumps the same count, and the test reads it with loadAcquire while a scan may still be
    // running away from the test's own thread.
    std::shared_ptr<QAtomicInt> calls = std::make_shared<QAtomicInt>(0);
    // Read once, when fn() builds the scan function. Setting it after ports() has been taken
    // leaves that scan unheld.
    std::shared_ptr<bool> holdStages = std::make_shared<bool>(false);
    // The scan function waits on its own copy of this gate. Each open() the test makes on this
    // member releases one of those waits, so the copies share one state.
    ScreenTest::Gate gate;
    // Read only when a scan finishes, through (*make)(). A test can swap in a different result
    // even after the view has copied its ports, and the next scan returns it.
    std::shared_ptr<std::function<OneClickScanResult()>> make =
        std::make_shared<std::function<OneClickScanResult()>>([] { return oneClick(); });

    // Builds a scan that bumps the counter and reports four stages (0.05 cache, 0.35 process, 0.72
    // autostart, 1.0 finished), then returns (*make)(). When holding, it stops on the gate before
    // the 0.35, 0.72 and 1.0 reports, so the test opens the gate three times per held scan.
    std::function<OneClickScanResult(OneClickPorts::Progress, const Platform::ScanStop&)> fn() const
    {
        // Each shared pointer and the gate are copied into locals so the lambda holds its own
        // references and does not capture this. The function can then outlive the fixture object
        // it came from.
        auto calls = this->calls;
        auto hold = this->holdStages;
        auto gate = this->gate;
        auto make = this->make;
        // The flag is taken by value here. This is why setting holdStages after ports() has no
        // effect on scans already wired in.
        const bool holding = *hold;
        // The stop token is ignored, so this fake runs every stage to the end whatever the view
        // asks.
        return [calls, gate, make, holding](const OneClickPorts::Progress& progress, const Platform::ScanStop&) {
            calls->fetchAndAddOrdered(1);
            progress(0.05, OneClickStage::cache);
            if (holding)
                gate.wait();
            progress(0.35, OneClickStage::process);
            if (holding)
                gate.wait();
            progress(0.72, OneClickStage::autostart);
            if (holding)
                gate.wait();
            progress(1.0, OneClickStage::finished);
            // The result is built only after the finished report. A make function swapped in while
            // a scan is held still shapes that scan's result.
            return (*make)();
        };
    }
};

// Fake one-click ports whose state lives in shared pointers. What the view's worker-side calls
// record (moved batches, ended pids, autostart calls) stays readable from the fixture the test
// holds.
struct OneClickFixture {
    FakeOneClick scan;
    // Records the batch sizes handed to the cache move and can refuse paths or throw on chosen
    // calls. The tests read it through caches.sizes() and caches.state.
    ScreenTest::FakeMove caches;
    // Each pid passed to endProcess, in call order. Refused pids are recorded too, before the
    // refusal is returned.
    std::shared_ptr<QList<qint32>> ended = std::make_shared<QList<qint32>>();
    // Pids for which endProcess reports failure by returning false.
    std::shared_ptr<QSet<qint32>> refusePids = std::make_shared<QSet<qint32>>();
    // One entry per autostart call, written as "disable:" or "remove:" followed by the item name.
    std::shared_ptr<QStringList> autostartCalls = std::make_shared<QStringList>();
    // Names for which disable and remove return a failed AutostartActionResult carrying a message.
    std::shared_ptr<QSet<QString>> refuseAutostart = std::make_shared<QSet<QString>>();
    ScreenTest::Gate actGate;
    // Unlike holdStages, this is read inside the cache-clean call on every call. Setting it before
    // or after ports() both hold the act.
    std::shared_ptr<bool> holdAct = std::make_shared<bool>(false);

    // Wires every fake into an OneClickPorts. Each call builds fresh functions, but they all share
    // this fixture's counters and lists.
    OneClickPorts ports() const
    {
        OneClickPorts p;
        p.scan = scan.fn();
        auto move = caches.fn();
        auto hold = holdAct;
        auto gate = actGate;
        // With holdAct set, each call to cleanCaches waits on actGate before moving, so every
        // batch waits for its own open.
        p.cleanCaches = [move, hold, gate](const QStringList& paths) {
            if (*hold)
                gate.wait();
            return move(paths);
        };
        // The real batch limit is used, so the batch sizes checked below follow the product's
        // rule. For example, 23 entries split into 10, 10 and 3.
        p.maxBatch = CacheScanner::maxBatch;
        auto ended = this->ended;
        auto refuse = refusePids;
        // The pid is appended before the refusal check, so a refused process still appears in
        // ended. Success is reported for any pid not in refusePids.
        p.endProcess = [ended, refuse](const ProcessPortItem& item) {
            ended->append(item.pid);
            return !refuse->contains(item.pid);
        };
        auto calls = autostartCalls;
        auto refuseA = refuseAutostart;
        // A refused name yields false with a failure message built from the name. The outcome line
        // quotes that message; the "remove failing" row expects the a1 and a2 messages.
        p.disableAutostart = [calls, refuseA](const AutostartItem& item) {
            calls->append(QStringLiteral("disable:") + item.name);
            return refuseA->contains(item.name) ? AutostartActionResult(false, QStringLiteral("禁用失败：") + item.name)
                                                : AutostartActionResult(true, item.name);
        };
        // Same rule as disable, with the remove message. The call is logged as "remove:" plus the
        // name.
        p.removeAutostart = [calls, refuseA](const AutostartItem& item) {
            calls->append(QStringLiteral("remove:") + item.name);
            return refuseA->contains(item.name) ? AutostartActionResult(false, QStringLiteral("移除失败：") + item.name)
                                                : AutostartActionResult(true, item.name);
        };
        return p;
    }
};

// Gives every screen the same 1032×760 size, shows it, and waits until it is exposed, ignoring
// whether that wait succeeded. The screens start their first scan on show: before this call, the
// one-click view still reports no content.
QWidget* showScreen(QWidget* view)
{
    view->resize(1032, 760);
    view->show();
    (void)QTest::qWaitForWindowExposed(view);
    return view;
}

// Needs both a result and no scan running. A rescan keeps the previous result on show, so checking
// the result alone could pass on stale data.
bool scanDone(const OneClickScanTabView& view)
{
    return SweepTest::waitFor([&] { return view.result().has_value() && !view.isScanning(); });
}

// The act is over once nothing is acting and the outcome line is present. A bar left by an earlier
// step would also satisfy the second half.
bool actDone(const OneClickScanTabView& view)
{
    return SweepTest::waitFor([&] { return !view.acting().has_value() && view.bar().has_value(); });
}

// Builds n cache entries named c00, c01 and so on, using two-digit zero padding, under root. Sizes
// start at 1000 bytes and drop by one per entry, so n = 3 gives 1000, 999 and 998. The padding
// matches the refused paths "/home/demo/.cache/c00" and "/home/demo/.cache/c01" set up in
// oneClickOutcomes.
CacheScanResult cacheList(int n, const QString& root = QStringLiteral("/home/demo/.cache"))
{
    QList<CacheItem> items;
    for (int i = 0; i < n; ++i)
        items << CacheItem(root + QStringLiteral("/c%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("c%1").arg(i, 2, 10, QLatin1Char('0')),
                           1000 - i, QString(), QStringLiteral("缓存目录"), false);
    return CacheScanResult{n, 0, 0.1, false, 0, items};
}

} // namespace

class TstSweepScreens : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    // One-click scan.
    void oneClickStagesInOrderWithElapsedTime();
    void oneClickTickRulesAndSelectAll();
    void oneClickRowsLookAndClicks();
    void oneClickNeverOffersAnUnreadableCache();
    void oneClickTicksDuringRescan();
    void oneClickEmptyPressWarns_data();
    void oneClickEmptyPressWarns();
    void oneClickConfirmationTexts_data();
    void oneClickConfirmationTexts();
    void oneClickOutcomes_data();
    void oneClickOutcomes();
    void oneClickActRunsOffTheWindowThread();
    void oneClickDeferredRescan();
    void oneClickStaleConfirmationWarns();
    void oneClickActsOnlyOnWhatWasListed_data();
    void oneClickActsOnlyOnWhatWasListed();

    // Deep clean.
    void deepCleanSubTabsRescan();
    void deepCleanMoveOutlivesItsPane();
    void cachePaneMoveAndStaleTicks();
    void cachePaneProtectedTickWarns();
    void panesSayWhyARowIsKept();
    void panesMoveOnlyWhatWasListed_data();
    void panesMoveOnlyWhatWasListed();
    void residualPaneTicksAndMove();
    void residualBannerKeepsTheRowsItActsOn();
    void whiteListPane();

    // Privacy.
    void privacyCardsTicksAndGuardedScan();
    void privacyPanelBackdropAndOutcome();

private:
    // One fixture home serves the whole test case. It is created first in initTestCase and
    // released last in cleanupTestCase.
    std::unique_ptr<FixtureHome> m_home;
};

void TstSweepScreens::initTestCase()
{
    // The fixture home is made before the theme resources load, and before any view is built.
    m_home = std::make_unique<FixtureHome>();
    QVERIFY(m_home->isValid());
    Theme::initResources();
}

void TstSweepScreens::cleanupTestCase()
{
    // Pending events are delivered while the fixture home still exists, and only then is it torn
    // down.
    QApplication::processEvents();
    m_home.reset();
}

// --- One-click --------------------------------------------------------------------

void TstSweepScreens::oneClickStagesInOrderWithElapsedTime()
{
    // Every stage is held here, so the test can check the label and progress of each stage before
    // letting the scan go on.
    OneClickFixture fx;
    *fx.scan.holdStages = true;
    OneClickScanTabView view({}, fx.ports());
    auto* bar = child<QProgressBar>(&view, "progressBar");
    auto* scanButton = child<QPushButton>(&view, "scanButton");
    auto* time = child<QLabel>(&view, "timeLabel");

    // Before the first scan: empty bar, "尚未扫描", the empty state.
    QCOMPARE(view.stageText(), QStringLiteral("尚未扫描"));
    // Until the view is shown, no scan has run: the bar is at zero and the content is nothing.
    QCOMPARE(bar->value(), 0);
    QCOMPARE(scanButton->text(), QStringLiteral("开始一键扫描"));
    QCOMPARE(view.content(), ScreenFrame::Content::nothing);

    // Showing starts the first scan. The assertions that follow see it running, with the scan
    // button disabled and relabelled.
    showScreen(&view);
    QVERIFY(view.isScanning());
    QVERIFY(!scanButton->isEnabled());
    QCOMPARE(scanButton->text(), QStringLiteral("扫描中…"));
    QVERIFY(view.progressValue() >= 0.02);
    // Stage text arrives from the scan's progress callback through the event loop, so it is polled
    // rather than read at once.
    QVERIFY(SweepTest::waitFor([&] { return view.loadingView()->text() == QStringLiteral("正在扫描缓存文件…"); }));

    // The elapsed time is redrawn while the stage is held.
    QVERIFY(time->text().startsWith(QStringLiteral("已用时 ")));
    // The time label is redrawn by a timer while the scan is held. A change in its text proves the
    // timer keeps firing during the stage.
    const QString first = time->text();
    QVERIFY(SweepTest::waitFor([&] { return time->text() != first; }));
    QVERIFY(time->text().endsWith(QStringLiteral(" 秒")));

    // A second press does nothing while the scan runs.
    view.startScan();
    // The scan function was entered only once: the press during the running scan started nothing.
    QCOMPARE(fx.scan.calls->loadAcquire(), 1);

    // Each open releases one of the three held waits. This one lets the scan report 0.35 and the
    // process stage.
    fx.scan.gate.open();
    QVERIFY(SweepTest::waitFor([&] { return view.loadingView()->text() == QStringLiteral("正在枚举后台运行程序…"); }));
    // The stored progress is exactly the fake's 0.35, whereas progressValue was only bounded from
    // below earlier.
    QCOMPARE(view.progress(), 0.35);
    fx.scan.gate.open();
    QVERIFY(SweepTest::waitFor([&] { return view.loadingView()->text() == QStringLiteral("正在读取开机自启动项…"); }));
    fx.scan.gate.open();
    QVERIFY(scanDone(view));

    // The finished report of 1.0 fills the bar to its maximum.
    QCOMPARE(bar->value(), bar->maximum());
    QCOMPARE(view.stageText(), QStringLiteral("三类结果已就绪"));
    // This exact text does not depend on how long the test held each stage. Once a scan is over,
    // the times shown come from the result the fake returned, not from the running clock.
    QCOMPARE(time->text(), QStringLiteral("总耗时 3.2 秒（缓存 2.1s · 进程 0.6s · 自启动 0.5s）"));
    QCOMPARE(scanButton->text(), QStringLiteral("重新扫描"));
    // The finish time shown also comes from the result, not from the wall clock.
    QCOMPARE(child<QLabel>(&view, "finishedLabel")->text(), QStringLiteral("扫描完成于 14:03:27"));
    QCOMPARE(view.content(), ScreenFrame::Content::list);
    // All cache entries are counted, only the unprotected ones sized; every process counts.
    QCOMPARE(view.findChildren<StatCard*>().at(0)->value(), NumberText::humanSize((812 + 96 + 12) * kMiB + 300 * 1024));
    QCOMPARE(view.findChildren<StatCard*>().at(1)->value(), QStringLiteral("5 个"));

    // A time stamp ticking no more once the scan is over: past the time
    // its next tick would be due, it still reads the same.
    const QString done = time->text();
    // Runs the event loop until timers due within 300 ms have fired, which is past the next redraw
    // of an elapsed-time label.
    QVERIFY(SweepTest::timersDueBy(300));
    QCOMPARE(time->text(), done);
}

void TstSweepScreens::oneClickTickRulesAndSelectAll()
{
    // The scan is not held, so showing the view runs it straight through.
    OneClickFixture fx;
    OneClickScanTabView view({}, fx.ports());
    showScreen(&view);
    QVERIFY(scanDone(view));
    const OneClickScanResult r = *view.result();

    // Entries that may not be acted on refuse their ticks.
    view.toggleCache(r.cache.items.at(1));        // com.apple.Safari, protected
    view.toggleProcess(r.processes.at(1));        // systemd, protected
    view.toggleProcess(r.processes.at(3));        // /usr/sbin/cupsd, not offered
    view.toggleAutostart(r.autostart.items.at(2));  // system agent
    // Each of the four refused toggles left every selection set empty.
    QVERIFY(view.selectedCache().isEmpty());
    QVERIFY(view.selectedProcess().isEmpty());
    QVERIFY(view.selectedAutostart().isEmpty());

    // Select-all replaces the set with exactly the eligible keys.
    view.toggleCache(r.cache.items.at(0));
    view.toggleCache(r.cache.items.at(0));  // unticked by hand
    view.toggleCache(r.cache.items.at(2));
    view.selectAllCache();
    // Select-all yields entries 0, 2, 3 and 4, leaving out protected entry 1, whatever the earlier
    // hand ticks were.
    QCOMPARE(view.selectedCache(), (QSet<QString>{r.cache.items.at(0).path, r.cache.items.at(2).path, r.cache.items.at(3).path,
                                                  r.cache.items.at(4).path}));
    view.selectAllProcesses();
    // 4242 and 5120 are the only processes that may be ended. The protected and not-offered pids
    // from the result stay out.
    QCOMPARE(view.selectedProcess(), (QSet<qint64>{4242, 5120}));
    view.selectAllAutostart();
    QCOMPARE(view.selectedAutostart(), (QSet<QUuid>{r.autostart.items.at(0).id, r.autostart.items.at(1).id}));

    // A rescan empties every selection at its start and keeps the old sections.
    *fx.scan.holdStages = true;
    // The flag is set after the view copied its ports, so this rescan runs straight through. The
    // lines below check what startScan itself does, before the result arrives.
    view.startScan();  // ports were copied: this one does not hold
    // The selections are emptied synchronously by startScan, before any new result exists.
    QVERIFY(view.selectedCache().isEmpty() && view.selectedProcess().isEmpty() && view.selectedAutostart().isEmpty());
    QCOMPARE(view.content(), ScreenFrame::Content::list);
    // Select-all is disabled while the rescan runs, even though the old list is still on show.
    QVERIFY(!child<QPushButton>(&view, "cacheSelectAll")->isEnabled());
    QVERIFY(scanDone(view));
}

// The cache stage's folder that cannot be read: shown so, without a size,
// never ticked by hand or by select-all, never counted as cleanable.
void TstSweepScreens::oneClickNeverOffersAnUnreadableCache()
{
    // The result is replaced before the view exists. Since make is read at call time, the first
    // scan already returns the kept-reason caches.
    OneClickFixture fx;
    *fx.scan.make = [] {
        OneClickScanResult r = oneClick();
        r.cache = cachesKeptForEachReason();
        return r;
    };
    OneClickScanTabView view({}, fx.ports());
    showScreen(&view);
    QVERIFY(scanDone(view));
    const QList<CacheItem>& items = view.result()->cache.items;
    // In this fixture the unreadable folder is the last cache entry.
    const int locked = int(items.size()) - 1;
    QVERIFY(items.at(locked).isUnreadable);

    const OneClickRowLook row = view.cacheList()->rows().at(locked);
    QVERIFY(!row.active);
    QCOMPARE(row.tags.size(), 1);
    QCOMPARE(row.tags.at(0).text, QStringLiteral("无法读取"));
    QCOMPARE(row.right.at(0).text, QStringLiteral("—"));
    view.toggleCache(items.at(locked));
    QVERIFY(view.selectedCache().isEmpty());
    view.selectAllCache();
    // Select-all ticks every other cleanable entry (four of them) and passes by the unreadable
    // one.
    QCOMPARE(view.selectedCache().size(), 4);
    QVERIFY(!view.selectedCache().contains(items.at(locked).path));
    // The result's own cleanable list agrees with the screen and also leaves the unreadable folder
    // out.
    QCOMPARE(view.result()->cleanableCacheItems().size(), 4);
}

void TstSweepScreens::oneClickRowsLookAndClicks()
{
    OneClickFixture fx;
    OneClickScanTabView view({}, fx.ports());
    showScreen(&view);
    QVERIFY(scanDone(view));
    OneClickList* caches = view.cacheList();
    // The fixture's five cache entries each make one row, protected ones included.
    QCOMPARE(caches->rows().size(), 5);

    // A click anywhere on an active row (its size included) toggles it once.
    const QRect row0 = caches->rowRect(0);
    // The click lands 20 pixels inside the row's right edge, on the size text, to show that the
    // whole row is the hit area.
    QTest::mouseClick(caches->viewport(), Qt::LeftButton, {}, QPoint(row0.right() - 20, row0.center().y()));
    QCOMPARE(view.selectedCache(), QSet<QString>{view.result()->cache.items.at(0).path});
    QVERIFY(caches->rows().at(0).checked);
    // A protected row ignores clicks.
    QTest::mouseClick(caches->viewport(), Qt::LeftButton, {}, caches->rowRect(1).center());
    QCOMPARE(view.selectedCache().size(), 1);

    // What the rows show.
    const OneClickRowLook protectedRow = caches->rows().at(1);
    QVERIFY(!protectedRow.active);
    QCOMPARE(protectedRow.tags.size(), 1);
    QCOMPARE(protectedRow.tags.at(0).text, QStringLiteral("受保护"));
    // The first process row carries the pid tag and an AI tag marked as danger, plus a ports line
    // on the right.
    const OneClickRowLook ollama = view.processList()->rows().at(0);
    QCOMPARE(ollama.tags.at(0).text, QStringLiteral("PID 4242"));
    QCOMPARE(ollama.tags.at(1).text, QStringLiteral("AI"));
    QVERIFY(ollama.tags.at(1).danger);
    QCOMPARE(ollama.right.at(1).text, QStringLiteral("端口 11434"));
    const OneClickRowLook mystery = view.processList()->rows().at(4);
    QCOMPARE(mystery.lines.at(0).text, QStringLiteral("—"));
    // A process without listening ports gets only one right-hand line.
    QCOMPARE(mystery.right.size(), 1);  // no ports line
    const OneClickRowLook cups = view.processList()->rows().at(3);
    QVERIFY(!cups.active);
    QCOMPARE(cups.tags.size(), 1);  // only the PID: not protected, just not offered
    const OneClickRowLook systemAgent = view.autostartList()->rows().at(2);
    QVERIFY(!systemAgent.active);
    QVERIFY(systemAgent.tags.at(0).danger);
    QCOMPARE(systemAgent.tags.at(1).text, QStringLiteral("只读"));
    QCOMPARE(systemAgent.right.at(0).text, QStringLiteral("系统级"));
    const OneClickRowLook userAgent = view.autostartList()->rows().at(1);
    QVERIFY(!userAgent.tags.at(0).danger);
    QCOMPARE(userAgent.tags.at(1).text, Platform::placeText(QStringLiteral("未装载")));

    // Names and command lines are plain text in the tooltip, never markup.
    const QString tip = view.cacheList()->model()->index(4, 0).data(Qt::ToolTipRole).toString();
    QVERIFY(tip.contains(QStringLiteral("&lt;b&gt;x&lt;/b&gt;")));
    QVERIFY(!tip.contains(QStringLiteral("<b>x")));
}

void TstSweepScreens::oneClickTicksDuringRescan()
{
    // The first scan is a plain one. The rescans below change the result so that ticks made on old
    // rows can be matched against new rows.
    OneClickFixture fx;
    OneClickScanTabView view({}, fx.ports());
    showScreen(&view);
    QVERIFY(scanDone(view));
    const OneClickScanResult first = *view.result();

    // The rescan reuses pid 5120 for another program and drops one cache entry.
    *fx.scan.make = [] {
        OneClickScanResult r = oneClick();
        r.processes[2] = ProcessPortItem(5120, QStringLiteral("other"), 0, 0, QStringLiteral("/opt/homebrew/bin/other"), {}, false, false);
        r.cache.items.removeAt(2);
        return r;
    };
    // The rescan starts, but its result is delivered through the event loop. The toggles below
    // therefore land on the earlier rows while the scan is still running.
    view.startScan();
    // Ticks made on the earlier rows while the rescan runs.
    view.toggleProcess(first.processes.at(0));  // ollama, listed again
    view.toggleProcess(first.processes.at(2));  // node, its pid now another program
    view.toggleCache(first.cache.items.at(0));  // listed again
    view.toggleCache(first.cache.items.at(2));  // gone
    QVERIFY(scanDone(view));
    // Of the two processes ticked during the rescan, only 4242 survives. 5120 now names another
    // program, so its tick is dropped.
    QCOMPARE(view.selectedProcess(), QSet<qint64>{4242});
    // Only the cache path listed again keeps its tick; the removed entry's tick is gone.
    QCOMPARE(view.selectedCache(), QSet<QString>{first.cache.items.at(0).path});

    // Another run of the same program, with the same command line, that
    // got pid 4242 again: not the process the user ticked.
    *fx.scan.make = [] {
        OneClickScanResult r = oneClick();
        r.processes[0].startTime += 100;
        return r;
    };
    view.startScan();
    // startScan has just emptied the selection, so the tick is set again here. The guard keeps a
    // toggle from unticking it if it was somehow kept.
    if (!view.selectedProcess().contains(4242))
        view.toggleProcess(first.processes.at(0));
    QCOMPARE(view.selectedProcess(), QSet<qint64>{4242});
    QVERIFY(scanDone(view));
    // Once the new result lands, the differing start time clears the 4242 tick.
    QVERIFY(view.selectedProcess().isEmpty());
}

void TstSweepScreens::oneClickEmptyPressWarns_data()
{
    // The action kind is stored as an int so it fits a test data column, and is cast back to Kind
    // in the test.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("warning");
    QTest::newRow("caches") << int(Kind::cleanCache) << "cleanCacheButton" << QStringLiteral("请先勾选要清理的缓存条目");
    QTest::newRow("processes") << int(Kind::killProcesses) << "killButton" << QStringLiteral("请先勾选要结束的进程");
    QTest::newRow("disable") << int(Kind::disableAutostart) << "disableButton" << QStringLiteral("请先勾选要禁用的自启动项");
    QTest::newRow("remove") << int(Kind::removeAutostart) << "removeButton" << QStringLiteral("请先勾选要移除的自启动项");
}

void TstSweepScreens::oneClickEmptyPressWarns()
{
    QFETCH(int, kind);
    QFETCH(QString, button);
    QFETCH(QString, warning);
    OneClickFixture fx;
    OneClickScanTabView view({}, fx.ports());
    showScreen(&view);
    QVERIFY(scanDone(view));
    // The button is found by the object name from the data row.
    auto* b = view.findChild<QPushButton*>(button);
    // With nothing ticked the button is disabled. request() is called directly so that the warning
    // path is still tested.
    QVERIFY(!b->isEnabled());
    view.request(static_cast<Kind>(kind));
    // An empty request never opens the confirmation; it only puts a warning on the bar.
    QVERIFY(!view.isConfirmVisible());
    QCOMPARE(view.bar()->text, warning);
    QCOMPARE(view.bar()->kind, BarKind::warn);

    // Ticked: enabled, and the caption counts the derived list.
    view.selectAllCache();
    view.selectAllProcesses();
    view.selectAllAutostart();
    QVERIFY(b->isEnabled());
    // The caption counts what would be acted on: four cleanable caches, two of each other kind.
    QVERIFY(b->text().endsWith(kind == int(Kind::cleanCache) ? QStringLiteral("（4）") : QStringLiteral("（2）")));
}

void TstSweepScreens::oneClickConfirmationTexts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("confirm");
    // Ticking cache entries 0 and 2 gives 812 plus 96 MiB. Shown as 908.0 MB, this is the total
    // quoted in the message.
    QTest::newRow("caches") << int(Kind::cleanCache) << QStringLiteral("清理缓存确认")
                            << QStringLiteral("将把以下 2 个缓存条目（共 908.0 MB）移入回收站，可从回收站恢复：")
                            << QStringList{QStringLiteral("google-chrome"), QStringLiteral("pip")} << QStringLiteral("确定清理");
    QTest::newRow("processes") << int(Kind::killProcesses) << QStringLiteral("结束进程确认")
                               << QStringLiteral("将结束以下 2 个进程（不会删除文件，但可能导致未保存内容丢失）：")
                               << QStringList{QStringLiteral("ollama（PID 4242）"), QStringLiteral("node（PID 5120）")} << QStringLiteral("确定结束");
    // The autostart texts are compared after Platform::placeText, the same call used for the
    // expected text elsewhere.
    QTest::newRow("disable") << int(Kind::disableAutostart) << QStringLiteral("禁用自启动项确认")
                             << Platform::placeText(QStringLiteral("将禁用以下 2 个用户级自启动项（plist 保留，可随时恢复）："))
                             << QStringList{Platform::placeText(QStringLiteral("Dropbox［用户级 LaunchAgents］")), Platform::placeText(QStringLiteral("syncthing.service［用户级 LaunchAgents］"))}
                             << QStringLiteral("确定禁用");
    QTest::newRow("remove") << int(Kind::removeAutostart) << QStringLiteral("移除自启动项确认")
                            << Platform::placeText(QStringLiteral("将移除以下 2 个自启动项（登录项直接移出登录项列表；用户级 plist 移入回收站可恢复）："))
                            << QStringList{Platform::placeText(QStringLiteral("Dropbox［用户级 LaunchAgents］")), Platform::placeText(QStringLiteral("syncthing.service［用户级 LaunchAgents］"))}
                            << QStringLiteral("确定移除");
}

void TstSweepScreens::oneClickConfirmationTexts()
{
    QFETCH(int, kind);
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(QStringList, items);
    QFETCH(QString, confirm);
    OneClickFixture fx;
    OneClickScanTabView view({}, fx.ports());
    showScreen(&view);
    QVERIFY(scanDone(view));
    // The result is copied, so the toggles below still refer to valid items if the view replaces
    // its result.
    const OneClickScanResult r = *view.result();
    view.toggleCache(r.cache.items.at(0));
    view.toggleCache(r.cache.items.at(2));
    view.selectAllProcesses();
    view.selectAllAutostart();

    view.request(static_cast<Kind>(kind));
    QVERIFY(view.isConfirmVisible());
    ConfirmPanel* panel = view.confirmPanel();
    QVERIFY(panel->isDestructive());
    QCOMPARE(panel->titleLabel()->text(), title);
    // The label may hold the message as rich text, with the message escaped inside it, or as the
    // plain string. Either form passes.
    QCOMPARE(panel->messageLabel()->text().contains(message.toHtmlEscaped()) || panel->messageLabel()->text() == message, true);
    QStringList shown;
    for (int i = 0; i < panel->listView()->model()->rowCount(); ++i)
        shown << panel->listView()->model()->index(i, 0).data(Qt::DisplayRole).toString();
    QCOMPARE(shown.size(), items.size());
    for (int i = 0; i < items.size(); ++i)
        QVERIFY2(shown.at(i).contains(items.at(i)), qPrintable(shown.at(i)));
    QCOMPARE(panel->confirmButton()->text(), confirm);

    // Cancel acts on nothing and keeps the ticks.
    const auto ticked = view.selectedCache().size() + view.selectedProcess().size() + view.selectedAutostart().size();
    QTest::mouseClick(panel->cancelButton(), Qt::LeftButton);
    QVERIFY(SweepTest::waitFor([&] { return !view.isConfirmVisible(); }));
    QCOMPARE(view.selectedCache().size() + view.selectedProcess().size() + view.selectedAutostart().size(), ticked);
    // Cancel reached no fake: no move batches, no ended pids and no autostart calls.
    QVERIFY(fx.caches.sizes().isEmpty() && fx.ended->isEmpty() && fx.autostartCalls->isEmpty());
    QVERIFY(!view.pending().has_value());
}

void TstSweepScreens::oneClickOutcomes_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("cacheCount");
    QTest::addColumn<QList<int>>("throwOn");
    QTest::addColumn<int>("refused");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("barKind");
    // Three entries at the fake's 1000 bytes each make 3000 bytes, and 3000 / 1024 prints as 2.93
    // KB.
    QTest::newRow("caches ok") << int(Kind::cleanCache) << 3 << QList<int>{} << 0
                               << QStringLiteral("已清理 3 个缓存条目，释放 2.93 KB（已移入回收站，可恢复）") << int(BarKind::ok);
    // 23 entries: batches of 10, 10 and 3; the second throws (one text for it),
    // two entries of the first are refused (a text each).
    QTest::newRow("caches failing") << int(Kind::cleanCache) << 23 << QList<int>{1} << 2
                                    << QStringLiteral("缓存清理完成：成功 11 项，释放 10.74 KB，失败 3 项（文件不存在：/home/demo/.cache/c00；文件不存在：/home/demo/.cache/c01）")
                                    << int(BarKind::warn);
    // The result is replaced below with five endable processes, p1 to p5, all ended.
    QTest::newRow("processes ok") << int(Kind::killProcesses) << 0 << QList<int>{} << 0 << QStringLiteral("已结束 5 个进程") << int(BarKind::ok);
    // All five pids are refused. The line names p1 to p3 only.
    QTest::newRow("processes failing") << int(Kind::killProcesses) << 0 << QList<int>{} << 5
                                       << QStringLiteral("进程结束完成：成功 0 个，失败 5 个（p1、p2、p3，受保护或权限不足）") << int(BarKind::warn);
    // For disable, the list is cut to two user agents, so two are disabled.
    QTest::newRow("disable ok") << int(Kind::disableAutostart) << 0 << QList<int>{} << 0 << QStringLiteral("已禁用 2 个用户级自启动项")
                                << int(BarKind::ok);
    // All three agents are refused. The line quotes the a1 and a2 messages.
    QTest::newRow("remove failing") << int(Kind::removeAutostart) << 0 << QList<int>{} << 3
                                    << QStringLiteral("自启动项处理完成：成功 0 个，失败 3 个（移除失败：a1；移除失败：a2）") << int(BarKind::warn);
}

void TstSweepScreens::oneClickOutcomes()
{
    QFETCH(int, kind);
    QFETCH(int, cacheCount);
    QFETCH(QList<int>, throwOn);
    QFETCH(int, refused);
    QFETCH(QString, text);
    QFETCH(int, barKind);

    OneClickFixture fx;
    // Five ending candidates and three user agents for the failing rows.
    *fx.scan.make = [cacheCount, kind] {
        OneClickScanResult r = oneClick();
        if (cacheCount > 0)
            r.cache = cacheList(cacheCount);
        r.processes.clear();
        for (int i = 1; i <= 5; ++i)
            r.processes << ProcessPortItem(9000 + i, QStringLiteral("p%1").arg(i), 0, 0, QStringLiteral("/opt/homebrew/bin/p%1").arg(i), {}, false, false);
        QList<AutostartItem> agents;
        for (int i = 1; i <= 3; ++i)
            agents << AutostartItem(QStringLiteral("a%1").arg(i), QString(), QStringLiteral("/home/demo/.config/autostart/a%1.desktop").arg(i),
                                    AutostartSource::userAgent, QString(), true);
        if (kind == int(Kind::disableAutostart))
            agents.removeLast();
        r.autostart = AutostartScanResult(agents, false);
        return r;
    };
    // Each listed index makes that call of the cache move throw. Index 1 is the second batch.
    for (int i : throwOn)
        fx.caches.state->throwOn.insert(i);
    // Each path the fake moves counts as 1000 bytes, which is where the KB totals in the data come
    // from.
    fx.caches.state->sizeOf = 1000;
    // Each refused count is applied to all three lists at once. Only the list for the action under
    // test affects the outcome.
    for (int i = 0; i < refused; ++i) {
        fx.caches.state->refuse.insert(QStringLiteral("/home/demo/.cache/c%1").arg(i, 2, 10, QLatin1Char('0')));
        fx.refusePids->insert(9001 + i);
        fx.refuseAutostart->insert(QStringLiteral("a%1").arg(i + 1));
    }
    OneClickScanTabView view({}, fx.ports());
    showScreen(&view);
    QVERIFY(scanDone(view));

    // The selection is empty when the message appears.
    int selectedWhenShown = -1;
    // An event filter on the result bar records the total selection at the moment the bar is
    // shown. It returns false, so the Show event still reaches the bar.
    struct Watch : QObject {
        std::function<void()> onShow;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Show)
                onShow();
            return false;
        }
    } watch;
    watch.onShow = [&] {
        selectedWhenShown = static_cast<int>(view.selectedCache().size() + view.selectedProcess().size() + view.selectedAutostart().size());
    };
    // The filter goes on the bar before the act, so the first Show after the act is the one
    // recorded.
    view.resultBar()->installEventFilter(&watch);

    view.selectAllCache();
    view.selectAllProcesses();
    view.selectAllAutostart();
    // execute() acts straight away, without the confirmation panel that request() opens.
    view.execute(static_cast<Kind>(kind));
    QVERIFY(actDone(view));
    QCOMPARE(view.bar()->text, text);
    QCOMPARE(int(view.bar()->kind), barKind);
    if (kind == int(Kind::cleanCache)) {
        // When the outcome bar appeared, the cache ticks were already cleared while the other two
        // sets were still intact.
        QCOMPARE(selectedWhenShown, static_cast<int>(view.selectedProcess().size() + view.selectedAutostart().size()));
        QVERIFY(view.selectedCache().isEmpty());
        // Only the 23-entry row checks the batch split, because only it crosses the batch limit.
        if (cacheCount == 23)
            QCOMPARE(fx.caches.sizes(), (QList<int>{10, 10, 3}));
    } else if (kind == int(Kind::killProcesses)) {
        QVERIFY(view.selectedProcess().isEmpty());
        // Every candidate was asked to end, in list order, including the refused ones.
        QCOMPARE(*fx.ended, (QList<qint32>{9001, 9002, 9003, 9004, 9005}));
    } else {
        QVERIFY(view.selectedAutostart().isEmpty());
    }
    // A value of -1 would mean the bar never became visible during the act.
    QVERIFY(selectedWhenShown >= 0);
    // The filter is taken off explicitly before watch goes out of scope.
    view.resultBar()->removeEventFilter(&watch);
}

void TstSweepScreens::oneClickActRunsOffTheWindowThread()
{
    OneClickFixture fx;
    *fx.holdAct = true;
    OneClickScanTabView view({}, fx.ports());
    showScreen(&view);
    QVERIFY(scanDone(view));
    view.selectAllCache();
    view.request(Kind::cleanCache);
    // Confirming in the panel starts the act; the test then checks the window while the move is
    // held.
    QTest::mouseClick(view.confirmPanel()->confirmButton(), Qt::LeftButton);

    // The move is held on its worker: the window keeps running its timers
    // and shows itself busy.
    bool fired = false;
    // A 50 ms single-shot firing shows the GUI event loop still turning while the move waits.
    QTimer::singleShot(50, &view, [&] { fired = true; });
    QVERIFY(SweepTest::waitFor([&] { return fired; }));
    QCOMPARE(view.acting(), std::optional<Kind>(Kind::cleanCache));
    QVERIFY(!child<QPushButton>(&view, "scanButton")->isEnabled());
    QVERIFY(!child<QPushButton>(&view, "cleanCacheButton")->isEnabled());
    QVERIFY(!child<QPushButton>(&view, "processSelectAll")->isEnabled());
    // The busy indicator is looked up next to the cache list, in the list's parent widget.
    auto* busy = view.cacheList()->parentWidget()->findChild<LoadingView*>(QStringLiteral("busy"));
    QVERIFY(busy->isVisible());
    // Ticks stay as they were while the act runs.
    view.toggleCache(view.result()->cache.items.at(0));
    QCOMPARE(view.selectedCache().size(), 4);

    fx.actGate.open();
    QVERIFY(actDone(view));
    // The fake recorded every thread it ran on. There is one, and it is not the test's own thread.
    QVERIFY(fx.caches.state->threads.size() == 1 && !fx.caches.state->threads.contains(QThread::currentThread()));
    QVERIFY(view.cacheList()->isVisible());
    QVERIFY(view.selectedCache().isEmpty());
}

void TstSweepScreens::oneClickDeferredRescan()
{
    OneClickFixture fx;
    OneClickScanTabView view({}, fx.ports());
    showScreen(&view);
    QVERIFY(scanDone(view));
    QCOMPARE(fx.scan.calls->loadAcquire(), 1);

    // The act ends processes. The checks below concern the rescan that follows an act.
    view.selectAllProcesses();
    QElapsedTimer sinceAction;
    sinceAction.start();
    view.execute(Kind::killProcesses);
    QVERIFY(actDone(view));
    // The message stays for half a second, then the rescan clears it (a
    // busy machine only makes it stay longer).
    QCOMPARE(fx.scan.calls->loadAcquire(), 1);
    QVERIFY(view.bar().has_value());
    // The second scan arrives only after the delay. The elapsed check then shows that at least 500
    // ms passed since execute.
    QVERIFY(SweepTest::waitFor([&] { return fx.scan.calls->loadAcquire() == 2; }));
    QVERIFY2(sinceAction.elapsed() >= 500, qPrintable(QString::number(sinceAction.elapsed())));
    // The deferred rescan clears the act's outcome line.
    QVERIFY(!view.bar().has_value());
    QVERIFY(scanDone(view));

    // A scan already running when the rescan is due is not doubled.
    OneClickFixture held;
    *held.scan.holdStages = true;
    auto ports = held.ports();
    OneClickScanTabView second({}, ports);
    showScreen(&second);
    // Three opens, one for each held wait of the first scan.
    for (int i = 0; i < 3; ++i)
        held.scan.gate.open();
    QVERIFY(scanDone(second));
    second.selectAllAutostart();
    // Disabling autostart items schedules the same deferred rescan as any other act.
    second.execute(Kind::disableAutostart);
    QVERIFY(actDone(second));
    // The user's rescan enters the scan function and stays held at its first wait.
    second.startScan();  // the user's own rescan, held at its first stage
    QVERIFY(SweepTest::waitFor([&] { return held.scan.calls->loadAcquire() == 2; }));
    // Past the time the deferred rescan was due: it started nothing.
    QVERIFY(SweepTest::timersDueBy(600));
    QCOMPARE(held.scan.calls->loadAcquire(), 2);
    QVERIFY(second.isScanning());
    // Three opens let the held user scan finish.
    for (int i = 0; i < 3; ++i)
        held.scan.gate.open();
    QVERIFY(scanDone(second));
}

void TstSweepScreens::oneClickStaleConfirmationWarns()
{
    OneClickFixture fx;
    OneClickScanTabView view({}, fx.ports());
    showScreen(&view);
    QVERIFY(scanDone(view));
    view.selectAllCache();
    // The panel opens over a full cache selection.
    view.request(Kind::cleanCache);
    QVERIFY(view.isConfirmVisible());
    // A rescan empties the selections under the open panel.
    view.startScan();
    QVERIFY(scanDone(view));
    // The scan count is saved, to show that the confirmation below schedules no further scan.
    const int scans = fx.scan.calls->loadAcquire();
    QTest::mouseClick(view.confirmPanel()->confirmButton(), Qt::LeftButton);
    QVERIFY(!view.isConfirmVisible());
    // Confirming with nothing left ticked shows the warning instead of acting.
    QCOMPARE(view.bar()->text, QStringLiteral("没有可清理的缓存条目"));
    QCOMPARE(view.bar()->kind, BarKind::warn);
    // Past the time a rescan after an action would be due: none started.
    QVERIFY(SweepTest::timersDueBy(600));
    QVERIFY(!view.isScanning());
    // Waits for background work to end, so a late scan or move would show up in the checks that
    // follow.
    QVERIFY(SweepTest::backgroundDone());
    QCOMPARE(fx.scan.calls->loadAcquire(), scans);
    QVERIFY(fx.caches.sizes().isEmpty());
}

void TstSweepScreens::oneClickActsOnlyOnWhatWasListed_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("selectAll");
    QTest::newRow("caches") << int(Kind::cleanCache) << QStringLiteral("cacheSelectAll");
    QTest::newRow("processes") << int(Kind::killProcesses) << QStringLiteral("processSelectAll");
    QTest::newRow("autostart") << int(Kind::removeAutostart) << QStringLiteral("autostartSelectAll");
}

void TstSweepScreens::oneClickActsOnlyOnWhatWasListed()
{
    // The panel lists one entry; the keyboard still reaches the select-all
    // button under it. Confirming acts on the listed entry alone.
    QFETCH(int, kind);
    QFETCH(QString, selectAll);
    OneClickFixture fx;
    OneClickScanTabView view({}, fx.ports());
    showScreen(&view);
    QVERIFY(scanDone(view));
    // The result is read through a reference; no rescan happens before the last use.
    const OneClickScanResult& r = *view.result();
    // A precondition: each kind has more than one eligible entry, so select-all under the panel
    // would really add entries.
    QVERIFY(r.cleanableCacheItems().size() > 1 && r.terminableProcesses(Platform::homePath()).size() > 1 && r.operableAutostart().size() > 1);
    const Kind k = static_cast<Kind>(kind);
    if (k == Kind::cleanCache)
        view.toggleCache(r.cleanableCacheItems().first());
    else if (k == Kind::killProcesses)
        view.toggleProcess(r.terminableProcesses(Platform::homePath()).first());
    else
        view.toggleAutostart(r.operableAutostart().first());
    view.request(k);
    QVERIFY(view.isConfirmVisible());
    // The select-all button under the open panel is still enabled and takes keyboard focus.
    auto* all = view.findChild<QPushButton*>(selectAll);
    QVERIFY(all && all->isEnabled());
    all->setFocus();
    // Space on the focused button runs select-all, ticking every eligible entry while the panel
    // lists only one.
    QTest::keyClick(all, Qt::Key_Space);
    QTest::mouseClick(view.confirmPanel()->confirmButton(), Qt::LeftButton);
    QVERIFY(actDone(view));
    // Exactly one entry was acted on: a single cache batch of one path, one ended pid, or one
    // autostart call.
    if (k == Kind::cleanCache)
        QCOMPARE(fx.caches.sizes(), QList<int>{1});
    else if (k == Kind::killProcesses)
        QCOMPARE(fx.ended->size(), 1);
    else
        QCOMPARE(fx.autostartCalls->size(), 1);
}

// --- Deep clean ---------------------------------------------------------------------

namespace {

// Fake deep-clean ports. Scan counters and replaceable results for the cache and leftovers panes,
// two recording moves, and the paths asked to be revealed.
struct DeepFixture {
    std::shared_ptr<QAtomicInt> cacheScans = std::make_shared<QAtomicInt>(0);
    std::shared_ptr<QAtomicInt> residualScans = std::make_shared<QAtomicInt>(0);
    std::shared_ptr<std::function<CacheScanResult()>> cache = std::make_shared<std::function<CacheScanResult()>>([] { return caches(); });
    std::shared_ptr<std::function<ResidualScanResult()>> residual =
        std::make_shared<std::function<ResidualScanResult()>>([] { return residuals(); });
    ScreenTest::FakeMove cacheMove;
    ScreenTest::FakeMove residualMove;
    std::shared_ptr<QStringList> revealed = std::make_shared<QStringList>();

    // Each scan bumps its counter before calling the current result function, so a result swapped
    // later is used by the next scan.
    DeepCleanTabView::Ports ports() const
    {
        DeepCleanTabView::Ports p;
        auto cs = cacheScans;
        auto cf = cache;
        p.cache.scan = [cs, cf](const Platform::ScanStop&) {
            cs->fetchAndAddOrdered(1);
            return (*cf)();
        };
        p.cache.move = cacheMove.fn();
        auto rs = residualScans;
        auto rf = residual;
        p.residual.scan = [rs, rf](const Platform::ScanStop&) {
            rs->fetchAndAddOrdered(1);
            return (*rf)();
        };
        p.residual.move = residualMove.fn();
        auto rev = revealed;
        p.cache.desktop.reveal = [rev](const QString& path) { rev->append(path); };
        // Both panes share one reveal function, so any reveal lands in the same list.
        p.residual.desktop.reveal = p.cache.desktop.reveal;
        p.cache.desktop.openSettings = [] {};
        p.residual.desktop.openSettings = [] {};
        return p;
    }
};

// A pane has settled once it shows something other than loading or nothing: a list, a banner or
// another final state.
bool settled(ScreenFrame* pane)
{
    return SweepTest::waitFor([pane] { return pane->content() != ScreenFrame::Content::loading && pane->content() != ScreenFrame::Content::nothing; });
}

} // namespace

void TstSweepScreens::deepCleanSubTabsRescan()
{
    DeepFixture fx;
    DeepCleanTabView view({}, fx.ports());
    showScreen(&view);
    // The cache sub-tab is the first pane shown.
    auto* cache = qobject_cast<CachePane*>(view.pane());
    QVERIFY(cache);
    QVERIFY(settled(cache));
    QCOMPARE(fx.cacheScans->loadAcquire(), 1);
    QCOMPARE(cache->bar()->text, QStringLiteral("扫描完成：找到 5 个缓存条目，共 1.31 GB"));
    // This tick on the first pane checks, after switching back, that a new pane does not keep it.
    cache->model().toggle(0);

    QTest::mouseClick(view.picker()->segment(1), Qt::LeftButton);
    auto* residual = qobject_cast<ResidualPane*>(view.pane());
    QVERIFY(residual);
    QVERIFY(settled(residual));
    QCOMPARE(fx.residualScans->loadAcquire(), 1);

    // Going back to the caches builds a new pane. The pane scans again (a count of 2) and starts
    // with no ticks.
    QTest::mouseClick(view.picker()->segment(0), Qt::LeftButton);
    cache = qobject_cast<CachePane*>(view.pane());
    QVERIFY(cache);
    QVERIFY(settled(cache));
    QCOMPARE(fx.cacheScans->loadAcquire(), 2);
    QCOMPARE(cache->selectedCount(), 0);

    QTest::mouseClick(view.picker()->segment(2), Qt::LeftButton);
    QVERIFY(qobject_cast<WhiteListPane*>(view.pane()));
    // The whitelist sub-tab starts no scan, so the total stays at 3: two cache scans and one
    // leftovers scan.
    QCOMPARE(fx.cacheScans->loadAcquire() + fx.residualScans->loadAcquire(), 3);
}

void TstSweepScreens::deepCleanMoveOutlivesItsPane()
{
    // A sub-tab switch rebuilds the pane: the move of the caches belongs
    // to the deep-clean mode, not to the pane that started it.
    DeepFixture fx;
    ScreenTest::Gate hold;
    QList<CleanupReport> reports;
    // The context collects each cleanup report. A report arriving after the pane is gone still
    // reaches this list.
    ScreenContext context{.onReport = [&](const CleanupReport& r) { reports << r; }, .diskSnapshot = {}, .onNavigate = {}, .diskInfo = {}};
    DeepCleanTabView::Ports ports = fx.ports();
    auto move = fx.cacheMove.fn();
    // The move waits on hold before passing the paths on, so the act stays running across the
    // sub-tab switches below.
    ports.cache.move = [move, hold](const QStringList& paths) {
        hold.wait();
        return move(paths);
    };
    DeepCleanTabView view(context, ports);
    showScreen(&view);
    auto* cache = qobject_cast<CachePane*>(view.pane());
    QVERIFY(cache && settled(cache));
    cache->model().toggle(0);
    cache->model().toggle(1);
    const int ticked = cache->selectedCount();
    QVERIFY(ticked > 0);
    cache->requestMove();
    QTest::mouseClick(cache->confirmPanel()->confirmButton(), Qt::LeftButton);
    // After confirming, the cache pane shows a loading state with the move's own text.
    QCOMPARE(cache->content(), ScreenFrame::Content::loading);
    QCOMPARE(cache->loadingView()->text(), QStringLiteral("正在移入回收站…"));
    *fx.cache = [] { return CacheScanResult(); };

    // The leftovers pane lists, but starts nothing while the mode acts.
    QTest::mouseClick(view.picker()->segment(1), Qt::LeftButton);
    auto* residual = qobject_cast<ResidualPane*>(view.pane());
    QVERIFY(residual && settled(residual));
    QCOMPARE(residual->content(), ScreenFrame::Content::list);
    residual->model().toggle(0);
    // A ticked leftovers row does not enable cleaning while the mode's cache move runs.
    QVERIFY(!residual->findChild<QPushButton*>(QStringLiteral("cleanButton"))->isEnabled());
    residual->requestMove();
    // requestMove opens no panel while another move of the mode is running.
    QVERIFY(!residual->isConfirmVisible());

    // Back to the caches: a new pane, the same move.
    QTest::mouseClick(view.picker()->segment(0), Qt::LeftButton);
    cache = qobject_cast<CachePane*>(view.pane());
    QVERIFY(cache);
    // The rebuilt cache pane picks up the running move and shows it as loading, with cleaning
    // disabled.
    QCOMPARE(cache->content(), ScreenFrame::Content::loading);
    QCOMPARE(cache->loadingView()->text(), QStringLiteral("正在移入回收站…"));
    QVERIFY(!cache->findChild<QPushButton*>(QStringLiteral("cleanButton"))->isEnabled());

    // It ends while the leftovers are on show: the outcome waits for the
    // caches pane; the leftovers pane may act again.
    QTest::mouseClick(view.picker()->segment(1), Qt::LeftButton);
    residual = qobject_cast<ResidualPane*>(view.pane());
    QVERIFY(residual && settled(residual));
    // Releasing the move while the leftovers pane is on show makes the move end off screen.
    hold.open();
    QVERIFY(SweepTest::waitFor([&] { return reports.size() == 1; }));
    // The report has one result for each path ticked before the switch.
    QCOMPARE(reports.first().results.size(), ticked);
    residual->model().toggle(0);
    QVERIFY(residual->findChild<QPushButton*>(QStringLiteral("cleanButton"))->isEnabled());
    // The outcome is not put on the leftovers bar.
    QVERIFY(!residual->bar() || !residual->bar()->text.startsWith(QStringLiteral("已移入回收站")));
    QTest::mouseClick(view.picker()->segment(0), Qt::LeftButton);
    cache = qobject_cast<CachePane*>(view.pane());
    QVERIFY(cache && settled(cache));
    QVERIFY(cache->bar().has_value());
    // Back on the caches pane, the bar shows the earlier move's outcome: ticked out of ticked
    // moved.
    QVERIFY(cache->bar()->text.startsWith(QStringLiteral("已移入回收站 %1 / %1 个").arg(ticked)));
    // The move saw one batch holding every ticked path.
    QCOMPARE(fx.cacheMove.sizes(), QList<int>{ticked});
}

void TstSweepScreens::cachePaneMoveAndStaleTicks()
{
    DeepFixture fx;
    *fx.cache = [] { return cacheList(25); };
    // The second call of the move throws, so the eleventh path fails.
    fx.cacheMove.state->throwOn = {1};
    QList<CleanupReport> reports;
    ScreenContext context{.onReport = [&](const CleanupReport& r) { reports << r; }, .diskSnapshot = {}, .onNavigate = {}, .diskInfo = {}};
    CachePane pane(context, fx.ports().cache);
    showScreen(&pane);
    QVERIFY(settled(&pane));

    // 11 ticked: the note names 2 batches of 10.
    for (int i = 0; i < 11; ++i)
        pane.model().toggle(i);
    pane.requestMove();
    QVERIFY(pane.confirmPanel()->messageLabel()->text().contains(QStringLiteral("数量超过 10 个，将自动分")));
    QVERIFY(pane.confirmPanel()->messageLabel()->text().contains(QStringLiteral("2 批")));
    QTest::mouseClick(pane.confirmPanel()->confirmButton(), Qt::LeftButton);
    QVERIFY(!pane.isConfirmVisible());
    // Confirming clears the ticks at once, before the move ends.
    QCOMPARE(pane.selectedCount(), 0);
    QVERIFY(SweepTest::waitFor([&] { return reports.size() == 1; }));
    QCOMPARE(fx.cacheMove.sizes(), (QList<int>{10, 1}));
    // The throwing batch: one failed line per path, with the error's text.
    QCOMPARE(reports.at(0).results.size(), 11);
    // The eleventh result is the single path of the throwing batch: not ok, with size 0, and
    // carrying the error text.
    QVERIFY(!reports.at(0).results.at(10).ok);
    QCOMPARE(reports.at(0).results.at(10).size, 0);
    QVERIFY(reports.at(0).results.at(10).error.has_value());
    QVERIFY(SweepTest::waitFor([&] { return pane.bar().has_value() && pane.bar()->kind == BarKind::warn; }));
    // 10 of 11 moved. 9.77 KB is 10 000 bytes divided by 1024. The bar is a warning because one
    // entry failed.
    QCOMPARE(pane.bar()->text, QStringLiteral("已移入回收站 10 / 11 个缓存条目，释放 9.77 KB"));

    // Ticks of an earlier scan still count, but a confirmation with nothing
    // listed to act on closes with the warning and moves nothing.
    QVERIFY(settled(&pane));
    // Waits for the rescan after the move to end before ticking again.
    QVERIFY(SweepTest::waitFor([&] { return !pane.isLoading(); }));
    pane.model().toggle(0);
    pane.model().toggle(1);
    // Another rescan. The two ticks are still counted and the button caption shows 2.
    pane.load();
    QVERIFY(SweepTest::waitFor([&] { return !pane.isLoading(); }));
    QCOMPARE(pane.selectedCount(), 2);
    QVERIFY(child<QPushButton>(&pane, "cleanButton")->isEnabled());
    QCOMPARE(child<QPushButton>(&pane, "cleanButton")->text(), QStringLiteral(" 清理选中（2）"));
    pane.requestMove();
    QVERIFY(pane.isConfirmVisible());
    // Nothing in the new scan matches the earlier ticks, so the panel has no list view at all.
    QCOMPARE(pane.confirmPanel()->listView(), nullptr);
    QTest::mouseClick(pane.confirmPanel()->confirmButton(), Qt::LeftButton);
    QVERIFY(!pane.isConfirmVisible());
    // Confirming an empty listing warns and clears the ticks.
    QCOMPARE(pane.bar()->text, QStringLiteral("请先勾选要清理的缓存条目"));
    QCOMPARE(pane.selectedCount(), 0);
    QCOMPARE(fx.cacheMove.sizes(), (QList<int>{10, 1}));
    // The empty confirm added no batch and no report.
    QCOMPARE(reports.size(), 1);
}

void TstSweepScreens::cachePaneProtectedTickWarns()
{
    DeepFixture fx;
    CachePane pane({}, fx.ports().cache);
    showScreen(&pane);
    QVERIFY(settled(&pane));
    // Row 1 is protected. Its tick is refused with a warning on the bar.
    pane.model().toggle(1);  // com.apple.Safari
    QCOMPARE(pane.model().tickedCount(), 0);
    QCOMPARE(pane.bar()->text, QStringLiteral("系统缓存受保护，不可清理"));
    QCOMPARE(pane.bar()->kind, BarKind::warn);
    // Select-all ticks the four unprotected entries; a double click opens.
    QTest::mouseClick(pane.listPanel()->header()->checkBox(), Qt::LeftButton);
    QCOMPARE(pane.model().tickedCount(), 4);
    // A double click on row 1 reveals the protected folder's path and changes no ticks.
    ScreenTest::doubleClickRow(pane.listPanel()->view(), 1);
    QCOMPARE(*fx.revealed, QStringList{QStringLiteral("/home/demo/.cache/com.apple.Safari")});
    QCOMPARE(pane.model().tickedCount(), 4);
}

// A kept row says why, in a word below its state and in the bar when its
// tick is refused; a leftover that cannot be read is neither ticked nor a
// suspect.
void TstSweepScreens::panesSayWhyARowIsKept()
{
    DeepFixture fx;
    *fx.cache = [] { return cachesKeptForEachReason(); };
    *fx.residual = [] { return residualsWithUnreadable(); };
    CachePane cache({}, fx.ports().cache);
    showScreen(&cache);
    QVERIFY(settled(&cache));
    // Each row gives a fixture entry's name, the word shown under its state, and the sentence used
    // both as the tick tooltip and as the bar warning.
    const struct {
        const char* name;
        const char* word;
        const char* sentence;
    } reasons[] = {
        {"com.apple.Safari", "系统自有", "系统缓存受保护，不可清理"},
        {"音乐", "用户文件夹", "用户文件夹（桌面、下载、音乐等）或包含用户文件夹的目录受保护，不可清理"},
        // The real place of ~/.gnupg (a link to it) is that folder: said so,
        // not that a protected folder lies inside it.
        {"gpgcache", "受保护目录的实际位置", "这里是受保护目录 ~/.gnupg 的实际位置，不可清理"},
        {"keys-app", "含受保护目录", "受保护目录（如 ~/.ssh、~/.gnupg）的实际位置在其中，不可清理"},
        {"ibus", "系统保留", "桌面环境或本程序保留的缓存受保护，不可清理"},
        {"keep-me", "白名单", "白名单路径受保护，不可清理"},
    };
    const QList<CacheItem>& items = cache.result()->items;
    // Each kept entry is found by name, and its cells and refused tick are checked.
    for (const auto& reason : reasons) {
        const auto at = std::find_if(items.cbegin(), items.cend(),
                                     [&](const CacheItem& item) { return item.name == QString::fromUtf8(reason.name); });
        QVERIFY(at != items.cend());
        const RowCells cells = CacheRow::cells(*at);
        QCOMPARE(cells.cells.at(3).text, QStringLiteral(" 受保护"));
        QCOMPARE(cells.cells.at(3).sub, QString::fromUtf8(reason.word));
        QCOMPARE(cells.tickTooltip, QString::fromUtf8(reason.sentence));
        // The bar is cleared first, so the comparison below sees the message from this toggle and
        // not from the previous row.
        cache.setBar(std::nullopt);
        // The model row is the entry's index in the result, found from the iterator distance.
        cache.model().toggle(int(at - items.cbegin()));
        QCOMPARE(cache.model().tickedCount(), 0);
        QCOMPARE(*cache.bar(), (BarMessage{QString::fromUtf8(reason.sentence), BarKind::warn}));
    }
    // A folder that cannot be read: no size, "无法读取", never ticked.
    const int lockedCache = int(items.size()) - 1;
    QVERIFY(items.at(lockedCache).isUnreadable);
    const RowCells lockedCells = CacheRow::cells(items.at(lockedCache));
    QCOMPARE(lockedCells.cells.at(2).text, QStringLiteral("—"));
    QCOMPARE(lockedCells.cells.at(3).text, QStringLiteral("无法读取"));
    QCOMPARE(lockedCells.tickTooltip, QStringLiteral("没有权限读取此目录，无法得知其大小，不可清理"));
    cache.model().toggle(lockedCache);
    QCOMPARE(cache.model().tickedCount(), 0);
    QCOMPARE(*cache.bar(), (BarMessage{QStringLiteral("没有权限读取此目录，无法得知其大小，不可清理"), BarKind::warn}));
    // The header select-all also passes by the unreadable row.
    QTest::mouseClick(cache.listPanel()->header()->checkBox(), Qt::LeftButton);
    QVERIFY(!cache.model().isTicked(items.at(lockedCache).id));
    QCOMPARE(cache.model().tickedCount(), 4);
    // Only the four rows that are neither kept nor unreadable count as cleanable.
    const QList<StatCard*> cards = cache.findChildren<StatCard*>();
    const auto cleanable = std::find_if(cards.cbegin(), cards.cend(),
                                        [](StatCard* card) { return card->title() == QStringLiteral("可清理"); });
    QVERIFY(cleanable != cards.cend());
    QCOMPARE((*cleanable)->value(), QStringLiteral("4 个"));

    ResidualPane leftovers({}, fx.ports().residual);
    showScreen(&leftovers);
    QVERIFY(settled(&leftovers));
    const QList<ResidualItem>& folders = leftovers.result()->items;
    // The unreadable leftover is second from last. The last one contains a protected folder.
    const int locked = int(folders.size()) - 2;
    QVERIFY(folders.at(locked).isUnreadable);
    QCOMPARE(ResidualRow::cells(folders.at(locked)).cells.at(2).text, QStringLiteral("无法读取"));
    QCOMPARE(ResidualRow::cells(folders.at(locked)).cells.at(1).text, QStringLiteral("—"));
    QCOMPARE(ResidualRow::cells(folders.at(locked + 1)).cells.at(2).sub, QStringLiteral("含受保护目录"));
    leftovers.model().toggle(locked);
    QCOMPARE(leftovers.model().tickedCount(), 0);
    QCOMPARE(leftovers.bar()->text, QStringLiteral("没有权限读取此目录，无法得知其大小，不可清理"));
    // Select-all and the suspects button pass both by.
    leftovers.model().toggleAll();
    QVERIFY(!leftovers.model().isTicked(folders.at(locked).id));
    QVERIFY(!leftovers.model().isTicked(folders.at(locked + 1).id));
    QTest::mouseClick(child<QPushButton>(&leftovers, "suspectButton"), Qt::LeftButton);
    QCOMPARE(leftovers.model().tickedCount(), 3);
    QVERIFY(!leftovers.model().isTicked(folders.at(locked).id));
}

void TstSweepScreens::panesMoveOnlyWhatWasListed_data()
{
    QTest::addColumn<bool>("residual");
    QTest::newRow("caches") << false;
    QTest::newRow("leftovers") << true;
}

void TstSweepScreens::panesMoveOnlyWhatWasListed()
{
    // One entry listed; Space on the list under the panel ticks another.
    // Only the listed entry may go to the Trash.
    QFETCH(bool, residual);
    DeepFixture fx;
    // The pane is owned through its ScreenFrame base. The model and list pointers are taken from
    // the concrete type first.
    std::unique_ptr<ScreenFrame> pane;
    CheckListModel* model = nullptr;
    ListPanel* list = nullptr;
    if (residual) {
        auto* p = new ResidualPane({}, fx.ports().residual);
        model = &p->model();
        list = p->listPanel();
        pane.reset(p);
    } else {
        auto* p = new CachePane({}, fx.ports().cache);
        model = &p->model();
        list = p->listPanel();
        pane.reset(p);
    }
    showScreen(pane.get());
    QVERIFY(settled(pane.get()));
    model->toggle(0);
    QTest::mouseClick(child<QPushButton>(pane.get(), "cleanButton"), Qt::LeftButton);
    QVERIFY(pane->isConfirmVisible());
    CheckListView* view = list->view();
    view->setFocus();
    // The last row becomes current under the open panel, and Space ticks it there.
    view->setCurrentIndex(model->index(model->rowCount() - 1));
    QTest::keyClick(view, Qt::Key_Space);
    QTest::mouseClick(pane->confirmPanel()->confirmButton(), Qt::LeftButton);
    ScreenTest::FakeMove& move = residual ? fx.residualMove : fx.cacheMove;
    QVERIFY(SweepTest::waitFor([&] { return !move.sizes().isEmpty(); }));
    // Only the one path listed in the panel went to the move, in one batch.
    QCOMPARE(move.sizes(), QList<int>{1});
}

void TstSweepScreens::residualPaneTicksAndMove()
{
    DeepFixture fx;
    *fx.residual = [] { return residuals(15); };
    QList<CleanupReport> reports;
    ScreenContext context{.onReport = [&](const CleanupReport& r) { reports << r; }, .diskSnapshot = {}, .onNavigate = {}, .diskInfo = {}};
    ResidualPane pane(context, fx.ports().residual);
    showScreen(&pane);
    QVERIFY(settled(&pane));
    QCOMPARE(pane.bar()->text, QStringLiteral("扫描完成：17 个目录，疑似残留 15 个（目录名未匹配到已安装应用）"));

    // Ticks do not survive a rescan: its folders are new entries.
    pane.model().toggle(0);
    // After the rescan the old tick is gone, because each scan's folders are new entries.
    pane.load();
    QVERIFY(SweepTest::waitFor([&] { return !pane.isLoading(); }));
    QCOMPARE(pane.model().tickedCount(), 0);
    QVERIFY(!child<QPushButton>(&pane, "cleanButton")->isEnabled());

    // The suspects button: the first 10 in list order and the warning.
    pane.model().toggle(0);
    // The suspects button ticks the first ten suspects in list order and warns that more exist.
    // Entry 0 ends up unticked and entry 2 ticked.
    QTest::mouseClick(child<QPushButton>(&pane, "suspectButton"), Qt::LeftButton);
    QCOMPARE(pane.model().tickedCount(), 10);
    QVERIFY(!pane.model().isTicked(pane.result()->items.at(0).id));
    QVERIFY(pane.model().isTicked(pane.result()->items.at(2).id));
    QCOMPARE(pane.bar()->text, QStringLiteral("疑似残留 15 个，已自动勾选前 10 个"));

    // Everything unprotected, then the move in batches of 10 and 5.
    pane.model().toggleAll();
    // Select-all, then unticking row 0, leaves 15 ticked.
    pane.model().toggle(0);  // unticks org.gimp.GIMP: 15 remain
    QCOMPARE(pane.model().tickedCount(), 15);
    pane.requestMove();
    QVERIFY(pane.confirmPanel()->messageLabel()->text().contains(QStringLiteral("残留目录")));
    // A click on the dim layer closes without moving.
    QTest::mouseClick(pane.window()->findChild<QWidget*>(QStringLiteral("confirmOverlay")), Qt::LeftButton, {}, QPoint(3, 3));
    QVERIFY(!pane.isConfirmVisible());
    QCOMPARE(pane.model().tickedCount(), 15);
    // The rescan after the move is held, so the outcome is read before the
    // rescan's own message takes its place.
    ScreenTest::Gate rescanGate;
    *fx.residual = [rescanGate] {
        rescanGate.wait();
        return residuals();
    };
    pane.requestMove();
    QTest::mouseClick(pane.confirmPanel()->confirmButton(), Qt::LeftButton);
    QVERIFY(SweepTest::waitFor([&] { return reports.size() == 1; }));
    // Fifteen paths in batches of 10 and 5.
    QCOMPARE(fx.residualMove.sizes(), (QList<int>{10, 5}));
    // The context has no disk snapshot or disk info, and the report's disk fields are empty.
    QCOMPARE(reports.at(0).diskBefore, DiskInfo::empty);
    QCOMPARE(reports.at(0).diskAfter, DiskInfo::empty);
    QVERIFY(reports.at(0).itemsRemoved.isEmpty());
    // Three scans: one when shown, the load above, and the rescan after the move, which is now
    // held on the gate.
    QVERIFY(SweepTest::waitFor([&] { return fx.residualScans->loadAcquire() == 3; }));
    // 15 of 15 moved. 15 000 bytes / 1024 prints as 14.65 KB.
    QCOMPARE(pane.bar()->text, QStringLiteral("已移入回收站 15 / 15 个目录，释放 14.65 KB"));
    rescanGate.open();
    QVERIFY(SweepTest::waitFor([&] { return !pane.isLoading(); }));
}

// One leftover folder unreadable (~/.var/app) while the others list their
// entries: the banner says so above the list, and what the buttons tick and
// move is what the list shows. With nothing listed the banner stands alone.
void TstSweepScreens::residualBannerKeepsTheRowsItActsOn()
{
    DeepFixture fx;
    *fx.residual = [] {
        // Two suspects under ~/.config, plus a denied folder. The list and the permission banner
        // are shown together.
        ResidualScanResult r = residuals(2, QStringLiteral("/home/demo/.config"));
        r.permissionDenied = true;
        r.permissionErrors = 1;
        return r;
    };
    ScreenContext context{.onReport = [](const CleanupReport&) {}, .diskSnapshot = {}, .onNavigate = {}, .diskInfo = {}};
    ResidualPane pane(context, fx.ports().residual);
    showScreen(&pane);
    QVERIFY(settled(&pane));
    QCOMPARE(pane.content(), ScreenFrame::Content::list);
    QVERIFY(pane.isBannerShown());
    auto* banner = pane.findChild<TCCBanner*>(QStringLiteral("permissionBanner"));
    QVERIFY(banner && banner->isVisible());
    QVERIFY(pane.listPanel()->isVisible());
    QVERIFY(!pane.listPanel()->showsEmpty());
    // Four rows: the two suspects and the two other folders this fixture always adds.
    QCOMPARE(pane.listPanel()->view()->model()->rowCount(), 4);
    // The banner lies above the list, not over it.
    QVERIFY(banner->mapTo(&pane, QPoint(0, banner->height())).y() <= pane.listPanel()->mapTo(&pane, QPoint(0, 0)).y());
    {
        // A snapshot goes under SWEEP_BUILD_DIR, or under the working folder when that variable is
        // unset.
        const QString dir = qEnvironmentVariable("SWEEP_BUILD_DIR", QDir::currentPath()) + QStringLiteral("/snapshots/screens");
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(pane.window()->grab().save(dir + QStringLiteral("/residual-banner-over-list.png")));
    }

    QTest::mouseClick(child<QPushButton>(&pane, "suspectButton"), Qt::LeftButton);
    // The suspects button ticks exactly the two listed suspects.
    QCOMPARE(pane.model().tickedCount(), 2);
    pane.requestMove();
    QVERIFY(pane.isConfirmVisible());
    QStringList named;
    for (const ResidualItem& item : pane.selectedItems())
        named << item.name;
    // What the panel would act on is exactly those two, by name and in list order.
    QCOMPARE(named, (QStringList{QStringLiteral("com.example.Old1"), QStringLiteral("com.example.Old2")}));
    pane.closeConfirm();

    // Nothing listed: the banner alone, and nothing to tick.
    *fx.residual = [] {
        // No folders and a permission error, so the banner is shown alone.
        ResidualScanResult r{0, 0, 0, true, 1, {}, 0};
        return r;
    };
    pane.load();
    QVERIFY(settled(&pane));
    QCOMPARE(pane.content(), ScreenFrame::Content::banner);
    QVERIFY(pane.isBannerShown());
    QVERIFY(!pane.listPanel()->isVisible());
    QVERIFY(!child<QPushButton>(&pane, "suspectButton")->isEnabled());
    QVERIFY(!child<QPushButton>(&pane, "cleanButton")->isEnabled());

    // Readable again: the list alone.
    *fx.residual = [] { return residuals(2); };
    // The banner's retry button reloads the pane. The now-readable result shows the list without
    // the banner.
    banner->retryButton()->click();
    QVERIFY(settled(&pane));
    QCOMPARE(pane.content(), ScreenFrame::Content::list);
    QVERIFY(!pane.isBannerShown());
}

void TstSweepScreens::whiteListPane()
{
    // The real store, in the fixture home's settings, once they are read.
    QVERIFY(SweepTest::waitFor([] { return WhiteListPorts::defaultList()().has_value(); }));
    const std::optional<QStringList> stored = WhiteListPorts::defaultList()();
    // Every stored entry is removed, so the pane starts empty.
    for (const QString& entry : *stored)
        WhiteListPorts::defaultRemove()(entry);
    WhiteListPane pane;
    showScreen(&pane);
    QVERIFY(pane.showsEmpty());
    QCOMPARE(pane.findChild<StatCard*>()->value(), QStringLiteral("0 条"));
    QVERIFY(!pane.addButton()->isEnabled());
    // Input that is only spaces keeps the add button disabled, and Return adds nothing.
    QTest::keyClicks(pane.input(), QStringLiteral("   "));
    QVERIFY(!pane.addButton()->isEnabled());
    QTest::keyClick(pane.input(), Qt::Key_Return);
    QVERIFY(pane.paths().isEmpty());

    // Leading spaces and the trailing space and newline are stripped before storing.
    pane.input()->setText(QStringLiteral("  ~/Library/Application Support/MyApp \n"));
    QTest::mouseClick(pane.addButton(), Qt::LeftButton);
    QCOMPARE(pane.paths(), QStringList{QStringLiteral("~/Library/Application Support/MyApp")});
    QVERIFY(pane.input()->text().isEmpty());
    QCOMPARE(pane.findChild<StatCard*>()->value(), QStringLiteral("1 条"));
    QVERIFY(!pane.showsEmpty());

    // Enter adds like the button; a duplicate is not stored twice.
    QTest::keyClicks(pane.input(), QStringLiteral("~/Library/Application Support/MyApp"));
    QTest::keyClick(pane.input(), Qt::Key_Return);
    QCOMPARE(pane.paths().size(), 1);
    QVERIFY(pane.input()->text().isEmpty());
    QTest::keyClicks(pane.input(), QStringLiteral("/home/demo/keep"));
    // Key_Enter adds just like Return and the add button.
    QTest::keyClick(pane.input(), Qt::Key_Enter);
    QCOMPARE(pane.paths(), (QStringList{QStringLiteral("~/Library/Application Support/MyApp"), QStringLiteral("/home/demo/keep")}));
    // The pane writes through to the real store, which now holds the same two paths.
    QCOMPARE(WhiteListPorts::defaultList()(), std::optional<QStringList>(pane.paths()));

    // Each remove button drops the entry at its index. Index 0 twice empties the list.
    QTest::mouseClick(pane.removeButton(0), Qt::LeftButton);
    QCOMPARE(pane.paths(), QStringList{QStringLiteral("/home/demo/keep")});
    QTest::mouseClick(pane.removeButton(0), Qt::LeftButton);
    QVERIFY(pane.paths().isEmpty());
    QVERIFY(pane.showsEmpty());
}

// --- Privacy --------------------------------------------------------------------------

namespace {

struct PrivacyFixture {
    // Counts scans, which may hold on the gate when hold is set. This flag is read on every scan,
    // unlike the one-click fixture's holdStages.
    std::shared_ptr<QAtomicInt> scans = std::make_shared<QAtomicInt>(0);
    ScreenTest::Gate gate;
    std::shared_ptr<bool> hold = std::make_shared<bool>(false);
    std::shared_ptr<QList<QStringList>> moves = std::make_shared<QList<QStringList>>();
    std::shared_ptr<int> failing = std::make_shared<int>(0);
    // Set to the thread each move ran on, to show the move leaves the GUI thread.
    std::shared_ptr<QThread*> moveThread = std::make_shared<QThread*>(nullptr);

    PrivacyPorts ports() const
    {
        PrivacyPorts p;
        auto s = scans;
        auto g = gate;
        auto h = hold;
        p.scan = [s, g, h](const Platform::ScanStop&) {
            s->fetchAndAddOrdered(1);
            if (*h)
                g.wait();
            return privacy();
        };
        auto m = moves;
        auto f = failing;
        auto t = moveThread;
        // Each move records its thread and paths. fail is failing capped at the path count, and
        // the rest succeed. With failing = 1 and two paths, that is 1 ok and 1 fail.
        p.move = [m, f, t](const QStringList& paths) {
            *t = QThread::currentThread();
            m->append(paths);
            PrivacyService::MoveResult r;
            r.fail = std::min(*f, static_cast<int>(paths.size()));
            r.ok = static_cast<int>(paths.size()) - r.fail;
            return r;
        };
        return p;
    }
};

} // namespace

void TstSweepScreens::privacyCardsTicksAndGuardedScan()
{
    PrivacyFixture fx;
    *fx.hold = true;
    PrivacyTabView view({}, fx.ports());
    showScreen(&view);
    // The held scan keeps the view loading.
    QVERIFY(view.isLoading());
    QCOMPARE(view.loadingView()->text(), QStringLiteral("正在执行隐私体检…"));
    // "重新体检" during a scan starts nothing.
    QTest::mouseClick(child<QPushButton>(&view, "rescanButton"), Qt::LeftButton);
    // The rescan button during the held scan starts no second scan.
    QCOMPARE(fx.scans->loadAcquire(), 1);
    fx.gate.open();
    QVERIFY(SweepTest::waitFor([&] { return !view.isLoading(); }));
    // After release, the count is still 1: the ignored press queued no scan.
    QCOMPARE(fx.scans->loadAcquire(), 1);

    QStringList cards;
    for (StatCard* card : view.findChildren<StatCard*>())
        cards << card->title() + QLatin1Char('=') + card->value();
    // The cards appear in this order, counting the privacy fixture's findings.
    QCOMPARE(cards, (QStringList{QStringLiteral("风险项=5 项"), QStringLiteral("高危=2 项"), QStringLiteral("中危=2 项"), QStringLiteral("可清理=2 项")}));

    // Only cleanable findings tick; the caption follows at once.
    auto* move = child<QPushButton>(&view, "moveButton");
    QVERIFY(!move->isEnabled());
    // Row 1 is not cleanable, so its box refuses the tick.
    ScreenTest::clickBox(view.listPanel()->view(), 1);  // not cleanable
    QCOMPARE(view.model().tickedCount(), 0);
    ScreenTest::clickBox(view.listPanel()->view(), 0);
    ScreenTest::clickBox(view.listPanel()->view(), 2);
    // The move button's caption follows each tick at once.
    QCOMPARE(move->text(), QStringLiteral(" 移入回收站（选中 2）"));
    ScreenTest::clickBox(view.listPanel()->view(), 2);
    QCOMPARE(move->text(), QStringLiteral(" 移入回收站（选中 1）"));

    // A stored result empties the ticks.
    *fx.hold = false;
    // A new unheld scan replaces the result and clears the ticks.
    view.load();
    QVERIFY(SweepTest::waitFor([&] { return !view.isLoading(); }));
    QCOMPARE(view.model().tickedCount(), 0);
    QVERIFY(!move->isEnabled());
    view.requestClean();
    // Asking to clean with nothing ticked warns and opens no panel.
    QCOMPARE(view.bar()->text, QStringLiteral("请先勾选要清理的风险项"));
    QVERIFY(!view.isPanelVisible());
}

void TstSweepScreens::privacyPanelBackdropAndOutcome()
{
    PrivacyFixture fx;
    PrivacyTabView view({}, fx.ports());
    showScreen(&view);
    QVERIFY(SweepTest::waitFor([&] { return view.result().has_value() && !view.isLoading(); }));
    view.model().toggle(0);
    view.model().toggle(2);
    view.requestClean();
    QVERIFY(view.isPanelVisible());
    // One line per ticked finding, with its level and path.
    QCOMPARE(view.panel()->lines(), (QStringList{QStringLiteral("· [高] /home/demo/.ssh/id_rsa"), QStringLiteral("· [中] /home/demo/.ollama/models")}));
    QVERIFY(view.panel()->messageLabel()->text().contains(QStringLiteral("<b>移入回收站</b>")));
    QVERIFY(view.panel()->messageLabel()->text().contains(QStringLiteral("以下 2 项")));

    // The dark layer ignores clicks.
    QTest::mouseClick(view.overlay(), Qt::LeftButton, {}, QPoint(4, 4));
    // Posted events are delivered before checking that the click left the panel open.
    QApplication::sendPostedEvents();
    QApplication::processEvents();
    QVERIFY(view.isPanelVisible());
    // Escape, wherever that click left the focus, cancels and keeps the ticks.
    QVERIFY(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!view.isPanelVisible());
    QCOMPARE(view.model().tickedCount(), 2);
    // The focus starts on 取消: Return there cancels and keeps the ticks.
    QApplication::setActiveWindow(view.window());
    view.requestClean();
    // Focus moves to the cancel button after the panel opens, so the check retries until it lands.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(view.panel()->cancelButton()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(!view.isPanelVisible());
    QCOMPARE(view.model().tickedCount(), 2);
    QVERIFY(fx.moves->isEmpty());
    // Cancel keeps the ticks.
    view.requestClean();
    QTest::mouseClick(view.panel()->cancelButton(), Qt::LeftButton);
    QVERIFY(!view.isPanelVisible());
    QCOMPARE(view.model().tickedCount(), 2);
    QVERIFY(fx.moves->isEmpty());

    // Confirm: one call with every path, the outcome, a new scan.
    *fx.failing = 1;
    view.requestClean();
    QTest::mouseClick(view.panel()->confirmButton(), Qt::LeftButton);
    QVERIFY(!view.isPanelVisible());
    // The move runs off the GUI thread as the mode's action.
    QVERIFY(SweepTest::waitFor([&] { return view.bar().has_value() && view.bar()->text.startsWith(QStringLiteral("清理完成")); }));
    QVERIFY(*fx.moveThread && *fx.moveThread != QThread::currentThread());
    // A single move call carried both ticked paths.
    QCOMPARE(*fx.moves, (QList<QStringList>{{QStringLiteral("/home/demo/.ssh/id_rsa"), QStringLiteral("/home/demo/.ollama/models")}}));
    QCOMPARE(view.bar()->text, QStringLiteral("清理完成：移入回收站成功 1 个，失败 1 个"));
    QCOMPARE(view.bar()->kind, BarKind::warn);
    // The ticks and the pending list are cleared after the move.
    QCOMPARE(view.model().tickedCount(), 0);
    QVERIFY(view.pendingClean().isEmpty());
    // The scan after the move leaves the outcome line in place, unlike the one-click rescan, which
    // clears it.
    QVERIFY(SweepTest::waitFor([&] { return fx.scans->loadAcquire() == 2 && !view.isLoading(); }));
    QCOMPARE(view.bar()->text, QStringLiteral("清理完成：移入回收站成功 1 个，失败 1 个"));
}

QTEST_MAIN(TstSweepScreens)
#include "tst_sweep_screens.moc"
