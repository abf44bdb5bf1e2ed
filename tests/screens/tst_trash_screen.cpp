// The Trash screen with fake engines (offscreen), and one road on a fixture
// home with the real engine.

#include "screens/files/TrashTabView.h"
#include "file_screen_harness.h"

#include "app/components/HintBanner.h"
#include "app/components/TCCBanner.h"
#include "app/components/InlineMarks.h"
#include "app/MarkdownReportWriter.h"
#include "app/ReportTexts.h"
#include "platform/Platform.h"
#include "platform/Trash.h"
#include "support/FixtureHome.h"
#include "support/TrashByPath.h"
#include "support/TestFiles.h"
#include "platform/PlaceTexts.h"
#include "support/Settle.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Sweep;
using ScreenTest::Gate;
using ScreenTest::statValue;

namespace {

// One mebibyte. The screen shows sizes in these units, so 6 × kMiB appears as 6.00 MB.
const qint64 kMiB = 1024 * 1024;
using Kind = TrashTabView::ConfirmKind;

// Builds n entries named entry00, entry01 and so on, with entry i sized (i + 1) MiB. The total is
// therefore n(n+1)/2 MiB; for example, n = 3 gives 1 + 2 + 3 = 6 MiB.
TrashScanResult resultOf(int n)
{
    QList<TrashItem> items;
    qint64 total = 0;
    for (int i = 0; i < n; ++i) {
        const qint64 size = (i + 1) * kMiB;
        items << TrashItem(QStringLiteral("entry%1.txt").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("TXT 文件"), size,
                           QStringLiteral("2024-01-01"), QStringLiteral("/home/u/.local/share/Trash/files/entry%1.txt").arg(i, 2, 10, QLatin1Char('0')),
                           false);
        total += size;
    }
    return TrashScanResult{.count = n, .totalBytes = total, .items = items};
}

// A deletion that removes each path unless it throws or refuses it (see
// FakeMove), and hands back the removed entries.
std::function<BatchResult(const QStringList&)> deleting(const ScreenTest::FakeMove& fake)
{
    // The fake's function is taken once, when deleting is called, and reused for every batch.
    return [move = fake.fn()](const QStringList& paths) {
        BatchResult r = move(paths);
        for (const ReportItem& line : r.results) {
            // Only lines marked ok become removed entries. Each is named by its last path segment
            // and carries the line's size.
            if (line.ok)
                r.removed << TrashItem(line.path.section(QLatin1Char('/'), -1), QStringLiteral("TXT 文件"), line.size, QString(),
                                       line.path, false);
        }
        return r;
    };
}

// The engine's answer to emptying `listed`: every entry went but those
// that failed (each with its reason); `remaining` entries are left in the
// Trash (-1: the failed ones).
TrashService::EmptyResult emptied(const TrashScanResult& listed, const QList<ReportItem>& failures = {},
                                  qint64 remaining = -1)
{
    TrashService::EmptyResult r;
    r.before = listed;
    for (const TrashItem& item : listed.items) {
        const auto failed = std::find_if(failures.cbegin(), failures.cend(),
                                         [&item](const ReportItem& line) { return line.path == item.path; });
        // A failed entry keeps its own failure line and stays in after.items, and its size is not
        // freed. For example, with entry 2 of resultOf(3) failing, freed is 1 + 2 = 3 MiB.
        if (failed != failures.cend()) {
            r.results << *failed;
            r.after.items << item;
            continue;
        }
        r.results << ReportItem(item.path, item.size, true, std::nullopt);
        r.removed << item;
        r.freed += item.size;
    }
    r.failures = failures;
    r.after.count = r.after.items.size();
    // With the default of -1, remaining is the failure count. One failure therefore gives "仍有 1
    // 个条目".
    r.remaining = remaining < 0 ? failures.size() : remaining;
    return r;
}

// Harness whose scan, batch deletion and emptying are all fakes. By default every scan lists
// resultOf(3), and emptying removes all three entries.
struct Screen : ScreenTest::FileHarness<TrashTabView> {
    ScreenTest::FakeScan<TrashScanResult> scan;
    ScreenTest::FakeMove deletion;
    // Read at the moment emptying runs, so a test may replace it after open() and the next
    // emptying uses the new answer.
    std::function<TrashService::EmptyResult()> empty = [] { return emptied(resultOf(3)); };

    Screen() { scan.answer([](int) { return resultOf(3); }); }
    TrashTabView::Ports ports()
    {
        auto p = quiet(TrashTabView::enginePorts());
        // Every scan gets a fresh stop token and passes through the fake, which counts its calls.
        p.scan = [fn = scan.fn()] { return fn(Platform::ScanStop::make()); };
        p.deleteBatch = deleting(deletion);
        // Captures this, so the Screen must outlive any emptying the view starts.
        p.emptyTrash = [this](const AsListed&) { return empty(); };
        return p;
    }
    TrashTabView* open() { return FileHarness::open(ports()); }
    CheckListView* list() const { return view->listPanel()->view(); }
};

} // namespace

class TstTrashScreen : public QObject {
    Q_OBJECT

private slots:
    void beforeTheFirstResult();
    void emptyListing();
    void tickingAndSelectAll();
    void deleteConfirmation();
    void deleteInBatches_data();
    void deleteInBatches();
    void emptyAllReportsWhatIsGone_data();
    void emptyAllReportsWhatIsGone();
    void everyReasonInBarReportAndMarkdown_data();
    void everyReasonInBarReportAndMarkdown();
    void unreadableTrashShowsFailureWithoutReport();
    void emptyAllPanelClosesWhenListingTurnsEmpty();
    void overlappingScansLastToFinishStands();
    void reportReachesMainViewAfterScreenLeft();
    void realRoadDeletesTickedThenEmpties();
    void realRoadRefusalSaysWhy();
    void emptyAllShowsTheEngineFailure();
    void realRoadEmptiesOnlyWhatWasShown();
    void realRoadLaterEntryIsNotCalledEmptied();
    void unreadableTrashShowsTheAccessBanner();
    void realRoadUnreadableTrashIsNeverCalledEmpty_data();
    void realRoadUnreadableTrashIsNeverCalledEmpty();
    void noTickWhileTheTrashHoldsAnything();
    void entryAnotherCopyTookIsNotAFailure();
};

void TstTrashScreen::beforeTheFirstResult()
{
    Screen s;
    Gate gate;
    // The gate is captured by copy and opened through the local one, so the copies share a single
    // state. The scan stays blocked until gate.open().
    s.scan.answer([gate](int) {
        gate.wait();
        return resultOf(3);
    });
    TrashTabView* view = s.open();
    QVERIFY(view);
    QCOMPARE(view->content(), ScreenFrame::Content::loading);
    QCOMPARE(view->loadingView()->text(), QStringLiteral("正在读取回收站…"));
    QCOMPARE(statValue(view, QStringLiteral("条目数")), QStringLiteral("0"));
    QCOMPARE(statValue(view, QStringLiteral("占用空间")), QStringLiteral("0 B"));
    QCOMPARE(statValue(view, QStringLiteral("扫描时间")), QStringLiteral("—"));
    QCOMPARE(s.button("deleteButton")->text(), QStringLiteral(" 删除选中（0）"));
    QVERIFY(!s.button("deleteButton")->isEnabled());
    QCOMPARE(view->findChild<HintBanner*>()->text(),
             QStringLiteral("你可以**勾选特定文件**进行永久删除（支持全选），也可以点\"立即清除回收站\"一次性清空。\n"
                            "⚠ 回收站内的删除操作**不可恢复**，请谨慎。"));
    // Emptying is offered only once a listing is on show.
    QCOMPARE(s.button("emptyAllButton")->text(), QStringLiteral(" 立即清除回收站（全部）"));
    QVERIFY(!s.button("emptyAllButton")->isEnabled());
    // Called directly, bypassing the disabled button. No panel appears while nothing is listed.
    view->requestConfirm(Kind::emptyAll);
    QVERIFY(!view->isConfirmVisible());
    // Taken before the scan is released, so a time stamped when the result arrives cannot be
    // earlier than this.
    const QDateTime released = QDateTime::currentDateTime();
    gate.open();
    QVERIFY(s.settle());
    QVERIFY(s.button("emptyAllButton")->isEnabled());
    QCOMPARE(statValue(view, QStringLiteral("条目数")), QStringLiteral("3"));
    QCOMPARE(statValue(view, QStringLiteral("占用空间")), QStringLiteral("6.00 MB"));
    // The time the result reached the screen, not when the scan started.
    QVERIFY(view->scannedAt() >= released);
    QCOMPARE(statValue(view, QStringLiteral("扫描时间")), view->scannedAt()->toString(QStringLiteral("HH:mm:ss")));
    // A rescan under way takes the offer away again.
    s.scan.answer([gate](int) {
        gate.wait();
        return resultOf(3);
    });
    // The second scan waits on the same gate. Opening it and settling below lets that scan finish
    // before the harness goes.
    QTest::mouseClick(s.button("refreshButton"), Qt::LeftButton);
    QVERIFY(!s.button("emptyAllButton")->isEnabled());
    gate.open();
    QVERIFY(s.settle());
}

void TstTrashScreen::emptyListing()
{
    Screen s;
    // An empty listing shows the empty view and the disabled ✓ label on the empty-all button.
    s.scan.answer([](int) { return resultOf(0); });
    TrashTabView* view = s.open();
    QVERIFY(view && s.settle());
    QVERIFY(view->listPanel()->showsEmpty());
    QCOMPARE(view->listPanel()->emptyView()->text(), QStringLiteral("回收站是空的"));
    QCOMPARE(s.button("emptyAllButton")->text(), QStringLiteral("✓ 回收站已清空"));
    QVERIFY(!s.button("emptyAllButton")->isEnabled());
    // The select-all box stays unchecked when there is nothing to tick, and no row is ticked.
    QTest::mouseClick(view->listPanel()->header()->checkBox(), Qt::LeftButton);
    QVERIFY(!view->listPanel()->header()->checkBox()->isChecked());
    QCOMPARE(view->model().tickedCount(), 0);
}

void TstTrashScreen::tickingAndSelectAll()
{
    Screen s;
    TrashTabView* view = s.open();
    QVERIFY(view && s.settle());
    QCheckBox* header = view->listPanel()->header()->checkBox();
    ScreenTest::clickBox(s.list(), 0);
    ScreenTest::clickBox(s.list(), 2);
    QCOMPARE(s.button("deleteButton")->text(), QStringLiteral(" 删除选中（2）"));
    QVERIFY(s.button("deleteButton")->isEnabled());
    // With two of three rows ticked, the header box is not checked.
    QVERIFY(!header->isChecked());
    QTest::mouseClick(header, Qt::LeftButton);
    QCOMPARE(view->model().tickedCount(), 3);
    QTest::mouseClick(header, Qt::LeftButton);
    QCOMPARE(view->model().tickedCount(), 0);
    // A row reacts to nothing but its box.
    ScreenTest::doubleClickRow(s.list(), 1);
    QCOMPARE(view->model().tickedCount(), 0);
    // The double-click may cause at most one preview request and no tick.
    QVERIFY(s.previews.size() <= 1);
}

void TstTrashScreen::deleteConfirmation()
{
    Screen s;
    TrashTabView* view = s.open();
    QVERIFY(view && s.settle());
    // Ticks entries 2 and 0, sized 3 MiB and 1 MiB. That gives the "2" entries and "4.00 MB"
    // expected in the message.
    ScreenTest::clickBox(s.list(), 2);
    ScreenTest::clickBox(s.list(), 0);
    QTest::mouseClick(s.button("deleteButton"), Qt::LeftButton);
    QCOMPARE(view->confirmKind(), std::optional<Kind>(Kind::deleteSelected));
    ConfirmPanel* panel = view->confirmPanel();
    QCOMPARE(panel->titleLabel()->text(), QStringLiteral("⚠ 最终确认（仅删除选中）"));
    QCOMPARE(panel->messageLabel()->text(),
             InlineMarks::toHtml(QStringLiteral("以下 **2** 个条目（共 **4.00 MB**）将被**永久删除**，不可恢复："), Theme::monoFamily()));
    QCOMPARE(panel->listView()->model()->rowCount(), 2);
    QCOMPARE(panel->confirmButton()->text(), QStringLiteral("✔ 确认删除"));
    QVERIFY(panel->isDestructive());
    // The destructive confirm must not be the panel's default button.
    QVERIFY(!panel->confirmButton()->isDefault());
    QTest::mouseClick(panel->cancelButton(), Qt::LeftButton);
    QVERIFY(!view->isConfirmVisible());
    QVERIFY(!view->confirmKind().has_value());

    QTest::mouseClick(s.button("emptyAllButton"), Qt::LeftButton);
    panel = view->confirmPanel();
    QCOMPARE(view->confirmKind(), std::optional<Kind>(Kind::emptyAll));
    QCOMPARE(panel->titleLabel()->text(), QStringLiteral("⚠ 最终确认（全部清空）"));
    QCOMPARE(panel->messageLabel()->text(),
             InlineMarks::toHtml(QStringLiteral("以下 **3** 个条目（共 **6.00 MB**）将被**永久删除**，不可恢复。"), Theme::monoFamily()));
    // The empty-all message counts all three entries, 6.00 MB, but shows no list of them.
    QVERIFY(!panel->listView());   // no list without items
    QCOMPARE(panel->confirmButton()->text(), QStringLiteral("✔ 确认清除"));
    QVERIFY(panel->isDestructive());
    auto* overlay = view->window()->findChild<QWidget*>(QStringLiteral("confirmOverlay"));
    // A click at (3, 3) on the overlay, away from the panel, dismisses the confirmation. The ticks
    // stay and no batch is deleted.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(3, 3));
    QVERIFY(SweepTest::waitFor([&] { return !view->isConfirmVisible(); }));
    QCOMPARE(view->model().tickedCount(), 2);
    QVERIFY(s.deletion.state->batches.isEmpty());
}

void TstTrashScreen::deleteInBatches_data()
{
    // Each row ticks the first `ticked` of twelve listed entries. throwOn names batches, in order,
    // that the fake throws on; refused names entries, by index, whose paths it refuses.
    QTest::addColumn<int>("ticked");
    QTest::addColumn<QSet<int>>("throwOn");
    QTest::addColumn<QSet<int>>("refused");
    // Batches hold at most ten paths. For example, 11 ticked entries give batches of 10 and 1, and
    // 12 give 10 and 2.
    QTest::addColumn<QList<int>>("batches");
    QTest::addColumn<BarMessage>("message");
    QTest::addColumn<int>("reportLines");   // -1: no report
    QTest::newRow("11 ticked: two batches, all gone")
        << 11 << QSet<int>{} << QSet<int>{} << QList<int>{10, 1}
        << BarMessage{QStringLiteral("已永久删除 11 个条目（释放 10.74 KB）"), BarKind::ok} << 11;
    QTest::newRow("one entry vanished") << 3 << QSet<int>{} << QSet<int>{1} << QList<int>{3}
                                        << BarMessage{QStringLiteral("成功 2 / 失败 1（释放 1.95 KB）：文件不存在：/home/u/.local/share/Trash/files/entry01.txt"), BarKind::err} << 3;
    QTest::newRow("one batch refused as a whole")
        << 12 << QSet<int>{0} << QSet<int>{} << QList<int>{10, 2}
        << BarMessage{QStringLiteral("成功 2 / 失败 10（释放 1.95 KB）：单批移入上限 10 个文件，当前 99 个"), BarKind::err} << 12;
    QTest::newRow("every batch refused: no report")
        << 3 << QSet<int>{0} << QSet<int>{} << QList<int>{3}
        << BarMessage{QStringLiteral("删除失败：单批移入上限 10 个文件，当前 99 个"), BarKind::err} << -1;
}

void TstTrashScreen::deleteInBatches()
{
    QFETCH(int, ticked);
    QFETCH(QSet<int>, throwOn);
    QFETCH(QSet<int>, refused);
    QFETCH(QList<int>, batches);
    QFETCH(BarMessage, message);
    QFETCH(int, reportLines);
    Screen s;
    s.scan.answer([](int) { return resultOf(12); });
    TrashTabView* view = s.open();
    QVERIFY(view && s.settle());
    s.deletion.state->throwOn = throwOn;
    for (int i : refused)
        s.deletion.state->refuse.insert(view->result()->items.at(i).path);
    for (int i = 0; i < ticked; ++i)
        view->model().toggle(i);
    view->requestConfirm(Kind::deleteSelected);
    QTest::mouseClick(view->confirmPanel()->confirmButton(), Qt::LeftButton);
    QVERIFY(!view->isConfirmVisible());
    QVERIFY(SweepTest::waitFor([&] { return view->bar().has_value(); }));
    QVERIFY(s.settle());
    QCOMPARE(s.deletion.sizes(), batches);
    // Each batch ran on a thread other than the test's own, which is the GUI thread here.
    QVERIFY(!s.deletion.state->threads.contains(QThread::currentThread()));
    QCOMPARE(*view->bar(), message);
    QCOMPARE(view->model().tickedCount(), 0);   // the rescan cleared the ticks
    if (reportLines < 0) {
        // Waits for background work before checking for reports, so a late report would still be
        // caught.
        QVERIFY(SweepTest::backgroundDone());
        QVERIFY(s.reports.isEmpty());
        return;
    }
    QCOMPARE(s.reports.size(), 1);
    const CleanupReport& report = s.reports.first();
    QCOMPARE(report.action, ReportActionType::deleteTrashItems);
    QCOMPARE(report.results.size(), reportLines);
    QCOMPARE(report.itemsRemoved.size(), report.successCount);
    // The harness's disk figures before and after the action. The report carries them unchanged.
    QCOMPARE(report.diskBefore, DiskInfo(500, 300, 200));
    QCOMPARE(report.diskAfter, DiskInfo(500, 250, 250));
}

void TstTrashScreen::emptyAllReportsWhatIsGone_data()
{
    QTest::addColumn<int>("failed");         // listed entries that stay, each with its reason
    QTest::addColumn<int>("later");          // entries that came after the listing (they stay)
    QTest::addColumn<bool>("readAfter");     // the Trash could be read once done
    QTest::addColumn<BarMessage>("message");
    // The paths of entries 1 and 2, which the failing rows below quote in their messages.
    const QString p1 = resultOf(3).items.at(1).path;
    const QString p2 = resultOf(3).items.at(2).path;
    QTest::newRow("all gone") << 0 << 0 << true << BarMessage{QStringLiteral("✓ 回收站已清空（释放 6.00 MB）"), BarKind::ok};
    QTest::newRow("all listed gone, a later entry stays")
        << 0 << 1 << true
        << BarMessage{QStringLiteral("已永久删除 3 个条目（释放 6.00 MB）；回收站未清空：另有 1 个条目不在确认的列表中，未删除"),
                      BarKind::warn};
    QTest::newRow("all listed gone, the Trash unreadable afterwards")
        << 0 << 0 << false
        << BarMessage{QStringLiteral("已永久删除 3 个条目（释放 6.00 MB）；无法读取回收站，不能确认已清空"), BarKind::warn};
    QTest::newRow("one stays, with the system's reason in Chinese")
        << 1 << 0 << true
        << BarMessage{QStringLiteral("成功 2 / 失败 1（释放 3.00 MB）：删除失败（没有权限）：") + p2
                          + QStringLiteral("；回收站未清空：仍有 1 个条目"),
                      BarKind::err};
    QTest::newRow("two stay, each with its reason, and a later entry")
        << 2 << 1 << true
        << BarMessage{QStringLiteral("成功 1 / 失败 2（释放 1.00 MB）：删除失败（系统不允许此操作）：") + p1
                          + QStringLiteral("；删除失败（没有权限）：") + p2 + QStringLiteral("；回收站未清空：仍有 3 个条目"),
                      BarKind::err};
}

void TstTrashScreen::emptyAllReportsWhatIsGone()
{
    QFETCH(int, failed);
    QFETCH(int, later);
    QFETCH(bool, readAfter);
    QFETCH(BarMessage, message);
    Screen s;
    const TrashScanResult listed = resultOf(3);
    QList<ReportItem> failures;
    const QStringList reasons = {QStringLiteral("删除失败（没有权限）："), QStringLiteral("删除失败（系统不允许此操作）：")};
    for (int i = 0; i < failed; ++i)
        failures << ReportItem(listed.items.at(2 - i).path, 0, false, reasons.at(i) + listed.items.at(2 - i).path);
    // remaining is failed + later. For example, two failures plus one later entry give "仍有 3 个条目".
    TrashService::EmptyResult answer = emptied(listed, failures, failed + later);
    answer.readAfter = readAfter;
    // The rescan's listing is marked denied exactly when the Trash could not be read after
    // emptying.
    answer.after.permissionDenied = !readAfter;
    s.empty = [answer] { return answer; };
    TrashTabView* view = s.open();
    QVERIFY(view && s.settle());
    Gate rescan;
    // The rescan is held by a gate and returns the engine's after-listing. The bar can then be
    // checked both while loading and once the rescan has finished.
    s.scan.answer([rescan, answer](int) {
        rescan.wait();
        return answer.after;
    });
    QTest::mouseClick(s.button("emptyAllButton"), Qt::LeftButton);
    QTest::mouseClick(view->confirmPanel()->confirmButton(), Qt::LeftButton);
    QVERIFY(s.waitReports(1));
    const CleanupReport& report = s.reports.first();
    QCOMPARE(report.action, ReportActionType::emptyTrash);
    // The report counts as the bar does: every listed entry, gone or not.
    QCOMPARE(report.results.size(), 3);
    QCOMPARE(report.successCount, 3 - failed);
    QCOMPARE(report.failedCount, failed);
    QCOMPARE(report.itemsRemoved.size(), 3 - failed);
    QCOMPARE(report.freedBytes, answer.freed);
    QCOMPARE(report.diskBefore, DiskInfo(500, 300, 200));
    QCOMPARE(report.diskAfter, DiskInfo(500, 250, 250));
    // The message stands through the rescan and after it.
    QVERIFY(SweepTest::waitFor([&] { return view->bar() == message; }));
    QVERIFY(view->isLoading());
    rescan.open();
    QVERIFY(s.settle());
    QCOMPARE(*view->bar(), message);
}

void TstTrashScreen::everyReasonInBarReportAndMarkdown_data()
{
    QTest::addColumn<bool>("emptyAll");
    QTest::newRow("删除选中") << false;
    QTest::newRow("清空回收站") << true;
}

// Two entries fail for two reasons: the bar names both, the report counts
// both and lists each with its reason, and so does the saved Markdown.
void TstTrashScreen::everyReasonInBarReportAndMarkdown()
{
    QFETCH(bool, emptyAll);
    Screen s;
    const TrashScanResult listed = resultOf(3);
    const QString denied = QStringLiteral("删除失败（没有权限）：") + listed.items.at(0).path;
    const QString refused = QStringLiteral("删除失败（系统不允许此操作）：") + listed.items.at(2).path;
    const QList<ReportItem> failures = {ReportItem(listed.items.at(0).path, 0, false, denied),
                                        ReportItem(listed.items.at(2).path, 0, false, refused)};
    const TrashService::EmptyResult answer = emptied(listed, failures);
    s.empty = [answer] { return answer; };
    // Starts from the harness's ports and replaces only deleteBatch. Deleting the selection then
    // reports the same lines as emptying does.
    TrashTabView::Ports ports = s.ports();
    ports.deleteBatch = [answer](const QStringList&, const AsListed&) {
        BatchResult r;
        r.results = answer.results;
        r.removed = answer.removed;
        r.freed = answer.freed;
        return r;
    };
    // Opens with these altered ports. s.open() would build fresh ports and lose the replacement.
    TrashTabView* view = s.FileHarness::open(ports);
    QVERIFY(view && s.settle());
    if (emptyAll) {
        view->requestConfirm(Kind::emptyAll);
    } else {
        for (int i = 0; i < 3; ++i)
            view->model().toggle(i);
        view->requestConfirm(Kind::deleteSelected);
    }
    QTest::mouseClick(view->confirmPanel()->confirmButton(), Qt::LeftButton);
    QVERIFY(s.waitReports(1));
    QVERIFY(s.settle());

    // Entry 1 (2 MiB) is the only success. Emptying adds the count left behind, which defaults to
    // the two failures.
    QString bar = QStringLiteral("成功 1 / 失败 2（释放 2.00 MB）：") + denied + QStringLiteral("；") + refused;
    if (emptyAll)
        bar += QStringLiteral("；回收站未清空：仍有 2 个条目");
    QCOMPARE(*view->bar(), (BarMessage{bar, BarKind::err}));
    const CleanupReport& report = s.reports.first();
    QCOMPARE(report.successCount, 1);
    QCOMPARE(report.failedCount, 2);
    QStringList failedLines;
    // Only failed detail lines are kept. Each joins the path and its reason with a spaced dash.
    for (const ReportTexts::DetailLine& line : ReportTexts::detailLines(report)) {
        if (line.failed)
            failedLines << line.text;
    }
    QCOMPARE(failedLines, (QStringList{listed.items.at(0).path + QStringLiteral("  —  ") + denied,
                                       listed.items.at(2).path + QStringLiteral("  —  ") + refused}));
    QStringList summary;
    for (const ReportTexts::SummaryRow& row : ReportTexts::summaryRows(report))
        summary << row.title + QLatin1Char('=') + row.value;
    QVERIFY(summary.contains(QStringLiteral("成功=1 个")));
    QVERIFY(summary.contains(QStringLiteral("失败=2 个")));
    const QString markdown = MarkdownReportWriter::markdown(report);
    QVERIFY2(markdown.contains(QStringLiteral("- 成功：1 / 失败：2\n")), qPrintable(markdown));
    QVERIFY(markdown.contains(QStringLiteral("- [2.00 MB] ") + MarkdownReportWriter::escapeText(listed.items.at(1).path)));
    QVERIFY(markdown.contains(QStringLiteral("- [失败] ") + MarkdownReportWriter::escapeText(listed.items.at(0).path)
                              + QStringLiteral(" — ") + MarkdownReportWriter::escapeText(denied)));
    QVERIFY(markdown.contains(QStringLiteral("- [失败] ") + MarkdownReportWriter::escapeText(listed.items.at(2).path)
                              + QStringLiteral(" — ") + MarkdownReportWriter::escapeText(refused)));
}

void TstTrashScreen::unreadableTrashShowsFailureWithoutReport()
{
    Screen s;
    // Emptying throws noAccess instead of answering. The bar shows the place-specific access text,
    // and no report is made.
    s.empty = []() -> TrashService::EmptyResult { throw TrashServiceError::noAccess(); };
    TrashTabView* view = s.open();
    QVERIFY(view && s.settle());
    view->requestConfirm(Kind::emptyAll);
    QTest::mouseClick(view->confirmPanel()->confirmButton(), Qt::LeftButton);
    QVERIFY(SweepTest::waitFor([&] { return view->bar().has_value(); }));
    QVERIFY(s.settle());
    QCOMPARE(*view->bar(),
             (BarMessage{Platform::placeText(QStringLiteral("清空回收站失败：没有权限访问回收站，请在系统设置中开启「完全磁盘访问」")), BarKind::err}));
    QVERIFY(SweepTest::backgroundDone());
    QVERIFY(s.reports.isEmpty());
    // One scan when opening and one more after the failed emptying.
    QCOMPARE(s.scan.calls(), 2);
}

void TstTrashScreen::emptyAllPanelClosesWhenListingTurnsEmpty()
{
    Screen s;
    TrashTabView* view = s.open();
    QVERIFY(view && s.settle());
    Gate gate;
    s.scan.answer([gate](int) {
        gate.wait();
        return resultOf(0);
    });
    // The empty-all panel is opened and a reload is started while the scan is held. The panel
    // stays up while loading.
    view->requestConfirm(Kind::emptyAll);
    view->load();
    QVERIFY(view->isConfirmVisible());
    gate.open();
    QVERIFY(s.settle());
    // When the reload lists nothing, the empty-all panel is closed.
    QVERIFY(!view->isConfirmVisible());
    // The delete panel instead follows the listing: nothing ticked is left.
    s.scan.answer([gate](int) {
        gate.wait();
        return resultOf(3);
    });
    view->load();
    gate.open();
    QVERIFY(s.settle());
    view->model().toggle(0);
    view->requestConfirm(Kind::deleteSelected);
    // This reload clears the tick, yet the delete panel stays open without a list. Confirming it
    // deletes no batch.
    view->load();
    gate.open();
    QVERIFY(s.settle());
    QVERIFY(view->isConfirmVisible());
    QVERIFY(!view->confirmPanel()->listView());   // no list without items
    QTest::mouseClick(view->confirmPanel()->confirmButton(), Qt::LeftButton);
    QVERIFY(SweepTest::backgroundDone());
    QVERIFY(s.deletion.state->batches.isEmpty());
}

void TstTrashScreen::overlappingScansLastToFinishStands()
{
    Screen s;
    Gate first, second;
    // Call 0 waits on first and lists five entries; call 1 waits on second and lists two.
    s.scan.answer([first, second](int call) {
        (call == 0 ? first : second).wait();
        return resultOf(call == 0 ? 5 : 2);
    });
    TrashTabView* view = s.open();
    QVERIFY(view);
    view->load();
    QVERIFY(SweepTest::waitFor([&] { return s.scan.calls() == 2; }));
    // The later scan finishes first and shows two rows. The earlier one finishing afterwards
    // replaces them, so the result that arrives last is the one shown.
    second.open();
    QVERIFY(SweepTest::waitFor([&] { return view->model().rowCount() == 2; }));
    first.open();
    QVERIFY(SweepTest::waitFor([&] { return view->model().rowCount() == 5; }));
}

void TstTrashScreen::reportReachesMainViewAfterScreenLeft()
{
    Screen s;
    Gate hold;
    s.empty = [hold] {
        hold.wait();
        return emptied(resultOf(3));
    };
    TrashTabView* view = s.open();
    QVERIFY(view && s.settle());
    // Emptying is started directly and the view is then destroyed while the engine is held.
    view->run(Kind::emptyAll);
    const int scans = s.scan.calls();
    s.view.reset();
    hold.open();
    QVERIFY(s.waitReports(1));
    QCOMPARE(s.reports.first().itemsRemoved.size(), 3);
    QVERIFY(SweepTest::backgroundDone());
    // Once the view is gone, the report still reaches the harness, but no rescan follows.
    QCOMPARE(s.scan.calls(), scans);
}

void TstTrashScreen::realRoadDeletesTickedThenEmpties()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString keep = home.makeFile(QStringLiteral("Documents/keep.txt"), 100);
    QStringList names;
    for (const QString& rel : {QStringLiteral("Documents/a.txt"), QStringLiteral("Documents/b.txt"), QStringLiteral("Documents/c.pdf")}) {
        // Three 2048-byte files and a folder holding one 4096-byte file are moved into the
        // fixture's Trash through the real path-based move.
        const QString path = home.makeFile(rel, 2048);
        QVERIFY(TrashByPath::moveToTrash(path).ok);
    }
    home.makeFile(QStringLiteral("old/inner/x.bin"), 4096);
    QVERIFY(TrashByPath::moveToTrash(home.filePath(QStringLiteral("old"))).ok);
    const QString trash = Platform::trashFilesPath();
    const QString info = Platform::trashInfoPath();
    // Lists every entry, hidden ones included, sorted by name, so comparisons do not depend on the
    // directory's order.
    const auto listing = [](const QString& dir) {
        return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    };

    Screen s;
    // Uses the engine's own ports, so the Screen's fake scan and deletion play no part here.
    TrashTabView* view = s.FileHarness::open(TrashTabView::enginePorts());
    QVERIFY(view && s.settle());
    QStringList shown;
    for (const TrashItem& item : view->result()->items)
        shown << item.name;
    QCOMPARE(shown, (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.pdf"), QStringLiteral("old")}));
    QCOMPARE(view->result()->items.at(3).kind, QStringLiteral("文件夹"));

    // Delete b.txt and the folder for good.
    ScreenTest::clickBox(s.list(), 1);
    ScreenTest::clickBox(s.list(), 3);
    QTest::mouseClick(s.button("deleteButton"), Qt::LeftButton);
    QTest::mouseClick(view->confirmPanel()->confirmButton(), Qt::LeftButton);
    QVERIFY(s.waitReports(1));
    QVERIFY(s.settle());
    QCOMPARE(s.reports.first().successCount, 2);
    QCOMPARE(s.reports.first().freedBytes, 2048 + 4096);
    QCOMPARE(view->bar()->text, QStringLiteral("已永久删除 2 个条目（释放 6.00 KB）"));
    QCOMPARE(listing(trash), (QStringList{QStringLiteral("a.txt"), QStringLiteral("c.pdf")}));
    QCOMPARE(listing(info), (QStringList{QStringLiteral("a.txt.trashinfo"), QStringLiteral("c.pdf.trashinfo")}));
    QCOMPARE(view->model().rowCount(), 2);

    // Then empty the rest.
    QTest::mouseClick(s.button("emptyAllButton"), Qt::LeftButton);
    // What is left is a.txt and c.pdf, 2 × 2048 bytes, shown as 4.00 KB.
    QTest::mouseClick(view->confirmPanel()->confirmButton(), Qt::LeftButton);
    QVERIFY(s.waitReports(2));
    QVERIFY(s.settle());
    QCOMPARE(s.reports.at(1).action, ReportActionType::emptyTrash);
    QCOMPARE(s.reports.at(1).itemsRemoved.size(), 2);
    QCOMPARE(view->bar()->text, QStringLiteral("✓ 回收站已清空（释放 4.00 KB）"));
    QCOMPARE(listing(trash), QStringList{});
    QCOMPARE(listing(info), QStringList{});
    QCOMPARE(s.button("emptyAllButton")->text(), QStringLiteral("✓ 回收站已清空"));
    // Nothing outside the Trash changed.
    QCOMPARE(QFileInfo(keep).size(), 100);
    QCOMPARE(listing(home.filePath(QStringLiteral("Documents"))), QStringList{QStringLiteral("keep.txt")});
}

// An entry changed since the listing is refused by the engine's one check
// (the same that emptying makes): the bar and the report's line say why.
void TstTrashScreen::realRoadRefusalSaysWhy()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    QVERIFY(Platform::ensureTrashFolders());
    const QString entry = Platform::trashFilesPath() + QStringLiteral("/a.txt");
    QVERIFY(TestFiles::writeFile(entry, QByteArray(2048, 'a')));

    Screen s;
    TrashTabView* view = s.FileHarness::open(TrashTabView::enginePorts());
    QVERIFY(view && s.settle());
    QCOMPARE(view->model().rowCount(), 1);
    // The listed entry is rewritten with a new size after the listing, so the engine's check
    // refuses to delete it.
    QVERIFY(TestFiles::writeFile(entry, QByteArray(4096, 'b')));

    ScreenTest::clickBox(s.list(), 0);
    QTest::mouseClick(s.button("deleteButton"), Qt::LeftButton);
    QTest::mouseClick(view->confirmPanel()->confirmButton(), Qt::LeftButton);
    QVERIFY(s.waitReports(1));
    QVERIFY(s.settle());
    const QString why = QStringLiteral("条目在扫描后已变化，未删除：") + entry;
    QCOMPARE(s.reports.first().results.size(), 1);
    QCOMPARE(s.reports.first().results.first().error.value_or(QString()), why);
    QCOMPARE(*view->bar(), (BarMessage{QStringLiteral("成功 0 / 失败 1（释放 0 B）：") + why, BarKind::err}));
    // The refused entry keeps the content written after the listing.
    QCOMPARE(TestFiles::readAll(entry), QByteArray(4096, 'b'));
}

// An entry holding a mount stays in part: the bar gives the engine's
// reason and says the Trash is not empty.
void TstTrashScreen::emptyAllShowsTheEngineFailure()
{
    Screen s;
    const TrashScanResult listed = resultOf(2);
    const QString odd = listed.items.at(1).path;
    const QString why = QStringLiteral("删除未完成：其中挂载的其他磁盘或分区未被删除：") + odd;
    // Entry 1 (2 MiB) fails, so 1.00 MB is freed. "仍有 1" comes from the default remaining, not
    // from the rescan.
    s.empty = [listed, why, odd] { return emptied(listed, {ReportItem(odd, 0, false, why)}); };
    s.scan.answer([](int) { return resultOf(2); });
    TrashTabView* view = s.open();
    QVERIFY(view && s.settle());
    s.scan.answer([](int) { return resultOf(1); });
    QTest::mouseClick(s.button("emptyAllButton"), Qt::LeftButton);
    QTest::mouseClick(view->confirmPanel()->confirmButton(), Qt::LeftButton);
    QVERIFY(s.waitReports(1));
    QVERIFY(s.settle());
    QCOMPARE(*view->bar(),
             (BarMessage{QStringLiteral("成功 1 / 失败 1（释放 1.00 MB）：") + why + QStringLiteral("；回收站未清空：仍有 1 个条目"),
                         BarKind::err}));
}

// Emptying removes what the confirmation showed: a file the file manager
// put in the Trash after the listing stays, and so does a listed entry
// that changed since; the bar says it was not all.
void TstTrashScreen::realRoadEmptiesOnlyWhatWasShown()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    QVERIFY(Platform::ensureTrashFolders());
    const QString trash = Platform::trashFilesPath();
    QVERIFY(TestFiles::writeFile(trash + QStringLiteral("/shown.txt"), QByteArray(2048, 'a')));
    QVERIFY(TestFiles::writeFile(trash + QStringLiteral("/changed.txt"), QByteArray(1024, 'c')));

    Screen s;
    TrashTabView* view = s.FileHarness::open(TrashTabView::enginePorts());
    QVERIFY(view && s.settle());
    QCOMPARE(view->model().rowCount(), 2);
    // After the listing: a new entry arrives and a listed one is rewritten.
    QVERIFY(TestFiles::writeFile(trash + QStringLiteral("/later.txt"), QByteArray(4096, 'l')));
    // changed.txt keeps its size but gets new content, so the refusal does not depend on a size
    // change.
    QVERIFY(TestFiles::writeFile(trash + QStringLiteral("/changed.txt"), QByteArray(1024, 'C')));

    QTest::mouseClick(s.button("emptyAllButton"), Qt::LeftButton);
    QTest::mouseClick(view->confirmPanel()->confirmButton(), Qt::LeftButton);
    QVERIFY(s.waitReports(1));
    QVERIFY(s.settle());
    QCOMPARE(s.reports.first().itemsRemoved.size(), 1);
    QCOMPARE(s.reports.first().itemsRemoved.first().name, QStringLiteral("shown.txt"));
    QVERIFY(!TestFiles::lexists(trash + QStringLiteral("/shown.txt")));
    QCOMPARE(TestFiles::readAll(trash + QStringLiteral("/later.txt")), QByteArray(4096, 'l'));
    QCOMPARE(TestFiles::readAll(trash + QStringLiteral("/changed.txt")), QByteArray(1024, 'C'));
    // Only shown.txt (2048 bytes) is freed. later.txt and the rewritten changed.txt make the two
    // entries left.
    QCOMPARE(*view->bar(),
             (BarMessage{QStringLiteral("成功 1 / 失败 1（释放 2.00 KB）：条目在扫描后已变化，未删除：") + trash
                             + QStringLiteral("/changed.txt；回收站未清空：仍有 2 个条目"),
                         BarKind::err}));
    QCOMPARE(s.reports.first().failedCount, 1);
}

// The file manager puts a file in the Trash after the listing: emptying
// keeps it, and the bar says the Trash is not empty rather than emptied.
void TstTrashScreen::realRoadLaterEntryIsNotCalledEmptied()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    QVERIFY(Platform::ensureTrashFolders());
    const QString trash = Platform::trashFilesPath();
    QVERIFY(TestFiles::writeFile(trash + QStringLiteral("/shown.txt"), QByteArray(8192, 'a')));

    Screen s;
    TrashTabView* view = s.FileHarness::open(TrashTabView::enginePorts());
    QVERIFY(view && s.settle());
    QCOMPARE(view->model().rowCount(), 1);
    QVERIFY(TestFiles::writeFile(trash + QStringLiteral("/later.txt"), QByteArray(100, 'l')));

    QTest::mouseClick(s.button("emptyAllButton"), Qt::LeftButton);
    QTest::mouseClick(view->confirmPanel()->confirmButton(), Qt::LeftButton);
    QVERIFY(s.waitReports(1));
    QVERIFY(s.settle());
    QVERIFY(!TestFiles::lexists(trash + QStringLiteral("/shown.txt")));
    QCOMPARE(TestFiles::readAll(trash + QStringLiteral("/later.txt")), QByteArray(100, 'l'));
    // A later entry is not a failure, so the bar is a warning rather than an error, and no entry
    // is counted as failed.
    QCOMPARE(*view->bar(),
             (BarMessage{QStringLiteral("已永久删除 1 个条目（释放 8.00 KB）；回收站未清空：另有 1 个条目不在确认的列表中，未删除"),
                         BarKind::warn}));
    QCOMPARE(s.reports.first().successCount, 1);
    QCOMPARE(s.reports.first().failedCount, 0);
    // The rescan lists the entry that stayed, and emptying is offered again.
    QCOMPARE(view->model().rowCount(), 1);
    QCOMPARE(s.button("emptyAllButton")->text(), QStringLiteral(" 立即清除回收站（全部）"));
}

// A Trash the engine cannot read is not called empty: the access banner
// names it (as every screen names the folder it cannot read), and no ✓.
void TstTrashScreen::unreadableTrashShowsTheAccessBanner()
{
    Screen s;
    s.scan.answer([](int call) {
        // Call 0 is denied with nothing listed; call 1 lists one entry. The retry below sees the
        // second answer.
        TrashScanResult r = resultOf(call == 0 ? 0 : 1);
        r.permissionDenied = call == 0;
        return r;
    });
    TrashTabView* view = s.open();
    QVERIFY(view && s.settle());
    QCOMPARE(view->content(), ScreenFrame::Content::banner);
    auto* banner = view->findChild<TCCBanner*>(QStringLiteral("permissionBanner"));
    QVERIFY(banner && banner->isVisible());
    QCOMPARE(banner->statusText(),
             Platform::placeText(QStringLiteral("没有权限访问回收站，请在系统设置中开启「完全磁盘访问」")));
    // Where no settings pane grants access, the banner names the folder
    // the screen reads, with why it cannot be read.
    if (const auto folders = Platform::PlaceTexts::foldersOf(TCCBanner::AccessPlace::trash))
        QCOMPARE(*folders, (QStringList{Platform::trashFilesPath(), Platform::trashInfoPath()}));
    // Nothing was counted: no figure, not 0 / 0 B.
    QCOMPARE(statValue(view, QStringLiteral("条目数")), QStringLiteral("—"));
    QCOMPARE(statValue(view, QStringLiteral("占用空间")), QStringLiteral("—"));
    QCOMPARE(s.button("emptyAllButton")->text(), QStringLiteral(" 立即清除回收站（全部）"));
    QVERIFY(!s.button("emptyAllButton")->isEnabled());
    {
        // Saves beside the other screen pictures, under SWEEP_BUILD_DIR or the current directory.
        const QString dir = qEnvironmentVariable("SWEEP_BUILD_DIR", QDir::currentPath()) + QStringLiteral("/snapshots/screens");
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(view->window()->grab().save(dir + QStringLiteral("/trash-unreadable.png")));
    }
    // Read again once it can be read.
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("retryButton")), Qt::LeftButton);
    QVERIFY(s.settle());
    QCOMPARE(view->content(), ScreenFrame::Content::list);
    QCOMPARE(view->model().rowCount(), 1);
    QCOMPARE(statValue(view, QStringLiteral("条目数")), QStringLiteral("1"));
}

void TstTrashScreen::realRoadUnreadableTrashIsNeverCalledEmpty_data()
{
    QTest::addColumn<QString>("barred"); // made unreadable, below the home folder
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("foreign");   // owned by another user
    // 0600 on the parent folder drops its execute bit, so the Trash below cannot be entered. 0444
    // leaves files listable but not searchable.
    QTest::newRow("trash-000") << QStringLiteral(".local/share/Trash") << 0 << false;
    // The Trash is handed to another user and group with mode 0700, so only that owner may enter
    // it.
    QTest::newRow("trash-of-another-user-0700") << QStringLiteral(".local/share/Trash") << 0700 << true;
    QTest::newRow("folder-above-not-searchable") << QStringLiteral(".local/share") << 0600 << false;
    QTest::newRow("files-listable-not-searchable") << QStringLiteral(".local/share/Trash/files") << 0444 << false;
    QTest::newRow("info-000") << QStringLiteral(".local/share/Trash/info") << 0 << false;
}

// The real engine on a Trash the program cannot read, as an ordinary user
// runs it (a child of the test without the rights that let root read
// anything): the access banner names the folder that cannot be entered,
// the cards show no figure (not 0 / 0 B), and no ✓; the entries stay.
void TstTrashScreen::realRoadUnreadableTrashIsNeverCalledEmpty()
{
    QFETCH(QString, barred);
    QFETCH(int, mode);
    QFETCH(bool, foreign);
    // Set only in the child's environment. It chooses the branch that checks the screen instead of
    // preparing the fixture.
    const char* const childMark = "SWEEP_TEST_WITHOUT_DAC";
    if (qEnvironmentVariableIsSet(childMark)) {
        // The child: the fixture is the parent's (HOME points into it).
        Screen s;
        TrashTabView* view = s.FileHarness::open(TrashTabView::enginePorts());
        QVERIFY(view && s.settle());
        QCOMPARE(view->content(), ScreenFrame::Content::banner);
        auto* banner = view->findChild<TCCBanner*>(QStringLiteral("permissionBanner"));
        QVERIFY(banner && banner->isVisible());
        // The expected banner line names the barred folder in the home-relative form the banner
        // uses.
        const QString shown = Platform::PlaceTexts::homeForm(Platform::homePath() + QLatin1Char('/') + barred);
        // The banner's unreadable lines are read only once its refresh has ended.
        QTRY_VERIFY_WITH_TIMEOUT(!banner->refreshing(), SweepTest::patience);
        QCOMPARE(banner->unreadableLines(), QStringList{QStringLiteral("无法读取：") + shown + QStringLiteral("（没有权限）")});
        QVERIFY(!view->listPanel()->isVisible());
        QCOMPARE(statValue(view, QStringLiteral("条目数")), QStringLiteral("—"));
        QCOMPARE(statValue(view, QStringLiteral("占用空间")), QStringLiteral("—"));
        QCOMPARE(s.button("emptyAllButton")->text(), QStringLiteral(" 立即清除回收站（全部）"));
        QVERIFY(!s.button("emptyAllButton")->isEnabled());
        const QString dir = qEnvironmentVariable("SWEEP_BUILD_DIR", QDir::currentPath()) + QStringLiteral("/snapshots/screens");
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(SweepTest::timersDueBy(50)); // the banner's lines laid out
        QVERIFY(view->window()->grab().save(dir + QStringLiteral("/trash-unreadable-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()))));
        return;
    }
    // Root reads every folder, so a root parent needs setpriv to run the child without those
    // rights.
    if (::geteuid() == 0 && !QFileInfo::exists(QStringLiteral("/usr/bin/setpriv")))
        QSKIP("running without root's rights needs setpriv");
    if (foreign && ::geteuid() != 0)
        QSKIP("making another user's folder needs root");

    FixtureHome home;
    QVERIFY(home.isValid());
    // Two entries are trashed before the folder is barred. The final check proves they are still
    // there.
    QVERIFY(TrashByPath::moveToTrash(home.makeFile(QStringLiteral("a.txt"), 100)).ok);
    QVERIFY(TrashByPath::moveToTrash(home.makeFile(QStringLiteral("b.txt"), 200)).ok);
    const QByteArray native = QFile::encodeName(home.filePath(barred));
    struct stat before {};
    QVERIFY(::stat(native.constData(), &before) == 0);
    // Puts back the barred folder's owner and mode as read before the change.
    const auto restore = [&] {
        return ::chown(native.constData(), before.st_uid, before.st_gid) == 0
            && ::chmod(native.constData(), before.st_mode & 07777) == 0;
    };
    // The guard restores the folder on every way out, including a failed QVERIFY, so the fixture
    // home can be removed.
    const auto restored = qScopeGuard(restore);
    if (foreign)
        QVERIFY(::chown(native.constData(), 65534, 65534) == 0);
    QVERIFY(::chmod(native.constData(), mode_t(mode)) == 0);

    // The same test function and row, in a child without those rights.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(childMark), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    const QString self = QCoreApplication::applicationFilePath();
    const QString which = QStringLiteral("realRoadUnreadableTrashIsNeverCalledEmpty:") + QString::fromLatin1(QTest::currentDataTag());
    // As root, the child drops the capabilities that override permissions and ownership from its
    // bounding set. Otherwise it runs as the same ordinary user.
    if (::geteuid() == 0)
        child.start(QStringLiteral("/usr/bin/setpriv"), {QStringLiteral("--bounding-set"),
                                                          QStringLiteral("-dac_override,-dac_read_search,-fowner"),
                                                          QStringLiteral("--"), self, which});
    else
        child.start(self, {which});
    QVERIFY(child.waitForFinished(120000));
    const QByteArray said = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, said.constData());
    // An exit code of 0 alone would also come from a skipped run. The PASS line and " 0 failed"
    // prove the row actually ran and passed.
    QVERIFY2(said.contains("PASS   : TstTrashScreen::realRoadUnreadableTrashIsNeverCalledEmpty(") && said.contains(" 0 failed"),
             said.constData());

    // Restored here, before the check, so the parent can read the Trash again. The guard then
    // restores once more at the end.
    QVERIFY(restore());
    QCOMPARE(QDir(Platform::trashFilesPath()).entryList(QDir::Files), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
}

// An entry a running removal holds is not listed, but the Trash is not
// empty while it is there: no ✓.
void TstTrashScreen::noTickWhileTheTrashHoldsAnything()
{
    Screen s;
    s.scan.answer([](int) {
        TrashScanResult r = resultOf(0);
        // No entry is listed but one is being removed, so the button keeps its ordinary label,
        // disabled, rather than the ✓ one.
        r.inRemoval = 1;
        return r;
    });
    TrashTabView* view = s.open();
    QVERIFY(view && s.settle());
    QVERIFY(view->listPanel()->showsEmpty());
    QCOMPARE(s.button("emptyAllButton")->text(), QStringLiteral(" 立即清除回收站（全部）"));
    QVERIFY(!s.button("emptyAllButton")->isEnabled());
}

// An entry another copy of the program removed first is said to be gone:
// not a failure, not counted, and the Trash is empty.
void TstTrashScreen::entryAnotherCopyTookIsNotAFailure()
{
    Screen s;
    const TrashScanResult listed = resultOf(3);
    // Starts from all three entries removed and nothing remaining. Entry 2 then becomes gone
    // rather than removed: its line is dropped and its 3 MiB taken off freed, leaving 1 + 2 = 3.00
    // MB.
    TrashService::EmptyResult answer = emptied(listed, {}, 0);
    answer.results.removeLast();
    answer.freed -= answer.removed.takeLast().size;
    answer.gone << listed.items.last().path;
    s.empty = [answer] { return answer; };
    TrashTabView* view = s.open();
    QVERIFY(view && s.settle());
    QTest::mouseClick(s.button("emptyAllButton"), Qt::LeftButton);
    QTest::mouseClick(view->confirmPanel()->confirmButton(), Qt::LeftButton);
    QVERIFY(s.waitReports(1));
    QCOMPARE(s.reports.first().failedCount, 0);
    QCOMPARE(s.reports.first().successCount, 2);
    QVERIFY(SweepTest::waitFor([&] { return view->bar().has_value(); }));
    QCOMPARE(*view->bar(),
             (BarMessage{QStringLiteral("✓ 回收站已清空（释放 3.00 MB）；1 个条目已不在回收站中"), BarKind::ok}));
    // With something left, the bar is a warning, never the success style.
    answer.remaining = 1;
    s.empty = [answer] { return answer; };
    // Lets the rescan after the first emptying finish before emptying again.
    QVERIFY(s.settle());
    QTest::mouseClick(s.button("emptyAllButton"), Qt::LeftButton);
    QTest::mouseClick(view->confirmPanel()->confirmButton(), Qt::LeftButton);
    QVERIFY(s.waitReports(2));
    QVERIFY(SweepTest::waitFor([&] { return view->bar() && view->bar()->text.contains(QStringLiteral("回收站未清空")); }));
    QCOMPARE(view->bar()->kind, BarKind::warn);
    QCOMPARE(view->resultBar()->kind(), BarKind::warn);
}

QTEST_MAIN(TstTrashScreen)
#include "tst_trash_screen.moc"
