// The duplicate files screen with fake engines (offscreen), and one road on
// a fixture home with the real engines.

#include "model/NumberText.h"
#include "screens/files/DuplicateFilesTabView.h"
#include "file_screen_harness.h"

#include "app/components/HintBanner.h"
#include "app/components/InlineMarks.h"
#include "platform/Trash.h"
#include "screens/kit/RowParts.h"
#include "support/FixtureHome.h"
#include "platform/PlaceTexts.h"
#include "support/Settle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace Sweep;
using ScreenTest::Gate;
using ScreenTest::statValue;

namespace {

// Bytes in one MiB. The fixture sizes are whole multiples of it, so the screen shows them with two
// decimals in MB, as in 15.00 MB.
const qint64 kMiB = 1024 * 1024;

// n copies in sets of three, largest first, the copies of a set adjacent.
DuplicateScanResult resultOf(int n, qint64 permissionErrors = 0)
{
    // Items are built in order, so the returned list is already largest set first, with each set's
    // copies next to one another.
    QList<DuplicateItem> items;
    qint64 total = 0;
    for (int i = 0; i < n; ++i) {
        // Three consecutive indices share one set: for n = 4, indices 0 to 2 form set 0 and index
        // 3 forms set 1.
        const int set = i / 3;
        // Earlier sets get larger sizes, so the list runs largest first. For n = 4, set 0 is 4 MiB
        // per copy and set 1 is 3 MiB, giving 3 × 4 + 3 = 15 MiB in all.
        const qint64 size = (n - set) * kMiB;
        // Arguments run path, name, size, day text, home-relative display and digest. The digest
        // is the set number as eight zero-padded hex digits, so copies of one set share it. The
        // day digit i % 9 + 1 stays within 1 to 9.
        items << DuplicateItem(QStringLiteral("/home/u/copy%1/set%2.bin").arg(i).arg(set), QStringLiteral("set%1.bin").arg(set), size,
                               QStringLiteral("2024-01-0%1").arg(i % 9 + 1), QStringLiteral("~/copy%1/set%2.bin").arg(i).arg(set),
                               QStringLiteral("%1").arg(set, 8, 16, QLatin1Char('0')));
        // The sum of every copy's size, which the screen shows as the space it can free.
        total += size;
    }
    // (n + 2) / 3 rounds n / 3 up, so a trailing set of one or two copies still counts as a group:
    // 4 gives 2, 25 gives 9 and 0 gives 0.
    return DuplicateScanResult{.groupCount = (n + 2) / 3, .count = n, .totalBytes = total,
                               .elapsedSec = 12.34, .permissionDenied = false,
                               .permissionErrors = permissionErrors, .items = items};
}

// A harness for the duplicates screen whose scan and move ports are fakes that the tests can
// script, count and inspect.
struct Screen : ScreenTest::FileHarness<DuplicateFilesTabView> {
    // The scripted scan port. Each test sets what it answers, per call index, through answer().
    ScreenTest::FakeScan<DuplicateScanResult> scan;
    // The recording move port. Tests read its batches and the threads they ran on, and set paths
    // it refuses or batches it throws on.
    ScreenTest::FakeMove move;

    // By default every scan answers one set of three copies, so a test that only needs rows can
    // open the screen without scripting anything.
    Screen() { scan.answer([](int) { return resultOf(3); }); }
    // Starts from the engine ports passed through quiet() and replaces only scan and move with the
    // fakes.
    DuplicateFilesTabView::Ports ports()
    {
        auto p = quiet(DuplicateFilesTabView::enginePorts());
        p.scan = scan.fn();
        p.move = move.fn();
        return p;
    }
    // The screen starts its scan when it opens, so callers settle or wait before reading rows.
    DuplicateFilesTabView* open() { return FileHarness::open(ports()); }
    // The row list inside the screen's list panel, which is where the click helpers aim.
    CheckListView* list() const { return view->listPanel()->view(); }

    // The screen on the real engines, once its first scan is in.
    DuplicateFilesTabView* openOnRealEngines()
    {
        // A real scan and a real move against the fixture home, for the end-to-end tests.
        auto real = DuplicateFilesTabView::enginePorts();
        // Preview is replaced with a no-op, so a row action cannot hand a file to the desktop
        // during the test.
        real.desktop.preview = [](const std::optional<QUrl>&) {};
        DuplicateFilesTabView* v = FileHarness::open(real);
        // Waits until a result is held and loading has stopped. Checking only for a result could
        // accept one while a scan is still running.
        const bool scanned = v && SweepTest::waitFor([&] { return v->result().has_value() && !v->isLoading(); });
        // Returns null on timeout, so the caller's QVERIFY on the view fails instead of the test
        // reading an unfinished screen.
        return scanned ? v : nullptr;
    }
    // Ticks one row, confirms the move and waits for its report.
    bool moveRow(int row)
    {
        // The tick has to come before the move button, which is disabled while nothing is
        // selected.
        ScreenTest::clickBox(list(), row);
        QTest::mouseClick(button("moveButton"), Qt::LeftButton);
        QTest::mouseClick(view->confirmPanel()->confirmButton(), Qt::LeftButton);
        // Exactly one report must arrive. Settling afterwards lets the rescan that follows the
        // move land before callers read rows.
        return SweepTest::waitFor([&] { return reports.size() == 1; }) && settle();
    }
};

} // namespace

// Each private slot is a test case. A slot ending in _data feeds rows to the slot of the same
// name.
class TstDuplicatesScreen : public QObject {
    Q_OBJECT

private slots:
    void loadingThenResultAndCounts();
    void rowsShowDigestAndCopyBadge();
    void tickingAndSelectAll();
    void confirmationTextAndBatches_data();
    void confirmationTextAndBatches();
    void outcomeMessages_data();
    void outcomeMessages();
    void messageAndReportSurviveRescan();
    void panelOpenDuringScanListsNothing();
    void overlappingScansLastToFinishStands();
    void reportReachesMainViewAfterScreenLeft();
    void permissionBannerAndRetry();
    void rowActions();
    void realRoadMovesOnlyTickedCopy();
    void realRoadKeepsTheLastCopy();
};

void TstDuplicatesScreen::loadingThenResultAndCounts()
{
    Screen s;
    // Holds the first scan open, so the loading state and the zero header counts can be checked
    // before any result exists.
    Gate gate;
    s.scan.answer([gate](int) {
        gate.wait();
        // Four copies in two groups, 15 MiB in all, with three folders unreadable.
        return resultOf(4, 3);
    });
    DuplicateFilesTabView* view = s.open();
    QVERIFY(view);
    QCOMPARE(view->content(), ScreenFrame::Content::loading);
    QCOMPARE(view->loadingView()->text(), QStringLiteral("正在扫描重复文件（大小/文件名分组 + MD5 校验）…"));
    // Before a result arrives, the header shows zero counts and a dash for the time.
    QCOMPARE(statValue(view, QStringLiteral("重复组数")), QStringLiteral("0 组"));
    QCOMPARE(statValue(view, QStringLiteral("可删副本")), QStringLiteral("0 个"));
    QCOMPARE(statValue(view, QStringLiteral("可释放空间")), QStringLiteral("0 B"));
    QCOMPARE(statValue(view, QStringLiteral("扫描耗时")), QStringLiteral("—"));
    // The move button's label carries the tick count. With zero ticked, the button is disabled.
    QCOMPARE(s.button("moveButton")->text(), QStringLiteral(" 移入回收站（选中 0）"));
    QVERIFY(!s.button("moveButton")->isEnabled());
    // The hint is compared after placeText, so the same check holds on platforms whose folder
    // names differ.
    QCOMPARE(view->findChild<HintBanner*>()->text(),
             Platform::placeText(QStringLiteral("重复文件检测：仅扫描主目录 `~/`（排除 `Library`、`.Trash` 等系统/缓存目录）；\n"
                            "相同内容（MD5 一致）且≥256KB 的文件才会被列为重复，每组自动保留 1 份；\n"
                            "删除操作将文件**移入回收站（可恢复）**，不是物理删除；支持全选，一次可勾选全部文件。")));
    // Opening the gate lets the held scan return. settle then waits for the result to reach the
    // screen.
    gate.open();
    QVERIFY(s.settle());
    QCOMPARE(view->content(), ScreenFrame::Content::list);
    QCOMPARE(statValue(view, QStringLiteral("重复组数")), QStringLiteral("2 组"));
    QCOMPARE(statValue(view, QStringLiteral("可删副本")), QStringLiteral("4 个"));
    // resultOf(4) gives 4 + 4 + 4 + 3 = 15 MiB, shown with two decimals.
    QCOMPARE(statValue(view, QStringLiteral("可释放空间")), QStringLiteral("15.00 MB"));
    // 12.34 s is shown to one decimal, and the three permission errors are added in parentheses.
    QCOMPARE(statValue(view, QStringLiteral("扫描耗时")), QStringLiteral("12.3 秒（3 个目录无权限）"));
    QCOMPARE(view->model().rowCount(), 4);

    // An empty result: the empty state under the header; select-all does nothing.
    s.scan.answer([](int) { return resultOf(0); });
    QTest::mouseClick(s.button("rescanButton"), Qt::LeftButton);
    QVERIFY(s.settle());
    QVERIFY(view->listPanel()->showsEmpty());
    QCOMPARE(view->listPanel()->emptyView()->text(), QStringLiteral("未找到重复文件（每组保留 1 份，副本列在下方）"));
    // With no permission errors, the time stands alone with no parenthesis.
    QCOMPARE(statValue(view, QStringLiteral("扫描耗时")), QStringLiteral("12.3 秒"));
    // On an empty list, the header box must not stay ticked and must tick no rows.
    QTest::mouseClick(view->listPanel()->header()->checkBox(), Qt::LeftButton);
    QVERIFY(!view->listPanel()->header()->checkBox()->isChecked());
    QCOMPARE(view->model().tickedCount(), 0);
}

void TstDuplicatesScreen::rowsShowDigestAndCopyBadge()
{
    // Copies of one set stand together and share their digest; each row
    // carries the copy badge, all as plain values.
    DuplicateItem item(QStringLiteral("/home/u/a/<b>x</b>.bin"), QStringLiteral("<b>x</b>.bin"), 3 * kMiB, QStringLiteral("2024-02-03"),
                       QStringLiteral("~/a/<b>x</b>.bin"), QStringLiteral("0a1b2c3d"));
    // The cells are built from the item alone, with no view, so the markup in its name and path
    // can be checked as it stands.
    const RowCells cells = DuplicateItemRow::cells(item);
    // There is one cell per layout column, so the indices below follow the column order.
    QCOMPARE(cells.cells.size(), DuplicateItemRow::layout().columns.size());
    QCOMPARE(cells.cells.at(0).text, item.name);
    QCOMPARE(cells.cells.at(0).sub, item.display);
    QCOMPARE(cells.cells.at(0).badgeSymbol, QStringLiteral("doc.on.doc.fill"));
    QCOMPARE(cells.cells.at(0).badgeTooltip, QStringLiteral("重复副本（组内已保留 1 份）"));
    QCOMPARE(cells.cells.at(1).text, QStringLiteral("0a1b2c3d"));
    // 3 MiB is shown as 3.00 MB.
    QCOMPARE(cells.cells.at(2).text, QStringLiteral("3.00 MB"));
    QCOMPARE(cells.cells.at(3).text, QStringLiteral("2024-02-03"));
    // The last column carries three row actions. rowActions exercises reveal, copy and preview
    // through them.
    QCOMPARE(cells.cells.at(4).actions.size(), 3);
}

void TstDuplicatesScreen::tickingAndSelectAll()
{
    Screen s;
    DuplicateFilesTabView* view = s.open();
    QVERIFY(view && s.settle());
    QCheckBox* header = view->listPanel()->header()->checkBox();
    // Ticks out of list order (row 2, then row 0), so the next check can show that the selection
    // follows the list.
    ScreenTest::clickBox(s.list(), 2);
    ScreenTest::clickBox(s.list(), 0);
    // With two of three rows ticked, the header stays unticked.
    QVERIFY(!header->isChecked());
    QCOMPARE(s.button("moveButton")->text(), QStringLiteral(" 移入回收站（选中 2）"));
    // selectedItems keeps the list's order, whatever the order of the ticks.
    QCOMPARE(view->selectedItems().first().path, view->result()->items.at(0).path);
    // Some ticked: the header ticks all; all ticked: it unticks all.
    QTest::mouseClick(header, Qt::LeftButton);
    // One click from a partial selection ticks all three rows.
    QCOMPARE(view->model().tickedCount(), 3);
    QVERIFY(header->isChecked());
    // A second click, with all rows ticked, unticks every row.
    QTest::mouseClick(header, Qt::LeftButton);
    QCOMPARE(view->model().tickedCount(), 0);
    // With nothing ticked, the move button is disabled again.
    QVERIFY(!s.button("moveButton")->isEnabled());
    // A click on a ticked box unticks it (the box follows the state).
    ScreenTest::clickBox(s.list(), 1);
    // The second click on the same box must untick it. tickedCount 0 shows the box follows the
    // model rather than its own look.
    ScreenTest::clickBox(s.list(), 1);
    QCOMPARE(view->model().tickedCount(), 0);
}

void TstDuplicatesScreen::confirmationTextAndBatches_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("batches");
    QTest::addColumn<QString>("note");
    // Batches hold at most 10 paths, and the note appears only above 10.
    QTest::newRow("10: one batch") << 10 << QList<int>{10} << QString();
    // 11 splits into a full batch of 10 and a remainder of 1.
    QTest::newRow("11: two batches") << 11 << QList<int>{10, 1}
                                     << QStringLiteral("\n\n⚠ 数量超过 10 个，将自动分 **2 批**依次移入回收站。");
    // 25 gives 10, 10 and 5, so the note says three batches.
    QTest::newRow("25: three batches") << 25 << QList<int>{10, 10, 5}
                                       << QStringLiteral("\n\n⚠ 数量超过 10 个，将自动分 **3 批**依次移入回收站。");
}

void TstDuplicatesScreen::confirmationTextAndBatches()
{
    QFETCH(int, count);
    QFETCH(QList<int>, batches);
    QFETCH(QString, note);
    Screen s;
    // count copies in sets of three, so one header click selects all of them.
    s.scan.answer([count](int) { return resultOf(count); });
    DuplicateFilesTabView* view = s.open();
    QVERIFY(view && s.settle());
    // A header click on a fully unticked list ticks every row.
    QTest::mouseClick(view->listPanel()->header()->checkBox(), Qt::LeftButton);
    QCOMPARE(s.button("moveButton")->text(), QStringLiteral(" 移入回收站（选中 %1）").arg(count));
    QTest::mouseClick(s.button("moveButton"), Qt::LeftButton);
    ConfirmPanel* panel = view->confirmPanel();
    QVERIFY(panel);
    QCOMPARE(panel->titleLabel()->text(), QStringLiteral("⚠ 最终确认"));
    // With every row ticked, the selected size equals the result's total, so totalBytes gives the
    // expected figure. The note follows the sentence.
    const QString expected = QStringLiteral("以下 **%1** 个重复副本（共 **%2**）将被**移入回收站**（可在回收站中恢复）：")
                                 .arg(count)
                                 .arg(NumberText::humanSize(view->result()->totalBytes)) +
                             note;
    // The panel renders the marked text to HTML with the mono family, so the expectation goes
    // through the same conversion.
    QCOMPARE(panel->messageLabel()->text(), InlineMarks::toHtml(expected, Theme::monoFamily()));
    QCOMPARE(panel->listView()->model()->rowCount(), count);
    QCOMPARE(panel->confirmButton()->text(), QStringLiteral("✔ 确认移入回收站（可恢复）"));
    // Moving to the Trash can be undone, so the panel does not take the destructive style.
    QVERIFY(!panel->isDestructive());
    // Taken before confirming, since the rescan after the move replaces the result and its ticks.
    const QList<DuplicateItem> ticked = view->selectedItems();
    QTest::mouseClick(panel->confirmButton(), Qt::LeftButton);
    // Confirming closes the panel before the move finishes.
    QVERIFY(!view->isConfirmVisible());
    QVERIFY(s.waitReports(1));
    // Batch sizes as recorded by the fake, for example 10 and 1 for eleven copies.
    QCOMPARE(s.move.sizes(), batches);
    // In list order, off the GUI thread.
    QStringList moved;
    // Read after the report has arrived, when every batch has already been recorded.
    for (const QStringList& b : s.move.state->batches)
        moved << b;
    QCOMPARE(moved.size(), count);
    for (int i = 0; i < count; ++i)
        QCOMPARE(moved.at(i), ticked.at(i).path);
    // No batch was recorded on the test's GUI thread.
    QVERIFY(!s.move.state->threads.contains(QThread::currentThread()));
    QVERIFY(s.settle());
    // The freed size is count × 1000, as the fake move reports it, not the MiB sizes the scan
    // listed. For 11 copies that is 11000 B.
    QCOMPARE(*view->bar(), (BarMessage{QStringLiteral("已移入回收站 %1 个重复副本（可恢复，释放 %2）")
                                           .arg(count)
                                           .arg(NumberText::humanSize(count * 1000)),
                                       BarKind::ok}));
}

void TstDuplicatesScreen::outcomeMessages_data()
{
    // Batch indices, counted from 0, on which the fake move throws.
    QTest::addColumn<QSet<int>>("throwOn");
    // Indices of listed items whose paths the fake move refuses.
    QTest::addColumn<QSet<int>>("refused");
    QTest::addColumn<QString>("message");
    // Items 3 and 17 are refused, so 23 succeed, freeing 23 × 1000 = 23000 B = 22.46 KB. Refusals
    // add no text after the counts.
    QTest::newRow("two refused: no error part") << QSet<int>{} << QSet<int>{3, 17}
                                                << QStringLiteral("成功 23 / 失败 2（释放 22.46 KB）");
    // Batch 1 holds items 10 to 19. All ten fail and 15 succeed, freeing 15000 B = 14.65 KB, and
    // the thrown description follows the counts.
    QTest::newRow("a batch throws") << QSet<int>{1} << QSet<int>{}
                                    << QStringLiteral("成功 15 / 失败 10（释放 14.65 KB）：单批移入上限 10 个文件，当前 99 个");
}

void TstDuplicatesScreen::outcomeMessages()
{
    QFETCH(QSet<int>, throwOn);
    QFETCH(QSet<int>, refused);
    QFETCH(QString, message);
    Screen s;
    // 25 copies make batches of 10, 10 and 5, so batch 1 is a full middle batch.
    s.scan.answer([](int) { return resultOf(25); });
    DuplicateFilesTabView* view = s.open();
    QVERIFY(view && s.settle());
    // Set before the move starts, so the worker sees it on every batch.
    s.move.state->throwOn = throwOn;
    for (int i : refused)
        s.move.state->refuse.insert(view->result()->items.at(i).path);
    // Ticks every row. performMoveToTrash then starts the move with no confirmation panel.
    view->model().toggleAll();
    view->performMoveToTrash();
    QVERIFY(s.waitReports(1));
    QVERIFY(s.settle());
    // Any failure turns the whole bar into an error.
    QCOMPARE(*view->bar(), (BarMessage{message, BarKind::err}));
    const CleanupReport& report = s.reports.first();
    // There is one line per ticked item, failures included.
    QCOMPARE(report.results.size(), 25);
    // The second space-separated token of the message is the success count. "成功 23 / …" gives 23,
    // so 25 − 23 = 2 failures are expected.
    QCOMPARE(report.failedCount, qint64(25 - message.section(QLatin1Char(' '), 1, 1).toInt()));
    if (!throwOn.isEmpty()) {
        // The thrown batch's paths failed with size 0 and the description.
        for (int i = 10; i < 20; ++i) {
            QVERIFY(!report.results.at(i).ok);
            // A thrown batch moved nothing, so each of its lines reports size 0.
            QCOMPARE(report.results.at(i).size, 0);
            QCOMPARE(report.results.at(i).error.value_or(QString()), QStringLiteral("单批移入上限 10 个文件，当前 99 个"));
        }
    }
}

void TstDuplicatesScreen::messageAndReportSurviveRescan()
{
    Screen s;
    s.snapshot = DiskInfo::empty;   // the main view has read no disk yet
    DuplicateFilesTabView* view = s.open();
    QVERIFY(view && s.settle());
    // Ticks all three default copies.
    view->model().toggleAll();
    Gate rescan;
    // The rescan that follows the move waits on this gate, keeping the screen loading while the
    // report and the message arrive.
    s.scan.answer([rescan](int) {
        rescan.wait();
        return resultOf(1);
    });
    view->performMoveToTrash();
    // The screen shows loading as soon as the call returns, before the move finishes.
    QCOMPARE(view->content(), ScreenFrame::Content::loading);
    QVERIFY(s.waitReports(1));
    const CleanupReport& report = s.reports.first();
    QCOMPARE(report.action, ReportActionType::moveToTrash);
    // With no disk read yet, the report keeps the empty value as its before reading.
    QCOMPARE(report.diskBefore, DiskInfo::empty);
    QCOMPARE(report.diskAfter, DiskInfo(500, 250, 250));
    // This screen's report lists no removed items. Its freed 3000 is 3 paths × 1000 from the fake.
    QVERIFY(report.itemsRemoved.isEmpty());
    QCOMPARE(report.freedBytes, 3000);
    // The rescan runs with the message shown, and it stays after.
    QVERIFY(SweepTest::waitFor([&] { return view->bar().has_value(); }));
    QVERIFY(view->isLoading());
    QVERIFY(view->resultBar()->isVisible());
    rescan.open();
    QVERIFY(s.settle());
    // The rescan answered one copy, and no tick carries over to the new result.
    QCOMPARE(view->model().rowCount(), 1);
    QCOMPARE(view->model().tickedCount(), 0);
    // 3000 B / 1024 = 2.93 KB. The text from before the rescan is unchanged.
    QCOMPARE(view->bar()->text, QStringLiteral("已移入回收站 3 个重复副本（可恢复，释放 2.93 KB）"));
    // A scan the user starts clears it.
    s.scan.answer([](int) { return resultOf(1); });
    // A refresh the user starts clears the message at once, before its scan returns.
    QTest::mouseClick(s.button("refreshButton"), Qt::LeftButton);
    QVERIFY(!view->bar().has_value());
    QVERIFY(s.settle());
}

void TstDuplicatesScreen::panelOpenDuringScanListsNothing()
{
    Screen s;
    DuplicateFilesTabView* view = s.open();
    QVERIFY(view && s.settle());
    // Ticks all three rows before the rescan starts.
    view->model().toggleAll();
    Gate gate;
    s.scan.answer([gate](int) {
        gate.wait();
        return resultOf(3);
    });
    // load() starts a scan that waits on the gate while the old rows and ticks stay.
    view->load();
    // Opens the panel on the old ticks, so three rows are listed while the scan is held.
    view->requestMove();
    QCOMPARE(view->confirmPanel()->listView()->model()->rowCount(), 3);
    gate.open();
    // The held scan lands with the panel still open.
    QVERIFY(s.settle());
    // The new result emptied the ticks: the panel lists nothing and counts 0.
    QVERIFY(view->isConfirmVisible());
    ConfirmPanel* panel = view->confirmPanel();
    QVERIFY(!panel->listView());   // no list without items
    QCOMPARE(panel->messageLabel()->text(),
             InlineMarks::toHtml(QStringLiteral("以下 **0** 个重复副本（共 **0 B**）将被**移入回收站**（可在回收站中恢复）："),
                                 Theme::monoFamily()));
    // A confirm with nothing to move neither closes the panel nor starts a move.
    QTest::mouseClick(panel->confirmButton(), Qt::LeftButton);
    QVERIFY(view->isConfirmVisible());
    // Waits for background work to end, so the two empty checks below are not read too early.
    QVERIFY(SweepTest::backgroundDone());
    QVERIFY(s.move.state->batches.isEmpty());
    QVERIFY(s.reports.isEmpty());
    // Cancel still closes the panel.
    QTest::mouseClick(view->confirmPanel()->cancelButton(), Qt::LeftButton);
    QVERIFY(!view->isConfirmVisible());
}

void TstDuplicatesScreen::overlappingScansLastToFinishStands()
{
    Screen s;
    // Call 0 is the scan that opening starts; call 1 is the one load() starts.
    Gate first, second;
    s.scan.answer([first, second](int call) {
        (call == 0 ? first : second).wait();
        // The first scan answers six copies and the second two, so the row count shows which
        // result stands.
        return resultOf(call == 0 ? 6 : 2);
    });
    DuplicateFilesTabView* view = s.open();
    QVERIFY(view);
    view->load();
    // Both scans are in flight before either is released.
    QVERIFY(SweepTest::waitFor([&] { return s.scan.calls() == 2; }));
    second.open();
    // The second scan lands first, with 2 rows.
    QVERIFY(SweepTest::waitFor([&] { return view->model().rowCount() == 2; }));
    first.open();
    // The scan started earlier lands later and replaces it: the screen keeps whichever result
    // finishes last, not the one started last.
    QVERIFY(SweepTest::waitFor([&] { return view->model().rowCount() == 6; }));
    QCOMPARE(view->result()->count, 6);
}

void TstDuplicatesScreen::reportReachesMainViewAfterScreenLeft()
{
    Screen s;
    Gate hold;
    auto ports = s.ports();
    // The move port is wrapped so that each batch waits on hold before the fake records it.
    ports.move = [move = s.move.fn(), hold](const QStringList& paths) {
        hold.wait();
        return move(paths);
    };
    // 12 copies make two batches, 10 and 2.
    s.scan.answer([](int) { return resultOf(12); });
    DuplicateFilesTabView* view = s.FileHarness::open(ports);
    QVERIFY(view && s.settle());
    view->model().toggleAll();
    view->performMoveToTrash();
    // The scan count before leaving, to show later that no scan runs after.
    const int scans = s.scan.calls();
    // Destroys the screen while the first batch is waiting.
    s.view.reset();
    hold.open(2);
    // The report still reaches the harness after the view is gone.
    QVERIFY(s.waitReports(1));
    // Both batches ran; nothing rescans for a screen that is gone.
    QCOMPARE(s.move.sizes(), (QList<int>{10, 2}));
    QCOMPARE(s.reports.first().successCount, 12);
    QVERIFY(SweepTest::backgroundDone());
    // The count is unchanged, so no rescan ran.
    QCOMPARE(s.scan.calls(), scans);
}

void TstDuplicatesScreen::permissionBannerAndRetry()
{
    Screen s;
    // The first scan reports denied access with no items; the retry answers three copies.
    s.scan.answer([](int call) { return call == 0 ? DuplicateScanResult{.groupCount = 0, .count = 0,
                                                                        .totalBytes = 0, .elapsedSec = 0,
                                                                        .permissionDenied = true,
                                                                        .permissionErrors = 1,
                                                                        .items = {}} : resultOf(3); });
    DuplicateFilesTabView* view = s.open();
    QVERIFY(view && s.settle());
    // Denied access shows the banner instead of the list or the empty state.
    QCOMPARE(view->content(), ScreenFrame::Content::banner);
    QCOMPARE(statValue(view, QStringLiteral("重复组数")), QStringLiteral("0 组"));
    // Zero time is shown as 0.0, with the one error in parentheses.
    QCOMPARE(statValue(view, QStringLiteral("扫描耗时")), QStringLiteral("0.0 秒（1 个目录无权限）"));
    auto* banner = view->findChild<TCCBanner*>(QStringLiteral("permissionBanner"));
    QCOMPARE(banner->statusText(),
             Platform::placeText(QStringLiteral("需要「完全磁盘访问」授权才能扫描主目录。请在系统设置中勾选本应用，然后点击「授权后重新扫描」。")));
    // Which branch runs depends on what the platform's place texts give for the home folder.
    if (Platform::PlaceTexts::foldersOf(TCCBanner::AccessPlace::home)) {
        // No settings pane grants folder access here: no settings button.
        QVERIFY(banner->openSettingsButton()->isHidden());
    } else {
        QTest::mouseClick(banner->openSettingsButton(), Qt::LeftButton);
        // The harness counts settings requests, so one click counts once.
        QCOMPARE(s.settingsOpened, 1);
    }
    // Retry scans again. The second call answers three copies, so the list shows.
    QTest::mouseClick(banner->retryButton(), Qt::LeftButton);
    QVERIFY(s.settle());
    QCOMPARE(view->content(), ScreenFrame::Content::list);
}

void TstDuplicatesScreen::rowActions()
{
    // A real file, so reveal, copy and preview get a path that exists.
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString present = home.makeFile(QStringLiteral("Documents/a.bin"), 10);
    Screen s;
    // Two rows share a digest: one existing file, and the same path with .gone appended, which is
    // never created.
    s.scan.answer([present](int) {
        QList<DuplicateItem> items{
            DuplicateItem(present, QStringLiteral("a.bin"), 10, QStringLiteral("2024-01-01"), QStringLiteral("~/Documents/a.bin"),
                          QStringLiteral("aaaaaaaa")),
            DuplicateItem(present + QStringLiteral(".gone"), QStringLiteral("a.bin"), 10, QStringLiteral("2024-01-01"),
                          QStringLiteral("~/Documents/a.bin.gone"), QStringLiteral("aaaaaaaa")),
        };
        return DuplicateScanResult{.groupCount = 1, .count = 2, .totalBytes = 20, .elapsedSec = 0.1,
                                   .permissionDenied = false, .permissionErrors = 0, .items = items};
    });
    DuplicateFilesTabView* view = s.open();
    QVERIFY(view && s.settle());
    // Reveal and copy on row 0 go through the harness ports, which record the paths.
    ScreenTest::clickAction(s.list(), 0, RowParts::reveal);
    ScreenTest::clickAction(s.list(), 0, RowParts::copy);
    QCOMPARE(s.revealed, QList<QString>{present});
    QCOMPARE(s.copied, QList<QString>{present});
    ScreenTest::clickAction(s.list(), 0, RowParts::preview);
    // Preview on row 0 sets the screen's preview URL to that file.
    QCOMPARE(view->previewURL(), std::optional<QUrl>(QUrl::fromLocalFile(present)));
    // A double click on a file that is gone hands it on as any other (the
    // row makes no call on the file): the panel's worker says it is gone.
    ScreenTest::doubleClickRow(s.list(), 1);
    const std::optional<QUrl> gone(QUrl::fromLocalFile(present + QStringLiteral(".gone")));
    QCOMPARE(view->previewURL(), gone);
    // The preview port received the same URL the screen holds.
    QCOMPARE(s.previews.last(), gone);
    // A double click previews the row without ticking it.
    QCOMPARE(view->model().tickedCount(), 0);
}

void TstDuplicatesScreen::realRoadMovesOnlyTickedCopy()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    // One set of three copies (the first path in order is kept and not
    // listed), a look-alike of the same name and size but other content,
    // and a small copy below the threshold.
    const QByteArray content(300 * 1024, 'a');
    QByteArray other = content;
    // Same size and name as the copies but a different last byte, so its MD5 differs and it stays
    // out of the group.
    other[other.size() - 1] = 'b';
    const QString kept = home.makeFileWithContent(QStringLiteral("Documents/a/photo.raw"), content);
    const QString copy1 = home.makeFileWithContent(QStringLiteral("Documents/b/photo.raw"), content);
    const QString copy2 = home.makeFileWithContent(QStringLiteral("Pictures/photo.raw"), content);
    const QString lookAlike = home.makeFileWithContent(QStringLiteral("Music/photo.raw"), other);
    // Two identical 1000-byte files below the limit, so they are not listed although equal.
    const QString small1 = home.makeFileWithContent(QStringLiteral("Documents/a/note.txt"), QByteArray(1000, 'n'));
    const QString small2 = home.makeFileWithContent(QStringLiteral("Documents/b/note.txt"), QByteArray(1000, 'n'));

    Screen s;
    DuplicateFilesTabView* view = s.openOnRealEngines();
    QVERIFY(view);
    // Only the three photo.raw copies form a group.
    QCOMPARE(view->result()->groupCount, 1);
    QStringList listed;
    for (const DuplicateItem& item : view->result()->items)
        listed << item.path;
    // kept comes first in path order and so is not listed; the two others are.
    QCOMPARE(listed, (QStringList{copy1, copy2}));
    QCOMPARE(view->result()->items.at(0).hash, view->result()->items.at(1).hash);

    // Row 1 is copy2.
    QVERIFY(s.moveRow(1));
    QCOMPARE(s.reports.first().successCount, 1);
    // 300 × 1024 B is shown as 300.0 KB.
    QCOMPARE(view->bar()->text, QStringLiteral("已移入回收站 1 个重复副本（可恢复，释放 300.0 KB）"));

    // In the Trash: only the ticked copy, with its content.
    const QStringList inTrash = QDir(Platform::trashFilesPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    QCOMPARE(inTrash, QStringList{QStringLiteral("photo.raw")});
    QFile trashed(Platform::trashFilesPath() + QStringLiteral("/photo.raw"));
    QVERIFY(trashed.open(QIODevice::ReadOnly));
    // The content matches, so the file moved is the ticked copy.
    QCOMPARE(trashed.readAll(), content);
    QVERIFY(!QFileInfo::exists(copy2));
    for (const QString& path : {kept, copy1, lookAlike, small1, small2})
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    // The rescan: the set is down to one copy besides the kept one.
    QCOMPARE(view->model().rowCount(), 1);
    // copy1 remains, with kept still first and unlisted.
    QCOMPARE(view->result()->items.first().path, copy1);
}

// The kept copy is deleted after the scan: the screen hands the engine the
// copies of each ticked item's group, and the last copy stays.
void TstDuplicatesScreen::realRoadKeepsTheLastCopy()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    // Two equal 300 KiB files make one group with a single listed copy.
    const QByteArray content(300 * 1024, 'k');
    const QString kept = home.makeFileWithContent(QStringLiteral("Documents/a/song.flac"), content);
    const QString copy = home.makeFileWithContent(QStringLiteral("Music/song.flac"), content);

    Screen s;
    DuplicateFilesTabView* view = s.openOnRealEngines();
    QVERIFY(view);
    QCOMPARE(view->model().rowCount(), 1);
    // Path order makes the Documents file the kept one, so only the Music file is listed.
    QCOMPARE(view->result()->items.first().path, copy);

    // Removed after the scan and before the move, so the ticked copy is now the group's only file.
    QVERIFY(QFile::remove(kept));
    QVERIFY(s.moveRow(0));
    // The engine refuses the move, so nothing succeeds and the line carries the reason with the
    // copy's path.
    QCOMPARE(s.reports.first().successCount, 0);
    QCOMPARE(s.reports.first().results.first().error,
             std::optional<QString>(QStringLiteral("保留的副本在扫描后已变化，未移动：") + copy));
    // The copy stays where it was, and nothing reaches the Trash.
    QVERIFY(QFileInfo::exists(copy));
    QVERIFY(QDir(Platform::trashFilesPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

// QTEST_MAIN makes main run every slot. The moc include is needed because Q_OBJECT is declared in
// this .cpp.
QTEST_MAIN(TstDuplicatesScreen)
#include "tst_duplicates_screen.moc"
