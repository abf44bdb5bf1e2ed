// The large folders screen with fake engines (offscreen), and one road on a
// fixture home with the real engines behind a stand-in file index.

#include "model/NumberText.h"
#include "screens/files/LargeFoldersTabView.h"
#include "file_screen_harness.h"

#include "app/components/EmptyStateView.h"
#include "app/components/HintBanner.h"
#include "app/components/InlineMarks.h"
#include "platform/Platform.h"
#include "platform/Trash.h"
#include "screens/files/FolderCard.h"
#include "support/FixtureHome.h"
#include "platform/PlaceTexts.h"
#include "support/Settle.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace Sweep;
using ScreenTest::Gate;
using ScreenTest::statValue;

namespace {

const qint64 kMiB = 1024 * 1024;

// n folders, largest first; those listed in `safe` are safe.
LargeFolderScanResult resultOf(int n, QSet<int> safe = {}, int minMB = 200)
{
    // Folder i gets (n - i) × 300 MiB, so the list is already largest first; for n = 3 that is
    // 900, 600 and 300 MiB, 1800 MiB in all, which the screen shows as "1.76 GB".
    QList<LargeFolder> items;
    qint64 total = 0;
    for (int i = 0; i < n; ++i) {
        const qint64 size = (n - i) * 300 * kMiB;
        // A safe folder is given the "cache" category and every other one "unknown", so the
        // category badge and the safe flag always agree in these results.
        items << LargeFolder{.path = QStringLiteral("/home/u/f%1").arg(i),
                             .display = QStringLiteral("~/f%1").arg(i), .name = QStringLiteral("f%1").arg(i),
                             .size = size,
                             .category = safe.contains(i) ? QStringLiteral("cache") : QStringLiteral("unknown"),
                             .purpose = QStringLiteral("用途 %1").arg(i),
                             .advice = QStringLiteral("review"), .appHint = std::nullopt,
                             .safe = safe.contains(i)};
        total += size;
    }
    // The fixed elapsedSec 8.27 and scannedCount 1834 are what resultStatsAndCards expects to see
    // rendered as "8.3 秒" and "1834".
    return LargeFolderScanResult{.minMB = minMB, .count = n, .totalBytes = total, .elapsedSec = 8.27,
                                 .scannedCount = 1834, .timeoutCount = 0, .permissionDenied = false,
                                 .items = items};
}

// A file screen harness that also owns a fake scan and a fake move, and logs what the ports are
// asked for, so tests can check the order of scans, disk readings and batches.
struct Screen : ScreenTest::FileHarness<LargeFoldersTabView> {
    ScreenTest::FakeScan<LargeFolderScanResult, int> scan;
    ScreenTest::FakeMove move;
    // Shared with the posted calls of the scan, which may run after this
    // screen is gone.
    std::shared_ptr<QList<int>> minMBs = std::make_shared<QList<int>>();
    // Every disk reading and batch, in the order they happened.
    std::shared_ptr<QStringList> events = std::make_shared<QStringList>();

    // By default every scan answers three folders with only the first one safe: 900, 600 and 300
    // MiB.
    Screen() { scan.answer([](int, int minMB) { return resultOf(3, {0}, minMB); }); }
    LargeFoldersTabView::Ports ports()
    {
        auto p = quiet(LargeFoldersTabView::enginePorts());
        // The minimum is posted to the main thread rather than appended on the scan's thread, so
        // readers of minMBs must wait for the posted call before counting entries.
        p.scan = [mins = minMBs, fn = scan.fn()](int minMB, const Platform::ScanStop& stop) {
            Platform::postToMain([mins, minMB] { *mins << minMB; });
            return fn(minMB, stop);
        };
        auto ev = events;
        // Each move call is one batch, and its path count is logged beside the disk readings so
        // their relative order can be compared.
        p.move = [ev, fn = move.fn()](const QStringList& paths) {
            ev->append(QStringLiteral("batch %1").arg(paths.size()));
            return fn(paths);
        };
        // Each reading counts the "disk" entries after appending its own, so the first reading
        // returns 150 and the second 200; confirmationTextAndBatches relies on these as diskBefore
        // and diskAfter.
        p.desktop.readDisk = [ev] {
            ev->append(QStringLiteral("disk"));
            return DiskInfo(500, 100 + 50 * ev->count(QStringLiteral("disk")), 0);
        };
        return p;
    }
    // Builds the ports afresh on each open; tests that need other ports call FileHarness::open
    // themselves.
    LargeFoldersTabView* open() { return FileHarness::open(ports()); }
};

} // namespace

class TstLargeFoldersScreen : public QObject {
    Q_OBJECT

private slots:
    void loadingPageAndLiteralTimes();
    void pickerChangesTheNextScanOnly();
    void resultStatsAndCards();
    void cardsFollowTheState();
    void cardsAreBuiltAsTheyScrollIn();
    void oneClickTicksSafeFolders_data();
    void oneClickTicksSafeFolders();
    void confirmationTextAndBatches_data();
    void confirmationTextAndBatches();
    void freedCountsScannedSizesOfMovedFolders();
    void thrownBatchMessageSurvivesRescan();
    void cancelAndDimmedAreaKeepTicks();
    void overlappingScansLastToFinishStands();
    void reportReachesMainViewAfterScreenLeft();
    void permissionBarAndBanner();
    void realRoadMovesOnlyTickedFolder();
};

void TstLargeFoldersScreen::loadingPageAndLiteralTimes()
{
    Screen s;
    Gate gate;
    // The gate holds the scan on its thread, so the loading page and the hint banner can be
    // inspected before any result arrives.
    s.scan.answer([gate](int, int minMB) {
        gate.wait();
        return resultOf(2, {}, minMB);
    });
    LargeFoldersTabView* view = s.open();
    QVERIFY(view);
    QCOMPARE(view->content(), ScreenFrame::Content::loading);
    auto* loading = view->findChild<QWidget*>(QStringLiteral("folderLoading"));
    QVERIFY(loading && loading->isVisible());
    QCOMPARE(loading->findChild<QLabel*>(QStringLiteral("loadingText"))->text(),
             QStringLiteral("正在扫描大文件夹并识别用途，预计 3-4 分钟，请稍候…"));
    QCOMPARE(view->findChild<HintBanner*>()->text(),
             Platform::placeText(QStringLiteral("全盘扫描（排除虚拟文件系统），基于 Spotlight 索引，通常 **5-15 秒**完成。\n"
                            "自动识别每个文件夹的**功能用途**和**清理建议**，标记为**可安全处理**项（缓存/日志/临时等可再生内容）。")));
    // The statistics and the actions wait for a result.
    QVERIFY(!view->findChild<QWidget*>(QStringLiteral("folderResult"))->isVisible());
    // Releasing the gate lets the scan finish; settle then waits for the result to switch the
    // frame to the list.
    gate.open();
    QVERIFY(s.settle());
    QCOMPARE(view->content(), ScreenFrame::Content::list);
    QVERIFY(!loading->isVisible());
}

void TstLargeFoldersScreen::pickerChangesTheNextScanOnly()
{
    Screen s;
    s.scan.answer([](int, int minMB) { return resultOf(0, {}, minMB); });
    LargeFoldersTabView* view = s.open();
    QVERIFY(view && s.settle());
    QCOMPARE(view->minMB(), 200);
    QStringList labels;
    for (int i = 0; i < 4; ++i)
        labels << view->findChild<QPushButton*>(QStringLiteral("segment%1").arg(i))->text();
    QCOMPARE(labels, (QStringList{QStringLiteral("200 MB"), QStringLiteral("500 MB"), QStringLiteral("1 GB"), QStringLiteral("2 GB")}));
    QVERIFY(view->showsEmpty());
    QCOMPARE(view->emptyView()->text(), QStringLiteral("未找到 ≥ 200 MB 的大文件夹"));
    // Picking the 1 GB segment sets the minimum to 1000 and rewrites the empty text straight away,
    // but the call count stays at 1: no scan is started by the picker.
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("segment2")), Qt::LeftButton);
    QCOMPARE(view->minMB(), 1000);
    QCOMPARE(view->emptyView()->text(), QStringLiteral("未找到 ≥ 1 GB 的大文件夹"));
    QVERIFY(view->showsEmpty());
    QCOMPARE(s.scan.calls(), 1);
    QTest::mouseClick(s.button("refreshButton"), Qt::LeftButton);
    QVERIFY(s.settle());
    QTest::mouseClick(s.button("rescanButton"), Qt::LeftButton);
    QVERIFY(s.settle());
    // Both refresh and rescan scan with the picked 1000. The waitFor is needed because minMBs is
    // filled by posted calls.
    QVERIFY(SweepTest::waitFor([&] { return s.minMBs->size() == 3; }));
    QCOMPARE(*s.minMBs, (QList<int>{200, 1000, 1000}));
}

void TstLargeFoldersScreen::resultStatsAndCards()
{
    Screen s;
    s.scan.answer([](int, int minMB) {
        LargeFolderScanResult r = resultOf(3, {0, 2}, minMB);
        // The view does not fold case, so "Cache" gets the unknown badge and colour, not the cache
        // ones.
        r.items[1].category = QStringLiteral("Cache");   // codes are case-sensitive
        // An empty but present hint still produces the application line, which is how card 1 can
        // be told apart from card 0.
        r.items[1].appHint = QString();                  // present though empty
        r.items[2].appHint = QStringLiteral("<b>Spotify</b>");
        return r;
    });
    LargeFoldersTabView* view = s.open();
    QVERIFY(view && s.settle());
    QCOMPARE(statValue(view, QStringLiteral("找到文件夹")), QStringLiteral("3 个"));
    QCOMPARE(statValue(view, QStringLiteral("总占用")), QStringLiteral("1.76 GB"));
    QCOMPARE(statValue(view, QStringLiteral("扫描耗时")), QStringLiteral("8.3 秒"));
    QCOMPARE(statValue(view, QStringLiteral("扫描文件数")), QStringLiteral("1834"));
    QCOMPARE(s.button("safeButton")->text(), QStringLiteral(" 一键处理安全文件夹（2 个 · 1.17 GB）"));
    QVERIFY(s.button("safeButton")->isEnabled());
    QCOMPARE(s.button("moveButton")->text(), QStringLiteral(" 移入回收站（选中 0）"));
    QVERIFY(!s.button("moveButton")->isEnabled());

    const QList<FolderCard*> cards = view->cards();
    QCOMPARE(cards.size(), 3);
    const auto badge = [](FolderCard* c) { return FolderCard::categoryText(c->folder().category); };
    QCOMPARE(badge(cards.at(0)), QStringLiteral("缓存"));
    QCOMPARE(badge(cards.at(1)), QStringLiteral("未识别"));
    QCOMPARE(FolderCard::categoryColor(cards.at(1)->folder().category), FolderCard::categoryColor(QStringLiteral("unknown")));
    // The seal only on safe folders; the application line whenever a hint
    // is present, as plain text.
    QVERIFY(cards.at(0)->findChild<QWidget*>(QStringLiteral("folderName")));
    // Card 0 has appHint nullopt, so no hint label is built at all.
    QVERIFY(!cards.at(0)->findChild<QLabel*>(QStringLiteral("appHint")));
    QCOMPARE(cards.at(1)->findChild<QLabel*>(QStringLiteral("appHint"))->text(), QStringLiteral(" 疑似应用："));
    QLabel* hint = cards.at(2)->findChild<QLabel*>(QStringLiteral("appHint"));
    QCOMPARE(hint->text(), QStringLiteral(" 疑似应用：<b>Spotify</b>"));
    // Plain text format keeps the markup in the hint literal instead of rendering it as bold.
    QCOMPARE(hint->textFormat(), Qt::PlainText);
}

void TstLargeFoldersScreen::cardsFollowTheState()
{
    Screen s;
    LargeFoldersTabView* view = s.open();
    QVERIFY(view && s.settle());
    // Card 1 is unsafe, so its box is enabled and its tooltip shows the unticked text.
    FolderCard* card = view->cards().at(1);
    QCOMPARE(card->checkBox()->toolTip(), QStringLiteral("勾选后可移入回收站"));
    QTest::mouseClick(card->checkBox(), Qt::LeftButton);
    QVERIFY(card->checkBox()->isChecked());
    QCOMPARE(card->checkBox()->toolTip(), QStringLiteral("已勾选，将移入回收站"));
    QCOMPARE(view->selectedFolders().size(), 1);
    QCOMPARE(s.button("moveButton")->text(), QStringLiteral(" 移入回收站（选中 1）"));
    // A change from elsewhere is shown on the card.
    view->toggle(view->result()->items.at(1));
    QVERIFY(!card->checkBox()->isChecked());
    QTest::mouseClick(card->openButton(), Qt::LeftButton);
    QTest::mouseClick(card->copyButton(), Qt::LeftButton);
    // The open and copy buttons pass the card's path to the harness's reveal and copy ports, and
    // leave the ticks as they were.
    QCOMPARE(s.revealed, QList<QString>{QStringLiteral("/home/u/f1")});
    QCOMPARE(s.copied, QList<QString>{QStringLiteral("/home/u/f1")});
    QCOMPARE(view->model().tickedCount(), 0);
}

void TstLargeFoldersScreen::cardsAreBuiltAsTheyScrollIn()
{
    Screen s;
    const int n = 200;
    s.scan.answer([](int, int minMB) { return resultOf(n, {0, 150}, minMB); });
    LargeFoldersTabView* view = s.open();
    QVERIFY(view && s.settle());
    QVERIFY(SweepTest::settleLayout(view->window()));
    // What is in view and a screenful below; not the whole result.
    const qsizetype first = view->cards().size();
    QVERIFY2(first >= 3 && first < n, qPrintable(QString::number(first)));
    auto* scroll = view->findChild<QScrollArea*>(QStringLiteral("folderList"));
    QVERIFY(scroll);
    QVERIFY(scroll->verticalScrollBar()->maximum() > 0);

    // A tick made before a card exists shows on it when it is built.
    view->toggle(view->result()->items.at(150));
    QVERIFY(SweepTest::waitFor([&] {
        // The maximum is read again on each poll because it grows as more cards are added; one
        // scroll to the first maximum would stop short of the end.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        return view->cards().size() == n;
    }));
    for (int i = 0; i < n; ++i)
        QCOMPARE(view->cards().at(i)->folder().path, view->result()->items.at(i).path);
    QVERIFY(view->cards().at(150)->isTicked());
    QVERIFY(!view->cards().at(149)->isTicked());

    // A new result starts again from the top with a screenful.
    s.scan.answer([](int, int minMB) { return resultOf(n, {}, minMB); });
    // A reload drops the built cards and the scroll position, so the card count falls below n
    // again and the bar returns to 0.
    view->load();
    QVERIFY(s.settle());
    QVERIFY(SweepTest::settleLayout(view->window()));
    QVERIFY(view->cards().size() < n);
    QCOMPARE(scroll->verticalScrollBar()->value(), 0);
}

void TstLargeFoldersScreen::oneClickTicksSafeFolders_data()
{
    QTest::addColumn<int>("safeCount");
    QTest::addColumn<QString>("warning");
    // 12 safe folders exceed the 10 per batch that confirmationTextAndBatches shows, so the
    // warning names 2 batches; 3 safe folders fit in one and leave the bar empty.
    QTest::newRow("12 safe: warns of 2 batches") << 12 << QStringLiteral("已自动勾选 12 个安全文件夹，将分 2 批移入回收站");
    QTest::newRow("3 safe: bar unchanged") << 3 << QString();
}

void TstLargeFoldersScreen::oneClickTicksSafeFolders()
{
    QFETCH(int, safeCount);
    QFETCH(QString, warning);
    Screen s;
    s.scan.answer([safeCount](int, int minMB) {
        QSet<int> safe;
        for (int i = 0; i < safeCount; ++i)
            safe.insert(2 * i + 1);
        // 2 × safeCount + 1 folders with the safe ones at odd indices; index 0 stays unsafe so
        // that the earlier tick below can be shown to be dropped.
        return resultOf(2 * safeCount + 1, safe, minMB);
    });
    LargeFoldersTabView* view = s.open();
    QVERIFY(view && s.settle());
    // An earlier tick of an unsafe folder is dropped.
    view->toggle(view->result()->items.at(0));
    QTest::mouseClick(s.button("safeButton"), Qt::LeftButton);
    QVERIFY(view->isConfirmVisible());
    const QList<LargeFolder> ticked = view->selectedFolders();
    // Exactly the safe folders remain ticked, and the confirm panel lists the same number of rows.
    QCOMPARE(ticked.size(), safeCount);
    for (const LargeFolder& f : ticked)
        QVERIFY(f.safe);
    QCOMPARE(view->confirmPanel()->listView()->model()->rowCount(), safeCount);
    if (warning.isEmpty())
        QVERIFY(!view->bar().has_value());
    else
        QCOMPARE(*view->bar(), (BarMessage{warning, BarKind::warn}));
}

void TstLargeFoldersScreen::confirmationTextAndBatches_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("batches");
    QTest::addColumn<QString>("note");
    QTest::newRow("10") << 10 << QList<int>{10} << QString();
    // 11 folders are split into batches of 10 and 1, and the confirmation text gains the two-batch
    // note.
    QTest::newRow("11") << 11 << QList<int>{10, 1} << QStringLiteral("\n\n⚠ 数量超过 10 个，将自动分 **2 批**依次移入回收站。");
}

void TstLargeFoldersScreen::confirmationTextAndBatches()
{
    QFETCH(int, count);
    QFETCH(QList<int>, batches);
    QFETCH(QString, note);
    Screen s;
    s.scan.answer([count](int, int minMB) { return resultOf(count, {}, minMB); });
    LargeFoldersTabView* view = s.open();
    QVERIFY(view && s.settle());
    for (const LargeFolder& f : view->result()->items)
        view->toggle(f);
    QTest::mouseClick(s.button("moveButton"), Qt::LeftButton);
    ConfirmPanel* panel = view->confirmPanel();
    QVERIFY(panel);
    QCOMPARE(panel->titleLabel()->text(), QStringLiteral("⚠ 最终确认"));
    // Every folder is ticked, so the panel's total is the result's totalBytes, formatted by the
    // same humanSize helper and converted to HTML as the label does.
    const QString expected = QStringLiteral("以下 **%1** 个文件夹（共 **%2**）将被**移入回收站**（可在回收站中恢复）：")
                                 .arg(count)
                                 .arg(NumberText::humanSize(view->result()->totalBytes)) +
                             note;
    QCOMPARE(panel->messageLabel()->text(), InlineMarks::toHtml(expected, Theme::monoFamily()));
    QCOMPARE(panel->confirmButton()->text(), QStringLiteral("✔ 确认移入回收站（可恢复）"));
    QTest::mouseClick(panel->confirmButton(), Qt::LeftButton);
    QVERIFY(s.waitReports(1));
    // The fake move records one size per call, so this checks the batch split, for example {10, 1}
    // for 11 folders.
    QCOMPARE(s.move.sizes(), batches);
    // The move ran on a worker thread, never on the test's main thread.
    QVERIFY(!s.move.state->threads.contains(QThread::currentThread()));
    // The disk is read in the move itself: before the first batch and
    // after the last.
    QStringList expectedEvents{QStringLiteral("disk")};
    for (int b : batches)
        expectedEvents << QStringLiteral("batch %1").arg(b);
    expectedEvents << QStringLiteral("disk");
    QCOMPARE(*s.events, expectedEvents);
    QCOMPARE(s.reports.first().diskBefore, DiskInfo(500, 150, 0));
    QCOMPARE(s.reports.first().diskAfter, DiskInfo(500, 200, 0));
}

void TstLargeFoldersScreen::freedCountsScannedSizesOfMovedFolders()
{
    Screen s;
    s.scan.answer([](int, int minMB) {
        LargeFolderScanResult r = resultOf(3, {}, minMB);
        // A zero-byte folder checks that a moved folder adds only its scanned size to the freed
        // figure.
        r.items[2].size = 0;
        return r;
    });
    LargeFoldersTabView* view = s.open();
    QVERIFY(view && s.settle());
    // The engine's own figure (1000 a path) is not what counts.
    s.move.state->refuse.insert(QStringLiteral("/home/u/f1"));
    for (const LargeFolder& f : view->result()->items)
        view->toggle(f);
    view->performMoveToTrash();
    QVERIFY(s.waitReports(1));
    QVERIFY(s.settle());
    QCOMPARE(s.reports.first().freedBytes, 900 * kMiB);
    QCOMPARE(*view->bar(), (BarMessage{QStringLiteral("成功 2 / 失败 1（释放 900.0 MB）"), BarKind::err}));
}

void TstLargeFoldersScreen::thrownBatchMessageSurvivesRescan()
{
    Screen s;
    s.scan.answer([](int, int minMB) { return resultOf(13, {}, minMB); });
    LargeFoldersTabView* view = s.open();
    QVERIFY(view && s.settle());
    // The fake move throws on batch 0, so the first 10 of the 13 folders fail together and all
    // carry the thrown message.
    s.move.state->throwOn = {0};
    for (const LargeFolder& f : view->result()->items)
        view->toggle(f);
    Gate rescan;
    // The next scan waits on the gate, so the bar can be seen both while the rescan that follows
    // the move is held and after it finishes.
    s.scan.answer([rescan](int, int minMB) {
        rescan.wait();
        return resultOf(3, {}, minMB);
    });
    view->performMoveToTrash();
    QVERIFY(s.waitReports(1));
    // Only batch 1 (folders 10, 11 and 12 at 900, 600 and 300 MiB) succeeds, so 1800 MiB, "1.76
    // GB", is freed.
    const BarMessage expected{QStringLiteral("成功 3 / 失败 10（释放 1.76 GB）：单批移入上限 10 个文件，当前 99 个"), BarKind::err};
    QVERIFY(SweepTest::waitFor([&] { return view->bar() == expected; }));
    // The view is loading again after the report, because the gated rescan has started and not yet
    // returned.
    QVERIFY(view->isLoading());
    rescan.open();
    QVERIFY(s.settle());
    // The bar from the move is kept after the new result arrives; the ticks are cleared and the
    // move button is disabled.
    QCOMPARE(view->bar(), expected);
    QCOMPARE(view->model().tickedCount(), 0);
    QVERIFY(!s.button("moveButton")->isEnabled());
    const CleanupReport& report = s.reports.first();
    QCOMPARE(report.failedCount, 10);
    QCOMPARE(report.results.first().error.value_or(QString()), QStringLiteral("单批移入上限 10 个文件，当前 99 个"));
}

void TstLargeFoldersScreen::cancelAndDimmedAreaKeepTicks()
{
    Screen s;
    LargeFoldersTabView* view = s.open();
    QVERIFY(view && s.settle());
    view->toggle(view->result()->items.at(0));
    view->requestMove();
    QTest::mouseClick(view->confirmPanel()->cancelButton(), Qt::LeftButton);
    QVERIFY(!view->isConfirmVisible());
    view->requestMove();
    auto* overlay = view->window()->findChild<QWidget*>(QStringLiteral("confirmOverlay"));
    QVERIFY(overlay);
    // A click near the overlay's corner lands on the dimmed area outside the panel, which closes
    // it like cancel does.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(3, 3));
    QVERIFY(SweepTest::waitFor([&] { return !view->isConfirmVisible(); }));
    // Neither way of closing the panel clears the tick or sends a batch to the move port.
    QCOMPARE(view->model().tickedCount(), 1);
    QVERIFY(s.move.state->batches.isEmpty());
}

void TstLargeFoldersScreen::overlappingScansLastToFinishStands()
{
    Screen s;
    Gate first, second;
    // The first call waits on `first` and answers 4 folders; the second waits on `second` and
    // answers 1, so the two can be finished in either order.
    s.scan.answer([first, second](int call, int minMB) {
        (call == 0 ? first : second).wait();
        return resultOf(call == 0 ? 4 : 1, {}, minMB);
    });
    LargeFoldersTabView* view = s.open();
    QVERIFY(view);
    QTest::mouseClick(s.button("rescanButton"), Qt::LeftButton);
    QVERIFY(SweepTest::waitFor([&] { return s.scan.calls() == 2; }));
    // The second scan finishes first and its single card is shown.
    second.open();
    QVERIFY(SweepTest::waitFor([&] { return view->cards().size() == 1; }));
    // The first scan finishes last and its 4 folders replace the single card: the result that
    // arrives last stands, not the one asked for last.
    first.open();
    QVERIFY(SweepTest::waitFor([&] { return view->cards().size() == 4; }));
    QCOMPARE(view->result()->count, 4);
}

void TstLargeFoldersScreen::reportReachesMainViewAfterScreenLeft()
{
    Screen s;
    Gate hold;
    auto ports = s.ports();
    // The move is held on the gate so the screen can be destroyed while the move is still running.
    ports.move = [fn = s.move.fn(), hold](const QStringList& paths) {
        hold.wait();
        return fn(paths);
    };
    // Opened through FileHarness::open because Screen::open would build fresh ports and lose the
    // held move.
    LargeFoldersTabView* view = s.FileHarness::open(ports);
    QVERIFY(view && s.settle());
    view->toggle(view->result()->items.at(0));
    view->performMoveToTrash();
    // Destroying the view before the move returns checks that the report still reaches the harness
    // without the screen.
    s.view.reset();
    hold.open();
    QVERIFY(s.waitReports(1));
    QCOMPARE(s.reports.first().successCount, 1);
    // Folder 0 of the default result is 900 MiB.
    QCOMPARE(s.reports.first().freedBytes, 900 * kMiB);
}

void TstLargeFoldersScreen::permissionBarAndBanner()
{
    Screen s;
    s.scan.answer([](int call, int minMB) {
        // Only the first scan reports permission denied; the retry is the second call and returns
        // a normal two-folder result.
        return call == 0 ? LargeFolderScanResult{.minMB = minMB, .count = 0, .totalBytes = 0, .elapsedSec = 0,
                                                 .scannedCount = 0, .timeoutCount = 0,
                                                 .permissionDenied = true,
                                                 .items = {}} : resultOf(2, {}, minMB);
    });
    LargeFoldersTabView* view = s.open();
    QVERIFY(view && s.settle());
    QCOMPARE(view->content(), ScreenFrame::Content::banner);
    QCOMPARE(*view->bar(), (BarMessage{Platform::placeText(QStringLiteral("扫描需要「完全磁盘访问」授权")), BarKind::err}));
    auto* banner = view->findChild<TCCBanner*>(QStringLiteral("permissionBanner"));
    QCOMPARE(banner->statusText(),
             Platform::placeText(QStringLiteral("需要「完全磁盘访问」授权才能全盘扫描。请在系统设置中勾选本应用，然后点击「授权后重新扫描」。")));
    // The banner's retry starts a new scan; its result replaces the banner with the list and
    // clears the error bar.
    QTest::mouseClick(banner->retryButton(), Qt::LeftButton);
    QVERIFY(s.settle());
    QCOMPARE(view->content(), ScreenFrame::Content::list);
    QVERIFY(!view->bar().has_value());
}

void TstLargeFoldersScreen::realRoadMovesOnlyTickedFolder()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    // No file index on Linux: a stand-in lists the big files the way the
    // index would.
    const QString projects = home.makeSparseFile(QStringLiteral("Projects/app/build.bin"), 300 * kMiB);
    const QString builds = home.makeSparseFile(QStringLiteral("Builds/out.bin"), 250 * kMiB);
    const QString documents = home.makeSparseFile(QStringLiteral("Documents/movie.bin"), 400 * kMiB);
    const QString small = home.makeFile(QStringLiteral("Projects/readme.txt"), 10);
    const QString list = home.makeFileWithContent(QStringLiteral("tools/index.txt"),
                                                  (QStringList{projects, builds, documents}.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    const QString mdfind = home.makeFileWithContent(QStringLiteral("tools/mdfind"),
                                                    "#!/bin/sh\ncat '" + QFile::encodeName(list) + "'\n");
    QVERIFY(QFile::setPermissions(mdfind, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    Platform::setToolPathForTesting(Platform::Tool::Mdfind, mdfind);
    const auto restore = qScopeGuard([] { Platform::setToolPathForTesting(Platform::Tool::Mdfind, std::nullopt); });

    Screen s;
    auto ports = LargeFoldersTabView::enginePorts();
    LargeFoldersTabView* view = s.FileHarness::open(ports);
    QVERIFY(view);
    QVERIFY(SweepTest::waitFor([&] { return view->result().has_value() && !view->isLoading(); }));
    QStringList found;
    for (const LargeFolder& f : view->result()->items)
        found << f.path;
    // Folders come largest first: Documents (400 MiB), Projects (300 MiB), Builds (250 MiB).
    QCOMPARE(found, (QStringList{home.filePath(QStringLiteral("Documents")), home.filePath(QStringLiteral("Projects")),
                                 home.filePath(QStringLiteral("Builds"))}));
    QCOMPARE(view->result()->scannedCount, 3);

    // Documents, which a move refuses, is shown protected and cannot be
    // ticked; tick Projects and try Documents, confirm.
    QVERIFY(view->cards().at(0)->isProtected() && !view->cards().at(0)->checkBox()->isEnabled());
    // A click on the disabled box of Documents does nothing, so only Projects is selected.
    QTest::mouseClick(view->cards().at(0)->checkBox(), Qt::LeftButton);
    QTest::mouseClick(view->cards().at(1)->checkBox(), Qt::LeftButton);
    QCOMPARE(view->selectedFolders().size(), 1);
    QTest::mouseClick(s.button("moveButton"), Qt::LeftButton);
    QTest::mouseClick(view->confirmPanel()->confirmButton(), Qt::LeftButton);
    QVERIFY(SweepTest::waitFor([&] { return s.reports.size() == 1; }));
    QVERIFY(s.settle());
    const CleanupReport& report = s.reports.first();
    QCOMPARE(report.successCount, 1);
    QCOMPARE(report.failedCount, 0);
    // The freed figure is the scanned 300 MiB of Projects alone.
    QCOMPARE(report.freedBytes, 300 * kMiB);
    QCOMPARE(view->bar()->text, QStringLiteral("已移入回收站 1 个文件夹（可恢复，释放 300.0 MB）"));
    QVERIFY(report.diskBefore.total > 0 && report.diskAfter.total > 0);

    // In the Trash: the Projects folder with everything in it, nothing else.
    const QString trash = Platform::trashFilesPath();
    // The trash holds only the Projects entry; Documents and Builds stay where they were, with
    // their full sizes.
    QCOMPARE(QDir(trash).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{QStringLiteral("Projects")});
    QCOMPARE(QFileInfo(trash + QStringLiteral("/Projects/app/build.bin")).size(), 300 * kMiB);
    QVERIFY(QFileInfo::exists(trash + QStringLiteral("/Projects/readme.txt")));
    // The small readme went with its folder, so it no longer exists at its old path.
    QVERIFY(!QFileInfo::exists(small));
    QCOMPARE(QFileInfo(documents).size(), 400 * kMiB);
    QCOMPARE(QFileInfo(builds).size(), 250 * kMiB);
}

QTEST_MAIN(TstLargeFoldersScreen)
#include "tst_large_folders_screen.moc"
