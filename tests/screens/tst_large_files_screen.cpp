// The large files screen with fake engines (offscreen), and one road on a
// fixture home with the real engines.

#include "model/NumberText.h"
#include "screens/files/LargeFilesTabView.h"
#include "screen_test_support.h"

#include "app/components/HintBanner.h"
#include "app/components/InlineMarks.h"
#include "screens/kit/RowParts.h"
#include "engines/LargeFileScanner.h"
#include "platform/Trash.h"
#include "support/FixtureHome.h"
#include "platform/PlaceTexts.h"
#include "support/Settle.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <atomic>

using namespace Sweep;
using ScreenTest::FakeMove;
using ScreenTest::Gate;

namespace {

const qint64 kMiB = 1024 * 1024;

// Fake scan of n clips with sizes in 150 MiB steps from n * 150 MiB down, so n = 3 gives 450 + 300
// + 150 = 900 MiB, shown as 900.0 MB. The last LargeFile argument is true for even indexes;
// elapsedSec 2.34 shows as 2.3.
LargeScanResult resultOf(int n, int minMB = 100, qint64 permissionErrors = 0)
{
    QList<LargeFile> items;
    qint64 total = 0;
    for (int i = 0; i < n; ++i) {
        const qint64 size = (n - i) * 150 * kMiB;
        items << LargeFile(QStringLiteral("/home/u/Movies/clip%1.mov").arg(i), QStringLiteral("clip%1.mov").arg(i), size,
                           QStringLiteral("2024-05-0%1").arg(i % 9 + 1), QStringLiteral("~/Movies/clip%1.mov").arg(i), i % 2 == 0);
        total += size;
    }
    return LargeScanResult{.minMB = minMB, .count = n, .totalBytes = total, .elapsedSec = 2.34,
                           .permissionDenied = false, .permissionErrors = permissionErrors, .items = items};
}

// A fake engine: answers `next` (or the result of `make`), recording the
// sizes asked for; optionally held by a gate.
struct FakeScan {
    // State sits behind a shared_ptr so the closure from fn keeps it alive and the test can swap
    // make between scans.
    struct State {
        // calls is atomic because scans run off the main thread; its post-increment hands each
        // scan a 0-based call index.
        std::atomic<int> calls{0};
        QList<int> minMBs;
        // mutex guards minMBs, which the scan thread appends to while the test may read it.
        QMutex mutex;
        std::function<LargeScanResult(int call, int minMB)> make = [](int, int minMB) { return resultOf(3, minMB); };
    };
    std::shared_ptr<State> state = std::make_shared<State>();
    // Returns a scan port that ignores the stop token and records each requested minimum size.
    std::function<LargeScanResult(int, const Platform::ScanStop&)> fn() const
    {
        auto s = state;
        return [s](int minMB, const Platform::ScanStop&) {
            const int call = s->calls++;
            {
                QMutexLocker lock(&s->mutex);
                s->minMBs << minMB;
            }
            return s->make(call, minMB);
        };
    }
};

// Builds a LargeFilesTabView with fake scan and move ports and records what the view hands to the
// desktop and report hooks.
struct Harness {
    FakeScan scan;
    FakeMove move;
    QList<CleanupReport> reports;
    QList<QString> revealed, copied;
    QList<std::optional<QUrl>> previews;
    // snapshot (500, 300, 200) is the disk state the context gives before a move, while readDisk
    // answers (500, 250, 250), so a report can be checked for taking each from its own source.
    DiskInfo snapshot{500, 300, 200};
    std::unique_ptr<LargeFilesTabView> view;

    LargeFilesTabView::Ports ports()
    {
        // Starts from the real ports, so any port not replaced here stays the real one.
        LargeFilesTabView::Ports p = LargeFilesTabView::enginePorts();
        p.scan = scan.fn();
        p.move = move.fn();
        p.desktop.readDisk = [] { return DiskInfo(500, 250, 250); };
        p.desktop.reveal = [this](const QString& path) { revealed << path; };
        p.desktop.copy = [this](const QString& path) { copied << path; };
        p.desktop.openSettings = [] {};
        p.desktop.preview = [this](const std::optional<QUrl>& url) { previews << url; };
        return p;
    }
    ScreenContext context()
    {
        ScreenContext c;
        c.onReport = [this](const CleanupReport& r) { reports << r; };
        c.diskSnapshot = [this] { return snapshot; };
        return c;
    }
    LargeFilesTabView* open(LargeFilesTabView::Ports p)
    {
        view = std::make_unique<LargeFilesTabView>(context(), std::move(p));
        view->resize(1000, 720);
        view->show();
        // A window that is never exposed yields null, so the caller's QVERIFY fails.
        if (!QTest::qWaitForWindowExposed(view.get()))
            return nullptr;
        return view.get();
    }
    LargeFilesTabView* open() { return open(ports()); }
    // True once the view has stopped loading within waitFor's time.
    bool settle() { return SweepTest::waitFor([this] { return !view->isLoading(); }); }
    CheckListView* list() const { return view->listPanel()->view(); }
    QPushButton* button(const char* name) const { return view->findChild<QPushButton*>(QLatin1String(name)); }
};

QString statValue(QWidget* view, const QString& title)
{
    for (StatCard* card : view->findChildren<StatCard*>()) {
        if (card->title() == title)
            return card->value();
    }
    return QStringLiteral("<none>");
}

} // namespace

class TstLargeFilesScreen : public QObject {
    Q_OBJECT

private slots:
    void loadingThenResultAndCounts();
    void emptyResultNamesPickedSize();
    void tickingAndSelectAll();
    void confirmationTextAndBatches_data();
    void confirmationTextAndBatches();
    void thrownBatchReportAndMessageSurviveRescan();
    void cancelKeepsTicks();
    void overlappingScansLastToFinishStands();
    void reportReachesMainViewAfterScreenLeft();
    void permissionBannerAndRetry();
    void rowActions();
    void realRoadMovesOnlyTickedFiles();
};

void TstLargeFilesScreen::loadingThenResultAndCounts()
{
    Harness h;
    Gate gate;
    h.scan.state->make = [gate](int, int minMB) {
        gate.wait();
        return resultOf(3, minMB, 2);
    };
    LargeFilesTabView* view = h.open();
    QVERIFY(view);
    QVERIFY(view->isLoading());
    QCOMPARE(view->content(), ScreenFrame::Content::loading);
    QCOMPARE(view->loadingView()->text(), QStringLiteral("正在扫描大文件（排除系统/缓存目录）…"));
    QCOMPARE(statValue(view, QStringLiteral("找到文件")), QStringLiteral("0 个"));
    QCOMPARE(statValue(view, QStringLiteral("总占用")), QStringLiteral("0 B"));
    QCOMPARE(statValue(view, QStringLiteral("扫描耗时")), QStringLiteral("—"));
    QVERIFY(!h.button("moveButton")->isEnabled());
    QCOMPARE(view->findChild<HintBanner*>()->text(),
             Platform::placeText(QStringLiteral("安全保护：仅扫描主目录 `~/`（排除 `Library`、`.Trash` 等系统/缓存目录）；\n"
                            "删除操作将文件**移入回收站（可恢复）**，不是物理删除；支持全选，一次可勾选全部文件。")));
    gate.open();
    QVERIFY(h.settle());
    QCOMPARE(view->content(), ScreenFrame::Content::list);
    QCOMPARE(statValue(view, QStringLiteral("找到文件")), QStringLiteral("3 个"));
    QCOMPARE(statValue(view, QStringLiteral("总占用")), QStringLiteral("900.0 MB"));
    QCOMPARE(statValue(view, QStringLiteral("扫描耗时")), QStringLiteral("2.3 秒（2 个目录无权限）"));
    // The first scan asks for the default 100 MB threshold.
    QCOMPARE(h.scan.state->minMBs, QList<int>{100});
    QCOMPARE(view->model().rowCount(), 3);
    // Nothing is ticked after a scan.
    QCOMPARE(h.button("moveButton")->text(), QStringLiteral(" 移入回收站（选中 0）"));
}

void TstLargeFilesScreen::emptyResultNamesPickedSize()
{
    Harness h;
    h.scan.state->make = [](int, int minMB) { return resultOf(0, minMB); };
    LargeFilesTabView* view = h.open();
    QVERIFY(view && h.settle());
    QVERIFY(view->listPanel()->showsEmpty());
    QCOMPARE(view->listPanel()->emptyView()->text(), QStringLiteral("未找到 ≥ 100 MB 的大文件"));
    // Picking a size changes the text at once, but scans nothing.
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("segment3")), Qt::LeftButton);
    // segment3 picks 1000 MB; the empty text changes at once to 1 GB while the scan count stays 1
    // until refresh.
    QCOMPARE(view->minMB(), 1000);
    QCOMPARE(view->listPanel()->emptyView()->text(), QStringLiteral("未找到 ≥ 1 GB 的大文件"));
    QCOMPARE(h.scan.state->calls.load(), 1);
    QTest::mouseClick(h.button("refreshButton"), Qt::LeftButton);
    QVERIFY(h.settle());
    // Refresh scans with the newly picked size.
    QCOMPARE(h.scan.state->minMBs, (QList<int>{100, 1000}));
    // The header box does nothing on an empty list.
    QTest::mouseClick(view->listPanel()->header()->checkBox(), Qt::LeftButton);
    QCOMPARE(view->model().tickedCount(), 0);
}

void TstLargeFilesScreen::tickingAndSelectAll()
{
    Harness h;
    LargeFilesTabView* view = h.open();
    QVERIFY(view && h.settle());
    QCheckBox* header = view->listPanel()->header()->checkBox();
    for (int row = 0; row < 3; ++row)
        ScreenTest::clickBox(h.list(), row);
    QVERIFY(header->isChecked());
    QCOMPARE(h.button("moveButton")->text(), QStringLiteral(" 移入回收站（选中 3）"));
    QVERIFY(h.button("moveButton")->isEnabled());
    // With every row ticked, the header box clears them all.
    QTest::mouseClick(header, Qt::LeftButton);
    QCOMPARE(view->model().tickedCount(), 0);
    QVERIFY(!h.button("moveButton")->isEnabled());
    ScreenTest::clickBox(h.list(), 1);
    // With one of three rows ticked, the header box ticks every row rather than clearing.
    QTest::mouseClick(header, Qt::LeftButton);
    QCOMPARE(view->model().tickedCount(), 3);
    // selectedItems keeps the result's order.
    QCOMPARE(view->selectedItems().first().name, QStringLiteral("clip0.mov"));
}

void TstLargeFilesScreen::confirmationTextAndBatches_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("batches");
    QTest::addColumn<QString>("note");
    // Batches hold at most 10 paths, and the note appears only above 10, so 25 splits into 10, 10,
    // 5.
    QTest::newRow("10: one batch, no note") << 10 << QList<int>{10} << QString();
    QTest::newRow("11: two batches") << 11 << QList<int>{10, 1}
                                     << QStringLiteral("\n\n⚠ 数量超过 10 个，将自动分 **2 批**依次移入回收站。");
    QTest::newRow("25: three batches") << 25 << QList<int>{10, 10, 5}
                                       << QStringLiteral("\n\n⚠ 数量超过 10 个，将自动分 **3 批**依次移入回收站。");
}

void TstLargeFilesScreen::confirmationTextAndBatches()
{
    QFETCH(int, count);
    QFETCH(QList<int>, batches);
    QFETCH(QString, note);
    Harness h;
    h.scan.state->make = [count](int, int minMB) { return resultOf(count, minMB); };
    LargeFilesTabView* view = h.open();
    QVERIFY(view && h.settle());
    QTest::mouseClick(view->listPanel()->header()->checkBox(), Qt::LeftButton);
    QTest::mouseClick(h.button("moveButton"), Qt::LeftButton);
    QVERIFY(view->isConfirmVisible());
    ConfirmPanel* panel = view->confirmPanel();
    QCOMPARE(panel->titleLabel()->text(), QStringLiteral("⚠ 最终确认"));
    // The total is summed from the result so the expected text uses the same humanSize format as
    // the view.
    qint64 total = 0;
    for (const LargeFile& f : view->result()->items)
        total += f.size;
    const QString expected = QStringLiteral("以下 **%1** 个文件（共 **%2**）将被**移入回收站**（可在回收站中恢复）：")
                                 .arg(count)
                                 .arg(NumberText::humanSize(total)) +
                             note;
    QCOMPARE(panel->messageLabel()->text(), InlineMarks::toHtml(expected, Theme::monoFamily()));
    QCOMPARE(panel->listView()->model()->rowCount(), count);
    QCOMPARE(panel->confirmButton()->text(), QStringLiteral("✔ 确认移入回收站（可恢复）"));
    QVERIFY(!panel->isDestructive());
    QTest::mouseClick(panel->confirmButton(), Qt::LeftButton);
    QVERIFY(!view->isConfirmVisible());
    QVERIFY(SweepTest::waitFor([&] { return h.reports.size() == 1; }));
    QCOMPARE(h.move.sizes(), batches);
    // The move never ran on the test's own thread.
    QVERIFY(!h.move.state->threads.contains(QThread::currentThread()));
    QVERIFY(h.settle());
    QCOMPARE(view->bar()->kind, BarKind::ok);
    // Freed bytes come from the fake move, so only the prefix is checked.
    QVERIFY(view->bar()->text.startsWith(QStringLiteral("已移入回收站 %1 个文件（可恢复，释放 ").arg(count)));
}

void TstLargeFilesScreen::thrownBatchReportAndMessageSurviveRescan()
{
    Harness h;
    // 23 items make batches of 10, 10 and 3; throwOn {1} fails the second.
    h.scan.state->make = [](int, int minMB) { return resultOf(23, minMB); };
    h.move.state->throwOn = {1};
    LargeFilesTabView* view = h.open();
    QVERIFY(view && h.settle());
    view->model().toggleAll();
    const QList<LargeFile> ticked = view->selectedItems();
    view->requestMove();
    Gate rescan;
    // The rescan that follows the move is held so the bar can be checked while it runs.
    h.scan.state->make = [rescan](int, int minMB) {
        rescan.wait();
        return resultOf(10, minMB);
    };
    view->performMoveToTrash();
    QVERIFY(view->isLoading());
    QVERIFY(SweepTest::waitFor([&] { return h.reports.size() == 1; }));
    // The report: every path once, in order, the second batch failed.
    const CleanupReport& report = h.reports.first();
    QCOMPARE(report.action, ReportActionType::moveToTrash);
    QCOMPARE(report.results.size(), 23);
    // 13 = 10 from the first batch + 3 from the third; the 10 of the thrown batch fail.
    QCOMPARE(report.successCount, 13);
    QCOMPARE(report.failedCount, 10);
    for (int i = 0; i < 23; ++i)
        QCOMPARE(report.results.at(i).path, ticked.at(i).path);
    // Index 10 is the first path of the thrown batch.
    QCOMPARE(report.results.at(10).error.value_or(QString()), QStringLiteral("单批移入上限 10 个文件，当前 99 个"));
    QCOMPARE(report.diskBefore, DiskInfo(500, 300, 200));
    QCOMPARE(report.diskAfter, DiskInfo(500, 250, 250));
    QVERIFY(report.itemsRemoved.isEmpty());
    // itemsRemoved stays empty, and freedBytes counts 1000 bytes per moved path.
    QCOMPARE(report.freedBytes, 13 * 1000);
    // During the rescan the message shows; it stays after it.
    QVERIFY(SweepTest::waitFor([&] { return view->bar().has_value(); }));
    // 13000 / 1024 ≈ 12.70 KB.
    const BarMessage message{QStringLiteral("成功 13 / 失败 10（释放 12.70 KB）：单批移入上限 10 个文件，当前 99 个"), BarKind::err};
    QCOMPARE(*view->bar(), message);
    QVERIFY(view->resultBar()->isVisible());
    rescan.open();
    QVERIFY(h.settle());
    QCOMPARE(view->model().rowCount(), 10);
    QCOMPARE(view->model().tickedCount(), 0);
    // The rescan finishing keeps the bar; only the start of a later scan clears it.
    QCOMPARE(*view->bar(), message);
    // A later scan clears it.
    h.scan.state->make = [](int, int minMB) { return resultOf(1, minMB); };
    QTest::mouseClick(h.button("refreshButton"), Qt::LeftButton);
    QVERIFY(!view->bar().has_value());
    QVERIFY(!view->resultBar()->isVisible());
    QVERIFY(h.settle());
}

void TstLargeFilesScreen::cancelKeepsTicks()
{
    Harness h;
    LargeFilesTabView* view = h.open();
    QVERIFY(view && h.settle());
    ScreenTest::clickBox(h.list(), 0);
    ScreenTest::clickBox(h.list(), 2);
    QTest::mouseClick(h.button("moveButton"), Qt::LeftButton);
    // Cancel closes the panel without moving and keeps rows 0 and 2 ticked.
    QTest::mouseClick(view->confirmPanel()->cancelButton(), Qt::LeftButton);
    QVERIFY(!view->isConfirmVisible());
    QCOMPARE(view->model().tickedCount(), 2);
    QCOMPARE(h.move.sizes(), QList<int>{});
}

void TstLargeFilesScreen::overlappingScansLastToFinishStands()
{
    Harness h;
    Gate first, second;
    // Scan 0 waits on first and scan 1 on second, so the second can finish first.
    h.scan.state->make = [first, second](int call, int minMB) {
        if (call == 0) {
            first.wait();
            return resultOf(5, minMB);
        }
        second.wait();
        return resultOf(2, minMB);
    };
    LargeFilesTabView* view = h.open();
    QVERIFY(view);
    // load starts a second scan while the first is held.
    view->load();
    QVERIFY(SweepTest::waitFor([&] { return h.scan.state->calls.load() == 2; }));
    second.open();
    QVERIFY(SweepTest::waitFor([&] { return view->result().has_value(); }));
    QCOMPARE(view->model().rowCount(), 2);
    // This tick on the earlier result is dropped when the later-finishing scan replaces the rows.
    ScreenTest::clickBox(h.list(), 0);
    first.open();
    QVERIFY(SweepTest::waitFor([&] { return view->model().rowCount() == 5; }));
    QCOMPARE(view->result()->count, 5);
    QCOMPARE(view->model().tickedCount(), 0);
}

void TstLargeFilesScreen::reportReachesMainViewAfterScreenLeft()
{
    Harness h;
    Gate hold;
    auto move = h.move.fn();
    LargeFilesTabView::Ports ports = h.ports();
    ports.move = [move, hold](const QStringList& paths) {
        hold.wait();
        return move(paths);
    };
    LargeFilesTabView* view = h.open(ports);
    QVERIFY(view && h.settle());
    view->model().toggleAll();
    view->requestMove();
    view->performMoveToTrash();
    const int scansBefore = h.scan.state->calls.load();
    // The user leaves the screen while the move runs.
    h.view.reset();
    // The three paths make one batch.
    hold.open(1);
    QVERIFY(SweepTest::waitFor([&] { return h.reports.size() == 1; }));
    QCOMPARE(h.reports.first().results.size(), 3);
    QCOMPARE(h.reports.first().successCount, 3);
    QVERIFY(SweepTest::backgroundDone());
    // No rescan runs once the view is gone.
    QCOMPARE(h.scan.state->calls.load(), scansBefore);
}

void TstLargeFilesScreen::permissionBannerAndRetry()
{
    Harness h;
    h.scan.state->make = [](int call, int minMB) {
        if (call == 0)
            return LargeScanResult{.minMB = minMB, .count = 0, .totalBytes = 0, .elapsedSec = 0,
                                   .permissionDenied = true, .permissionErrors = 1, .items = {}};
        return resultOf(2, minMB);
    };
    LargeFilesTabView* view = h.open();
    QVERIFY(view && h.settle());
    QCOMPARE(view->content(), ScreenFrame::Content::banner);
    auto* banner = view->findChild<TCCBanner*>(QStringLiteral("permissionBanner"));
    QVERIFY(banner && banner->isVisible());
    QCOMPARE(statValue(view, QStringLiteral("扫描耗时")), QStringLiteral("0.0 秒（1 个目录无权限）"));
    QVERIFY(!view->listPanel()->isVisible());
    QTest::mouseClick(banner->retryButton(), Qt::LeftButton);
    QVERIFY(h.settle());
    QCOMPARE(view->content(), ScreenFrame::Content::list);
    // Retry made the second scan call.
    QCOMPARE(h.scan.state->calls.load(), 2);
}

void TstLargeFilesScreen::rowActions()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString present = home.makeFile(QStringLiteral("Movies/a.mov"), 10);
    Harness h;
    // Two rows: one on a real file, one on a path that does not exist.
    h.scan.state->make = [present](int, int minMB) {
        QList<LargeFile> items;
        items << LargeFile(present, QStringLiteral("a.mov"), 10, QStringLiteral("2024-01-01"), QStringLiteral("~/Movies/a.mov"), true);
        items << LargeFile(present + QStringLiteral(".gone"), QStringLiteral("gone.mov"), 5, QStringLiteral("2024-01-01"),
                           QStringLiteral("~/Movies/a.mov.gone"), false);
        return LargeScanResult{.minMB = minMB, .count = 2, .totalBytes = 15, .elapsedSec = 0.1,
                               .permissionDenied = false, .permissionErrors = 0, .items = items};
    };
    LargeFilesTabView* view = h.open();
    QVERIFY(view && h.settle());
    QCOMPARE(h.previews.size(), 1);   // the start state orders an old panel out
    QVERIFY(!h.previews.first().has_value());
    ScreenTest::clickAction(h.list(), 0, RowParts::reveal);
    ScreenTest::clickAction(h.list(), 0, RowParts::copy);
    QCOMPARE(h.revealed, QList<QString>{present});
    QCOMPARE(h.copied, QList<QString>{present});
    ScreenTest::clickAction(h.list(), 0, RowParts::preview);
    // The preview action sets previewURL to the row's file URL.
    QCOMPARE(view->previewURL(), std::optional<QUrl>(QUrl::fromLocalFile(present)));
    // A vanished file is handed on as any other (the row makes no call on
    // the file): the panel's worker finds it gone and says so.
    ScreenTest::doubleClickRow(h.list(), 1);
    // Three previews: the start one, the one from the action, and the double click's one for the
    // missing file.
    QCOMPARE(h.previews.size(), 3);
    QCOMPARE(h.previews.last(), std::optional<QUrl>(QUrl::fromLocalFile(present + QStringLiteral(".gone"))));
    // Double-clicking a row previews it without ticking it.
    QCOMPARE(view->model().tickedCount(), 0);
}

void TstLargeFilesScreen::realRoadMovesOnlyTickedFiles()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    // Sparse files give large sizes without taking their space on disk.
    const QString big1 = home.makeSparseFile(QStringLiteral("Movies/旅行 2023.mov"), 300 * kMiB);
    const QString big2 = home.makeSparseFile(QStringLiteral("Downloads/disk image.dmg"), 200 * kMiB);
    const QString big3 = home.makeSparseFile(QStringLiteral("Documents/keep.iso"), 150 * kMiB);
    const QString small = home.makeFile(QStringLiteral("Documents/notes.txt"), 100);
    const QString hidden = home.makeSparseFile(QStringLiteral(".hidden/big.bin"), 400 * kMiB);

    Harness h;
    LargeFilesTabView::Ports ports = LargeFilesTabView::enginePorts();
    ports.desktop.preview = [](const std::optional<QUrl>&) {};
    ports.desktop.reveal = [](const QString&) {};
    ports.desktop.copy = [](const QString&) {};
    LargeFilesTabView* view = h.open(ports);
    QVERIFY(view);
    QVERIFY(SweepTest::waitFor([&] { return view->result().has_value() && !view->isLoading(); }));
    // Three rows: the hidden folder's 400 MiB file is not listed, and notes.txt is below the 100
    // MB threshold.
    QCOMPARE(view->model().rowCount(), 3);
    // Rows come largest first: row 0 is the 300 MiB file and row 1 the 200 MiB one.
    QCOMPARE(view->result()->items.at(0).path, big1);
    ScreenTest::clickBox(h.list(), 0);
    ScreenTest::clickBox(h.list(), 1);
    QTest::mouseClick(h.button("moveButton"), Qt::LeftButton);
    QTest::mouseClick(view->confirmPanel()->confirmButton(), Qt::LeftButton);
    QVERIFY(SweepTest::waitFor([&] { return h.reports.size() == 1; }));
    QVERIFY(h.settle());
    QCOMPARE(h.reports.first().successCount, 2);
    // 300 + 200 MiB freed, shown as 500.0 MB.
    QCOMPARE(h.reports.first().freedBytes, 500 * kMiB);
    QCOMPARE(view->bar()->text, QStringLiteral("已移入回收站 2 个文件（可恢复，释放 500.0 MB）"));

    // In the Trash: exactly the two ticked files, by name and size.
    QStringList inTrash;
    for (const QFileInfo& info : QDir(Platform::trashFilesPath()).entryInfoList(QDir::Files | QDir::NoDotAndDotDot))
        inTrash << QStringLiteral("%1:%2").arg(info.fileName()).arg(info.size());
    inTrash.sort();
    QCOMPARE(inTrash, (QStringList{QStringLiteral("disk image.dmg:%1").arg(200 * kMiB),
                                   QStringLiteral("旅行 2023.mov:%1").arg(300 * kMiB)}));
    QVERIFY(!QFileInfo::exists(big1));
    QVERIFY(!QFileInfo::exists(big2));
    // Nothing else moved.
    QVERIFY(QFileInfo(big3).size() == 150 * kMiB);
    QVERIFY(QFileInfo(small).size() == 100);
    QVERIFY(QFileInfo(hidden).size() == 400 * kMiB);
    // The rescan lists what is left.
    QCOMPARE(view->model().rowCount(), 1);
    // The rescan after the move lists only the 150 MiB file left behind.
    QCOMPARE(view->result()->items.first().path, big3);
}

QTEST_MAIN(TstLargeFilesScreen)
#include "tst_large_files_screen.moc"
