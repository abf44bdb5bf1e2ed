// The installers screen with fake engines (offscreen), and one road on a
// fixture home with the real engines.

#include "screens/files/InstallersTabView.h"
#include "screen_test_support.h"

#include "app/components/HintBanner.h"
#include "app/components/InlineMarks.h"
#include "platform/Trash.h"
#include "safety/FileUtils.h"
#include "support/FixtureHome.h"
#include "platform/PlaceTexts.h"
#include "support/Settle.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

using namespace Sweep;
using ScreenTest::Gate;
using H = ScreenTest::Harness<InstallersTabView, InstallerScanResult>;

namespace {

const qint64 kMiB = 1024 * 1024;

// Builds a fake scan of n installer files whose sizes fall in 10 MiB steps from n * 10 MiB down to
// 10 MiB, so n = 4 gives 40 + 30 + 20 + 10 = 100 MiB, shown as 100.0 MB; count and totalBytes
// match the list so the stat cards can be checked against it.
InstallerScanResult resultOf(int n, qint64 permissionErrors = 0)
{
    QList<InstallerFile> items;
    qint64 total = 0;
    for (int i = 0; i < n; ++i) {
        const qint64 size = (n - i) * 10 * kMiB;
        items << InstallerFile(QStringLiteral("/home/u/Downloads/setup%1.dmg").arg(i), QStringLiteral("setup%1.dmg").arg(i), size,
                               QStringLiteral("2024-02-1%1").arg(i % 10), QStringLiteral("~/Downloads/setup%1.dmg").arg(i), true);
        total += size;
    }
    // elapsedSec is fixed at 1.25, which the elapsed-time card shows to one decimal as 1.2.
    return InstallerScanResult{.count = n, .totalBytes = total, .elapsedSec = 1.25, .permissionDenied = false,
                               .permissionErrors = permissionErrors, .items = items};
}

} // namespace

class TstInstallersScreen : public QObject {
    Q_OBJECT

private slots:
    void loadingResultAndTexts();
    void emptyResult();
    void moveInBatchesWithThrownBatch();
    void overlappingScansLastToFinishStands();
    void reportReachesMainViewAfterScreenLeft();
    void permissionBannerAndRetry();
    void realRoadMovesOnlyTickedEntries();
};

void TstInstallersScreen::loadingResultAndTexts()
{
    H h;
    Gate gate;
    // The scan blocks on the gate, so the loading text and the empty stat cards can be checked
    // before any result arrives.
    h.make = [gate](int) {
        gate.wait();
        return resultOf(4, 3);
    };
    InstallersTabView* view = h.open();
    QVERIFY(view);
    QCOMPARE(view->content(), ScreenFrame::Content::loading);
    // The formats named are the system's own.
#ifdef Q_OS_MACOS
    QCOMPARE(view->loadingView()->text(), QStringLiteral("正在扫描安装包（.dmg/.pkg/.zip/.tar/.gz/.7z/.rar/.iso 等）…"));
#else
    QCOMPARE(view->loadingView()->text(),
             QStringLiteral("正在扫描安装包（.deb/.rpm/.AppImage/.flatpak/.snap/.run/.zip/.tar/.gz/.7z/.iso 等）…"));
#endif
    QCOMPARE(h.stat(QStringLiteral("找到安装包")), QStringLiteral("0 个"));
    QCOMPARE(h.stat(QStringLiteral("扫描耗时")), QStringLiteral("—"));
    // The banner only has to start with the place text; more may follow it.
    QVERIFY(view->findChild<HintBanner*>()->text().startsWith(Platform::placeText(QStringLiteral("安全保护：仅扫描主目录 `~/`（排除 `Library`、`.Trash` 等系统/缓存目录与 `/System`、`/Library`、`/Applications`、`/Volumes` 等保护路径）"))));
    gate.open();
    QVERIFY(h.settle());
    QCOMPARE(view->content(), ScreenFrame::Content::list);
    QCOMPARE(h.stat(QStringLiteral("找到安装包")), QStringLiteral("4 个"));
    QCOMPARE(h.stat(QStringLiteral("总占用")), QStringLiteral("100.0 MB"));
    // The 3 permission errors passed to resultOf are appended to the elapsed time.
    QCOMPARE(h.stat(QStringLiteral("扫描耗时")), QStringLiteral("1.2 秒（3 个目录无权限）"));
    // Ticking by hand up to all ticks the header box.
    for (int row = 0; row < 4; ++row)
        ScreenTest::clickBox(h.list(), row);
    QVERIFY(view->listPanel()->header()->checkBox()->isChecked());
    QCOMPARE(h.button("moveButton")->text(), QStringLiteral(" 移入回收站（选中 4）"));
    QTest::mouseClick(h.button("moveButton"), Qt::LeftButton);
    QCOMPARE(view->confirmPanel()->messageLabel()->text(),
             InlineMarks::toHtml(QStringLiteral("以下 **4** 个安装包（共 **100.0 MB**）将被**移入回收站**（可在回收站中恢复）："),
                                 Theme::monoFamily()));
    // The dimmed layer closes it and keeps the ticks.
    QTest::mouseClick(view->confirmPanel()->parentWidget(), Qt::LeftButton, {}, QPoint(3, 3));
    QVERIFY(!view->isConfirmVisible());
    QCOMPARE(view->model().tickedCount(), 4);
}

void TstInstallersScreen::emptyResult()
{
    H h;
    h.make = [](int) { return resultOf(0); };
    InstallersTabView* view = h.open();
    QVERIFY(view && h.settle());
    QVERIFY(view->listPanel()->showsEmpty());
    QCOMPARE(view->listPanel()->emptyView()->text(), QStringLiteral("未找到安装包/压缩包"));
    QVERIFY(view->listPanel()->header()->isVisible());
    QTest::mouseClick(view->listPanel()->header()->checkBox(), Qt::LeftButton);
    QCOMPARE(view->model().tickedCount(), 0);
    QVERIFY(!h.button("moveButton")->isEnabled());
}

void TstInstallersScreen::moveInBatchesWithThrownBatch()
{
    H h;
    // Only the first scan returns 11 items; the rescan after the move returns none.
    h.make = [](int call) { return resultOf(call == 0 ? 11 : 0); };
    // throwOn {1} makes the second move call throw, and refuse makes the fake fail setup3 alone.
    h.move.state->throwOn = {1};
    h.move.state->refuse = {QStringLiteral("/home/u/Downloads/setup3.dmg")};
    InstallersTabView* view = h.open();
    QVERIFY(view && h.settle());
    QTest::mouseClick(view->listPanel()->header()->checkBox(), Qt::LeftButton);
    QTest::mouseClick(h.button("moveButton"), Qt::LeftButton);
    // Eleven ticked items exceed the batch size of 10, so the confirmation text announces two
    // batches.
    QVERIFY(view->confirmPanel()->messageLabel()->text().contains(QStringLiteral("2 批")));
    QTest::mouseClick(view->confirmPanel()->confirmButton(), Qt::LeftButton);
    QVERIFY(h.reported(1));
    QVERIFY(h.settle());
    // Batches are 10 then 1. Of the first ten, setup3 is refused, so 9 succeed; the lone item of
    // the thrown batch fails, giving 9 successes and 2 failures.
    QCOMPARE(h.move.sizes(), (QList<int>{10, 1}));
    const CleanupReport& report = h.reports.first();
    QCOMPARE(report.results.size(), 11);
    QCOMPARE(report.successCount, 9);
    // Index 10 is the single path of the thrown batch; its error carries the thrown text.
    QCOMPARE(report.results.at(10).error.value_or(QString()), QStringLiteral("单批移入上限 10 个文件，当前 99 个"));
    // diskBefore comes from the context's snapshot and diskAfter from the disk reading taken after
    // the move.
    QCOMPARE(report.diskBefore, h.snapshot);
    QCOMPARE(report.diskAfter, h.after);
    // The expected freed bytes are 1000 per moved path: 9 * 1000 = 9000 bytes, 9000 / 1024 ≈ 8.79
    // KB. A thrown batch makes the bar an error ending with the thrown text.
    QCOMPARE(*view->bar(), (BarMessage{QStringLiteral("成功 9 / 失败 2（释放 8.79 KB）：单批移入上限 10 个文件，当前 99 个"), BarKind::err}));
    // Only one refused path, no throw: no "：" suffix; all fine: the ok text.
    h.make = [](int) { return resultOf(2); };
    h.move.state->throwOn.clear();
    // Starting a scan clears the bar at once, before the scan ends.
    QTest::mouseClick(h.button("refreshButton"), Qt::LeftButton);
    QVERIFY(!view->bar().has_value());
    QVERIFY(h.settle());
    // toggleAll, requestMove and performMoveToTrash take the same steps as the header box, move
    // button and confirm button.
    view->model().toggleAll();
    view->requestMove();
    view->performMoveToTrash();
    QVERIFY(h.reported(2));
    QVERIFY(h.settle());
    // Two moved paths at 1000 bytes each: 2000 / 1024 ≈ 1.95 KB, and with no failure the bar is
    // the ok text.
    QCOMPARE(*view->bar(), (BarMessage{QStringLiteral("已移入回收站 2 个安装包（可恢复，释放 1.95 KB）"), BarKind::ok}));
}

void TstInstallersScreen::overlappingScansLastToFinishStands()
{
    H h;
    Gate first;
    // The first scan is held by the gate while the rescan returns 2 items at once.
    h.make = [first](int call) {
        if (call == 0) {
            first.wait();
            return resultOf(5);
        }
        return resultOf(2);
    };
    InstallersTabView* view = h.open();
    QVERIFY(view);
    QTest::mouseClick(h.button("rescanButton"), Qt::LeftButton);
    QVERIFY(SweepTest::waitFor([&] { return view->result().has_value(); }));
    QCOMPARE(view->model().rowCount(), 2);
    first.open();
    // When the held first scan finishes later it replaces the 2 rows with 5 and loading ends: the
    // scan that finishes last wins, not the one started last.
    QVERIFY(SweepTest::waitFor([&] { return view->model().rowCount() == 5; }));
    QVERIFY(!view->isLoading());
}

void TstInstallersScreen::reportReachesMainViewAfterScreenLeft()
{
    H h;
    h.make = [](int) { return resultOf(12); };
    Gate hold;
    auto ports = h.ports();
    auto move = h.move.fn();
    // The move port waits on the gate, so the view can be destroyed while the move is still
    // pending.
    ports.move = [hold, move](const QStringList& paths) {
        hold.wait();
        return move(paths);
    };
    InstallersTabView* view = h.open(ports);
    QVERIFY(view && h.settle());
    view->model().toggleAll();
    view->requestMove();
    view->performMoveToTrash();
    // Destroying the view stands for leaving the screen.
    h.view.reset();
    // The 12 items run as two batches of 10 and 2; the report still reaches the context's onReport
    // after the view is gone.
    hold.open(2);
    QVERIFY(h.reported(1));
    QCOMPARE(h.reports.first().results.size(), 12);
    QCOMPARE(h.move.sizes(), (QList<int>{10, 2}));
}

void TstInstallersScreen::permissionBannerAndRetry()
{
    H h;
    // The first scan reports denied permission with no items; any later call returns one item.
    h.make = [](int call) { return call == 0 ? InstallerScanResult{.count = 0, .totalBytes = 0,
                                                                   .elapsedSec = 0, .permissionDenied = true,
                                                                   .permissionErrors = 1,
                                                                   .items = {}} : resultOf(1); };
    InstallersTabView* view = h.open();
    QVERIFY(view && h.settle());
    // A denied scan shows the permission banner instead of the list.
    QCOMPARE(view->content(), ScreenFrame::Content::banner);
    QCOMPARE(h.stat(QStringLiteral("扫描耗时")), QStringLiteral("0.0 秒（1 个目录无权限）"));
    // Retry scans again; the second result has an item, so the list shows.
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("retryButton")), Qt::LeftButton);
    QVERIFY(h.settle());
    QCOMPARE(view->content(), ScreenFrame::Content::list);
}

void TstInstallersScreen::realRoadMovesOnlyTickedEntries()
{
    // Runs the real scan and trash engines on a fixture home.
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString dmg = home.makeFile(QStringLiteral("Downloads/Tool 2.1.dmg"), 3000);
    const QString zip = home.makeFile(QStringLiteral("Projects/archive.zip"), 2000);
    // A file inside Stray.app makes the bundle; the pdf is not among the results, so the scan
    // lists three entries: the dmg, the zip and the bundle.
    const QString app = home.makeFile(QStringLiteral("Desktop/Stray.app/Contents/MacOS/stray"), 1000);
    const QString keep = home.makeFile(QStringLiteral("Documents/report.pdf"), 500);
    H h;
    auto ports = InstallersTabView::enginePorts();
    ports.desktop.preview = [](const std::optional<QUrl>&) {};
    InstallersTabView* view = h.open(ports);
    QVERIFY(view);
    QVERIFY(SweepTest::waitFor([&] { return view->result().has_value() && !view->isLoading(); }));
    QCOMPARE(view->model().rowCount(), 3);
    // The dmg, at 3000 bytes the largest, comes first.
    QCOMPARE(view->result()->items.first().path, dmg);
    // Tick the disk image and the bundle.
    for (int row = 0; row < 3; ++row) {
        const QString path = view->result()->items.at(row).path;
        // The bundle's row path ends at Stray.app, not at the file inside it.
        if (path == dmg || path.endsWith(QStringLiteral("Stray.app")))
            ScreenTest::clickBox(h.list(), row);
    }
    QCOMPARE(view->model().tickedCount(), 2);
    QTest::mouseClick(h.button("moveButton"), Qt::LeftButton);
    QTest::mouseClick(view->confirmPanel()->confirmButton(), Qt::LeftButton);
    QVERIFY(h.reported(1));
    QVERIFY(h.settle());
    QCOMPARE(h.reports.first().successCount, 2);
    // The trash holds exactly the two ticked entries, the bundle moved as a whole.
    QStringList inTrash = QDir(Platform::trashFilesPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    inTrash.sort();
    QCOMPARE(inTrash, (QStringList{QStringLiteral("Stray.app"), QStringLiteral("Tool 2.1.dmg")}));
    QCOMPARE(QFileInfo(Platform::trashFilesPath() + QStringLiteral("/Tool 2.1.dmg")).size(), 3000);
    QVERIFY(!QFileInfo::exists(dmg));
    QVERIFY(!QFileInfo::exists(app));
    QCOMPARE(QFileInfo(zip).size(), 2000);
    QCOMPARE(QFileInfo(keep).size(), 500);
    // The rescan after the move leaves only the zip.
    QCOMPARE(view->model().rowCount(), 1);
    QCOMPARE(view->result()->items.first().path, zip);
}

QTEST_MAIN(TstInstallersScreen)
#include "tst_installers_screen.moc"
