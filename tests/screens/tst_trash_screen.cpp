// The Trash screen with fake engines (offscreen), and one road on a fixture
// home with the real engine.

#include "screens/files/TrashTabView.h"
#include "file_screen_harness.h"

#include "app/components/HintBanner.h"
#include "app/components/InlineMarks.h"
#include "platform/Trash.h"
#include "safety/FileUtils.h"
#include "support/FixtureHome.h"
#include "support/TrashByPath.h"
#include "support/TestFiles.h"
#include "platform/PlaceTexts.h"
#include "support/Settle.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace Sweep;
using ScreenTest::Gate;
using ScreenTest::statValue;

namespace {

const qint64 kMiB = 1024 * 1024;
using Kind = TrashTabView::ConfirmKind;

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
    return [move = fake.fn()](const QStringList& paths) {
        BatchResult r = move(paths);
        for (const ReportItem& line : r.results) {
            if (line.ok)
                r.removed << TrashItem(line.path.section(QLatin1Char('/'), -1), QStringLiteral("TXT 文件"), line.size, QString(),
                                       line.path, false);
        }
        return r;
    };
}

struct Screen : ScreenTest::FileHarness<TrashTabView> {
    ScreenTest::FakeScan<TrashScanResult> scan;
    ScreenTest::FakeMove deletion;
    std::function<TrashService::EmptyResult()> empty = [] { return TrashService::EmptyResult{resultOf(3), resultOf(0), 6 * kMiB, {}}; };

    Screen() { scan.answer([](int) { return resultOf(3); }); }
    TrashTabView::Ports ports()
    {
        auto p = quiet(TrashTabView::enginePorts());
        p.scan = [fn = scan.fn()] { return fn(Platform::ScanStop::make()); };
        p.deleteBatch = deleting(deletion);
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
    void unreadableTrashShowsFailureWithoutReport();
    void emptyAllPanelClosesWhenListingTurnsEmpty();
    void overlappingScansLastToFinishStands();
    void reportReachesMainViewAfterScreenLeft();
    void realRoadDeletesTickedThenEmpties();
    void realRoadRefusalSaysWhy();
    void emptyAllShowsTheEngineFailure();
    void realRoadEmptiesOnlyWhatWasShown();
};

void TstTrashScreen::beforeTheFirstResult()
{
    Screen s;
    Gate gate;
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
    view->requestConfirm(Kind::emptyAll);
    QVERIFY(!view->isConfirmVisible());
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
    QTest::mouseClick(s.button("refreshButton"), Qt::LeftButton);
    QVERIFY(!s.button("emptyAllButton")->isEnabled());
    gate.open();
    QVERIFY(s.settle());
}

void TstTrashScreen::emptyListing()
{
    Screen s;
    s.scan.answer([](int) { return resultOf(0); });
    TrashTabView* view = s.open();
    QVERIFY(view && s.settle());
    QVERIFY(view->listPanel()->showsEmpty());
    QCOMPARE(view->listPanel()->emptyView()->text(), QStringLiteral("回收站是空的"));
    QCOMPARE(s.button("emptyAllButton")->text(), QStringLiteral("✓ 回收站已清空"));
    QVERIFY(!s.button("emptyAllButton")->isEnabled());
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
    QVERIFY(!header->isChecked());
    QTest::mouseClick(header, Qt::LeftButton);
    QCOMPARE(view->model().tickedCount(), 3);
    QTest::mouseClick(header, Qt::LeftButton);
    QCOMPARE(view->model().tickedCount(), 0);
    // A row reacts to nothing but its box.
    ScreenTest::doubleClickRow(s.list(), 1);
    QCOMPARE(view->model().tickedCount(), 0);
    QVERIFY(s.previews.size() <= 1);
}

void TstTrashScreen::deleteConfirmation()
{
    Screen s;
    TrashTabView* view = s.open();
    QVERIFY(view && s.settle());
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
    QVERIFY(!panel->listView());   // no list without items
    QCOMPARE(panel->confirmButton()->text(), QStringLiteral("✔ 确认清除"));
    QVERIFY(panel->isDestructive());
    auto* overlay = view->window()->findChild<QWidget*>(QStringLiteral("confirmOverlay"));
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(3, 3));
    QVERIFY(SweepTest::waitFor([&] { return !view->isConfirmVisible(); }));
    QCOMPARE(view->model().tickedCount(), 2);
    QVERIFY(s.deletion.state->batches.isEmpty());
}

void TstTrashScreen::deleteInBatches_data()
{
    QTest::addColumn<int>("ticked");
    QTest::addColumn<QSet<int>>("throwOn");
    QTest::addColumn<QSet<int>>("refused");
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
    QVERIFY(!s.deletion.state->threads.contains(QThread::currentThread()));
    QCOMPARE(*view->bar(), message);
    QCOMPARE(view->model().tickedCount(), 0);   // the rescan cleared the ticks
    if (reportLines < 0) {
        QVERIFY(SweepTest::backgroundDone());
        QVERIFY(s.reports.isEmpty());
        return;
    }
    QCOMPARE(s.reports.size(), 1);
    const CleanupReport& report = s.reports.first();
    QCOMPARE(report.action, ReportActionType::deleteTrashItems);
    QCOMPARE(report.results.size(), reportLines);
    QCOMPARE(report.itemsRemoved.size(), report.successCount);
    QCOMPARE(report.diskBefore, DiskInfo(500, 300, 200));
    QCOMPARE(report.diskAfter, DiskInfo(500, 250, 250));
}

void TstTrashScreen::emptyAllReportsWhatIsGone_data()
{
    QTest::addColumn<int>("left");          // entries of the listing still there after
    QTest::addColumn<BarMessage>("message");
    QTest::newRow("all gone") << 0 << BarMessage{QStringLiteral("✓ 回收站已清空（释放 6.00 MB）"), BarKind::ok};
    QTest::newRow("one stays, with the system's reason in Chinese")
        << 1 << BarMessage{QStringLiteral("成功 2 / 失败 1（释放 3.00 MB）：没有权限"), BarKind::err};
}

void TstTrashScreen::emptyAllReportsWhatIsGone()
{
    QFETCH(int, left);
    QFETCH(BarMessage, message);
    Screen s;
    const TrashScanResult before = resultOf(3);
    // The engine's second listing: what stayed, plus an entry that arrived
    // meanwhile (it was never removed, so it is not reported).
    TrashScanResult after;
    for (int i = 0; i < left; ++i)
        after.items << before.items.at(2 - i);
    after.items << TrashItem(QStringLiteral("new.txt"), QStringLiteral("TXT 文件"), 0, QString(),
                             QStringLiteral("/home/u/.local/share/Trash/files/new.txt"), false);
    after.count = after.items.size();
    after.totalBytes = left * 3 * kMiB;
    QList<ReportItem> failures;
    if (left > 0)
        failures << ReportItem(before.items.at(2).path, 0, false, QStringLiteral("没有权限"));
    s.empty = [before, after, failures] {
        return TrashService::EmptyResult{before, after, before.totalBytes - after.totalBytes, failures};
    };
    TrashTabView* view = s.open();
    QVERIFY(view && s.settle());
    Gate rescan;
    s.scan.answer([rescan, after](int) {
        rescan.wait();
        return after;
    });
    QTest::mouseClick(s.button("emptyAllButton"), Qt::LeftButton);
    QTest::mouseClick(view->confirmPanel()->confirmButton(), Qt::LeftButton);
    QVERIFY(s.waitReports(1));
    const CleanupReport& report = s.reports.first();
    QCOMPARE(report.action, ReportActionType::emptyTrash);
    QVERIFY(report.results.isEmpty());
    QCOMPARE(report.itemsRemoved.size(), 3 - left);
    for (const TrashItem& gone : report.itemsRemoved) {
        for (const TrashItem& there : after.items)
            QVERIFY(gone.path != there.path);
    }
    QCOMPARE(report.freedBytes, (3 - left) == 3 ? 6 * kMiB : 3 * kMiB);
    QCOMPARE(report.diskBefore, DiskInfo(500, 300, 200));
    QCOMPARE(report.diskAfter, DiskInfo(500, 250, 250));
    // The message stands through the rescan and after it.
    QVERIFY(SweepTest::waitFor([&] { return view->bar() == message; }));
    QVERIFY(view->isLoading());
    rescan.open();
    QVERIFY(s.settle());
    QCOMPARE(*view->bar(), message);
}

void TstTrashScreen::unreadableTrashShowsFailureWithoutReport()
{
    Screen s;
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
    view->requestConfirm(Kind::emptyAll);
    view->load();
    QVERIFY(view->isConfirmVisible());
    gate.open();
    QVERIFY(s.settle());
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
    s.scan.answer([first, second](int call) {
        (call == 0 ? first : second).wait();
        return resultOf(call == 0 ? 5 : 2);
    });
    TrashTabView* view = s.open();
    QVERIFY(view);
    view->load();
    QVERIFY(SweepTest::waitFor([&] { return s.scan.calls() == 2; }));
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
        return TrashService::EmptyResult{resultOf(3), resultOf(0), 6 * kMiB, {}};
    };
    TrashTabView* view = s.open();
    QVERIFY(view && s.settle());
    view->run(Kind::emptyAll);
    const int scans = s.scan.calls();
    s.view.reset();
    hold.open();
    QVERIFY(s.waitReports(1));
    QCOMPARE(s.reports.first().itemsRemoved.size(), 3);
    QVERIFY(SweepTest::backgroundDone());
    QCOMPARE(s.scan.calls(), scans);
}

void TstTrashScreen::realRoadDeletesTickedThenEmpties()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString keep = home.makeFile(QStringLiteral("Documents/keep.txt"), 100);
    QStringList names;
    for (const QString& rel : {QStringLiteral("Documents/a.txt"), QStringLiteral("Documents/b.txt"), QStringLiteral("Documents/c.pdf")}) {
        const QString path = home.makeFile(rel, 2048);
        QVERIFY(TrashByPath::moveToTrash(path).ok);
    }
    home.makeFile(QStringLiteral("old/inner/x.bin"), 4096);
    QVERIFY(TrashByPath::moveToTrash(home.filePath(QStringLiteral("old"))).ok);
    const QString trash = Platform::trashFilesPath();
    const QString info = Platform::trashInfoPath();
    const auto listing = [](const QString& dir) {
        return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    };

    Screen s;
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

// An entry changed since the listing is refused by the screen's own check:
// the bar and the report's line say why.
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
    QVERIFY(TestFiles::writeFile(entry, QByteArray(4096, 'b')));

    ScreenTest::clickBox(s.list(), 0);
    QTest::mouseClick(s.button("deleteButton"), Qt::LeftButton);
    QTest::mouseClick(view->confirmPanel()->confirmButton(), Qt::LeftButton);
    QVERIFY(s.waitReports(1));
    QVERIFY(s.settle());
    const QString why = QStringLiteral("条目在列出后已变化，未删除：") + entry;
    QCOMPARE(s.reports.first().results.size(), 1);
    QCOMPARE(s.reports.first().results.first().error.value_or(QString()), why);
    QCOMPARE(*view->bar(), (BarMessage{QStringLiteral("成功 0 / 失败 1（释放 0 B）：") + why, BarKind::err}));
    QCOMPARE(TestFiles::readAll(entry), QByteArray(4096, 'b'));
}

// The engine reports a failure although every listed entry is gone (an
// entry the listing could not show stayed): the bar says so.
void TstTrashScreen::emptyAllShowsTheEngineFailure()
{
    Screen s;
    const QString odd = QStringLiteral("/home/u/.local/share/Trash/files/odd");
    const QString why = QStringLiteral("删除未完成：其中挂载的其他磁盘或分区未被删除：") + odd;
    s.empty = [why, odd] {
        return TrashService::EmptyResult{resultOf(1), resultOf(0), kMiB, {ReportItem(odd, 0, false, why)}};
    };
    s.scan.answer([](int) { return resultOf(1); });
    TrashTabView* view = s.open();
    QVERIFY(view && s.settle());
    s.scan.answer([](int) { return resultOf(0); });
    QTest::mouseClick(s.button("emptyAllButton"), Qt::LeftButton);
    QTest::mouseClick(view->confirmPanel()->confirmButton(), Qt::LeftButton);
    QVERIFY(s.waitReports(1));
    QVERIFY(s.settle());
    QCOMPARE(*view->bar(), (BarMessage{QStringLiteral("成功 1 / 失败 1（释放 1.00 MB）：") + why, BarKind::err}));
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
    QCOMPARE(view->bar()->kind, BarKind::err);
    QVERIFY2(view->bar()->text.startsWith(QStringLiteral("成功 1 / 失败 1")), qPrintable(view->bar()->text));
}

QTEST_MAIN(TstTrashScreen)
#include "tst_trash_screen.moc"
