// The Downloads screen with fake engines (offscreen), and one road on a
// fixture home with the real engines.

#include "screens/files/DownloadsTabView.h"
#include "screen_test_support.h"

#include "app/components/InlineMarks.h"
#include "platform/Trash.h"
#include "safety/FileUtils.h"
#include "screens/kit/RowParts.h"
#include "support/FixtureHome.h"
#include "support/MountedHome.h"
#include "support/Settle.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QScopeGuard>
#include <QTest>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace Sweep;
using ScreenTest::Gate;
using H = ScreenTest::Harness<DownloadsTabView, DownloadScanResult>;

namespace {

// n entries, the first `safe` of them rated safe, 1 KiB each.
DownloadScanResult resultOf(int n, int safe = 0)
{
    QList<DownloadItem> items;
    for (int i = 0; i < n; ++i)
        items << DownloadItem(QStringLiteral("/home/u/Downloads/item%1.zip").arg(i), QStringLiteral("item%1.zip").arg(i), 1024,
                              QStringLiteral("2024-03-01"), QStringLiteral("ZIP 文件"), QStringLiteral("~/Downloads/item%1.zip").arg(i),
                              i < safe);
    // totalBytes is n * 1024, so resultOf(3, 2) reports 3 KiB in total, of which 2 KiB are safe.
    return DownloadScanResult{.count = n, .totalBytes = n * 1024, .elapsedSec = 0.2,
                              .permissionDenied = false, .permissionErrors = 0, .items = items};
}

} // namespace

class TstDownloadsScreen : public QObject {
    Q_OBJECT

    // A mount namespace of the test's own, entered before any worker
    // thread starts (a thread keeps the namespace it started in).
    bool m_ownMounts = false;

private slots:
    void initTestCase()
    {
        // The namespace is kept only if the test runs as root, unshare succeeds and / is made
        // recursively private. Private mounts keep the later tmpfs on /mnt from propagating
        // outside the test.
        m_ownMounts = ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0
            && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }
    void beforeFirstResultAndEmptyFolder();
    void resultMessageCountsAndTicks();
    void selectSafe_data();
    void selectSafe();
    void moveBatchesReportAndMessages();
    void moveShowsWaitAndReportsAfterScreenLeft();
    void permissionBannerAndRetry();
    void rowOpenAndCopy();
    void realRoadMovesOnlyTickedEntries();
    void protectedEntriesAreNotCalledEmpty_data();
    void protectedEntriesAreNotCalledEmpty();
};

void TstDownloadsScreen::beforeFirstResultAndEmptyFolder()
{
    H h;
    Gate gate;
    // The scan waits on the gate, so the placeholder text, the zero stats and the disabled buttons
    // are checked before any result exists.
    h.make = [gate](int) {
        gate.wait();
        return resultOf(0);
    };
    DownloadsTabView* view = h.open();
    QVERIFY(view);
    QCOMPARE(view->loadingView()->text(), QStringLiteral("正在扫描下载目录…"));
    QCOMPARE(h.stat(QStringLiteral("条目")), QStringLiteral("0 个"));
    QCOMPARE(h.stat(QStringLiteral("总大小")), QStringLiteral("0 B"));
    QCOMPARE(h.stat(QStringLiteral("可安全处理")), QStringLiteral("0 个 / 0 B"));
    QVERIFY(!h.button("safeButton")->isEnabled());
    QVERIFY(!h.button("moveButton")->isEnabled());
    gate.open();
    QVERIFY(h.settle());
    QVERIFY(!view->bar().has_value());
    QVERIFY(view->listPanel()->showsEmpty());
    QCOMPARE(view->listPanel()->emptyView()->text(), QStringLiteral("下载目录为空，没有可清理的条目"));
    // Clicking the header box over an empty list must tick nothing and leave the box unchecked.
    QTest::mouseClick(view->listPanel()->header()->checkBox(), Qt::LeftButton);
    QCOMPARE(view->model().tickedCount(), 0);
    QVERIFY(!view->listPanel()->header()->checkBox()->isChecked());
}

void TstDownloadsScreen::resultMessageCountsAndTicks()
{
    H h;
    h.make = [](int) { return resultOf(3, 2); };
    DownloadsTabView* view = h.open();
    QVERIFY(view && h.settle());
    // Three 1 KiB items give "3.00 KB". With the first two rated safe, the safe stat and the
    // button both count 2.
    QCOMPARE(*view->bar(), (BarMessage{QStringLiteral("扫描完成：找到 3 个条目，共 3.00 KB"), BarKind::ok}));
    QCOMPARE(h.stat(QStringLiteral("可安全处理")), QStringLiteral("2 个 / 2.00 KB"));
    QCOMPARE(h.button("safeButton")->text(), QStringLiteral("一键处理安全文件（2）"));
    for (int row = 0; row < 3; ++row)
        ScreenTest::clickBox(h.list(), row);
    // Ticking all three rows one by one checks the header box, and one click on it clears every
    // tick.
    QVERIFY(view->listPanel()->header()->checkBox()->isChecked());
    QTest::mouseClick(view->listPanel()->header()->checkBox(), Qt::LeftButton);
    QCOMPARE(view->model().tickedCount(), 0);
    ScreenTest::clickBox(h.list(), 2);
    // A rescan empties the ticks when its result arrives.
    QTest::mouseClick(h.button("rescanButton"), Qt::LeftButton);
    QVERIFY(h.settle());
    QCOMPARE(view->model().tickedCount(), 0);
    // The rescan is the second scan call, and it drops the tick left on row 2.
    QCOMPARE(h.calls->load(), 2);
}

void TstDownloadsScreen::selectSafe_data()
{
    QTest::addColumn<int>("safe");
    QTest::addColumn<QString>("warning");
    // Ten safe items fit one batch with no warning. Eleven need two batches, which the bar
    // announces.
    QTest::newRow("10: no warning") << 10 << QString();
    QTest::newRow("11: two batches") << 11 << QStringLiteral("已自动勾选 11 个安全文件，将分 2 批移入回收站");
}

void TstDownloadsScreen::selectSafe()
{
    QFETCH(int, safe);
    QFETCH(QString, warning);
    H h;
    // Two extra unsafe items come after the safe ones. Row safe + 1 is the last unsafe item,
    // ticked by hand before the safe button is pressed.
    h.make = [safe](int) { return resultOf(safe + 2, safe); };
    DownloadsTabView* view = h.open();
    QVERIFY(view && h.settle());
    const BarMessage scanned = *view->bar();
    // A tick on an unsafe entry is dropped.
    ScreenTest::clickBox(h.list(), safe + 1);
    QTest::mouseClick(h.button("safeButton"), Qt::LeftButton);
    QVERIFY(view->isConfirmVisible());
    QCOMPARE(view->model().tickedCount(), safe);
    QVERIFY(!view->model().isTicked(view->result()->items.last().id));
    if (warning.isEmpty())
        QCOMPARE(*view->bar(), scanned);
    else
        QCOMPARE(*view->bar(), (BarMessage{warning, BarKind::warn}));
    QCOMPARE(view->confirmPanel()->listView()->model()->rowCount(), safe);
    // Cancelling keeps those ticks and the warning.
    QTest::mouseClick(view->confirmPanel()->cancelButton(), Qt::LeftButton);
    QCOMPARE(view->model().tickedCount(), safe);
    if (!warning.isEmpty())
        QCOMPARE(view->bar()->text, warning);
}

void TstDownloadsScreen::moveBatchesReportAndMessages()
{
    H h;
    h.make = [](int call) { return call == 0 ? resultOf(13) : resultOf(0); };
    // The fake move is set to throw on the second call, so of the batches of 10 and 3 only the
    // first succeeds.
    h.move.state->throwOn = {1};
    DownloadsTabView* view = h.open();
    QVERIFY(view && h.settle());
    view->model().toggleAll();
    QTest::mouseClick(h.button("moveButton"), Qt::LeftButton);
    QCOMPARE(view->confirmPanel()->messageLabel()->text(),
             InlineMarks::toHtml(QStringLiteral("以下 **13** 个下载条目（共 **13.00 KB**）将被**移入回收站**（可在回收站中恢复）：\n\n"
                                                "⚠ 数量超过 10 个，将自动分 **2 批**依次移入回收站。"),
                                 Theme::monoFamily()));
    QTest::mouseClick(view->confirmPanel()->confirmButton(), Qt::LeftButton);
    QVERIFY(h.reported(1));
    QCOMPARE(h.move.sizes(), (QList<int>{10, 3}));
    const CleanupReport& report = h.reports.first();
    QCOMPARE(report.action, ReportActionType::moveToTrash);
    QCOMPARE(report.results.size(), 13);
    // Items 10 to 12, from the failed batch, are reported with size 0 and the error text produced
    // by the fake move.
    for (int i = 10; i < 13; ++i) {
        QVERIFY(!report.results.at(i).ok);
        QCOMPARE(report.results.at(i).size, 0);
        QCOMPARE(report.results.at(i).error.value_or(QString()), QStringLiteral("单批移入上限 10 个文件，当前 99 个"));
    }
    QVERIFY(report.itemsRemoved.isEmpty());
    QCOMPARE(report.diskBefore, DiskInfo::empty);
    QCOMPARE(report.diskAfter, DiskInfo::empty);
    QVERIFY(h.settle());
    // The rescan found nothing: the move message stays.
    QCOMPARE(*view->bar(), (BarMessage{QStringLiteral("已移入回收站 10 / 13 个条目，释放 9.77 KB"), BarKind::warn}));
}

void TstDownloadsScreen::moveShowsWaitAndReportsAfterScreenLeft()
{
    H h;
    h.make = [](int) { return resultOf(4); };
    Gate hold;
    auto ports = h.ports();
    auto move = h.move.fn();
    // The move waits on the hold gate, so the in-progress state can be checked and the view
    // destroyed before the move returns.
    ports.move = [hold, move](const QStringList& paths) {
        hold.wait();
        return move(paths);
    };
    DownloadsTabView* view = h.open(ports);
    QVERIFY(view && h.settle());
    ScreenTest::clickBox(h.list(), 0);
    ScreenTest::clickBox(h.list(), 1);
    view->requestMove();
    view->performMoveToTrash();
    // The move is the mode's action: ticks emptied at once, the wait in
    // place of the list (nothing it holds can be ticked again), the buttons off.
    QCOMPARE(view->model().tickedCount(), 0);
    QCOMPARE(view->content(), ScreenFrame::Content::loading);
    QCOMPARE(view->loadingView()->text(), QStringLiteral("正在移入回收站…"));
    QVERIFY(!view->findChild<QPushButton*>(QStringLiteral("moveButton"))->isEnabled());
    QVERIFY(!view->findChild<QPushButton*>(QStringLiteral("safeButton"))->isEnabled());
    // The view is destroyed while the move is held. The report for the two ticked items must still
    // arrive once the gate opens.
    h.view.reset();
    hold.open();
    QVERIFY(h.reported(1));
    QCOMPARE(h.reports.first().successCount, 2);
}

void TstDownloadsScreen::permissionBannerAndRetry()
{
    H h;
    // The first scan is denied, which shows the banner. The retry is the second call, which
    // returns one item and switches to the list.
    h.make = [](int call) { return call == 0 ? DownloadScanResult{.count = 0, .totalBytes = 0,
                                                                  .elapsedSec = 0, .permissionDenied = true,
                                                                  .permissionErrors = 1,
                                                                  .items = {}} : resultOf(1); };
    DownloadsTabView* view = h.open();
    QVERIFY(view && h.settle());
    QCOMPARE(view->content(), ScreenFrame::Content::banner);
    QCOMPARE(view->findChild<TCCBanner*>()->statusText(), QStringLiteral("无法读取下载目录，请检查磁盘访问权限。"));
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("retryButton")), Qt::LeftButton);
    QVERIFY(h.settle());
    QCOMPARE(view->content(), ScreenFrame::Content::list);
}

void TstDownloadsScreen::rowOpenAndCopy()
{
    H h;
    h.make = [](int) { return resultOf(2); };
    DownloadsTabView* view = h.open();
    QVERIFY(view && h.settle());
    ScreenTest::clickAction(h.list(), 1, RowParts::reveal);
    ScreenTest::clickAction(h.list(), 1, RowParts::copy);
    ScreenTest::doubleClickRow(h.list(), 0);
    // Reveal on row 1 and a double-click on row 0 each reveal their row's path, in that order.
    // Neither these actions nor the copy tick anything.
    QCOMPARE(h.revealed, (QList<QString>{QStringLiteral("/home/u/Downloads/item1.zip"), QStringLiteral("/home/u/Downloads/item0.zip")}));
    // The full path, not its display form.
    QCOMPARE(h.copied, QList<QString>{QStringLiteral("/home/u/Downloads/item1.zip")});
    QCOMPARE(view->model().tickedCount(), 0);
}

void TstDownloadsScreen::realRoadMovesOnlyTickedEntries()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    const QString folder = home.makeFile(QStringLiteral("Downloads/照片 备份/a.jpg"), 4000);
    const QString file = home.makeFile(QStringLiteral("Downloads/manual.pdf"), 3000);
    const QString keep = home.makeFile(QStringLiteral("Downloads/keep.txt"), 100);
    // A file with the same name outside Downloads must survive the move untouched.
    const QString outside = home.makeFile(QStringLiteral("Documents/manual.pdf"), 3000);
    H h;
    auto ports = DownloadsTabView::enginePorts();
    DownloadsTabView* view = h.open(ports);
    QVERIFY(view);
    QVERIFY(SweepTest::waitFor([&] { return view->result().has_value() && !view->isLoading(); }));
    QCOMPARE(view->model().rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        // The real scan's order is not fixed, so rows are matched by path and every row except
        // keep.txt is ticked.
        if (view->result()->items.at(row).path != home.filePath(QStringLiteral("Downloads/keep.txt")))
            ScreenTest::clickBox(h.list(), row);
    }
    view->requestMove();
    QTest::mouseClick(view->confirmPanel()->confirmButton(), Qt::LeftButton);
    QVERIFY(h.reported(1));
    QVERIFY(h.settle());
    QCOMPARE(h.reports.first().successCount, 2);
    QStringList inTrash = QDir(Platform::trashFilesPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    inTrash.sort();
    // The folder is moved whole, with its name and its 4000-byte file. keep.txt and the Documents
    // copy keep their sizes, and the rescan lists only keep.txt.
    QCOMPARE(inTrash, (QStringList{QStringLiteral("manual.pdf"), QStringLiteral("照片 备份")}));
    QCOMPARE(QFileInfo(Platform::trashFilesPath() + QStringLiteral("/照片 备份/a.jpg")).size(), 4000);
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(!QFileInfo::exists(file));
    QCOMPARE(QFileInfo(keep).size(), 100);
    QCOMPARE(QFileInfo(outside).size(), 3000);
    QCOMPARE(view->model().rowCount(), 1);
    QCOMPARE(view->bar()->text, QStringLiteral("扫描完成：找到 1 个条目，共 100.0 B"));
}

void TstDownloadsScreen::protectedEntriesAreNotCalledEmpty_data()
{
    QTest::addColumn<QString>("where");   // how the entries come to be protected
    QTest::addColumn<int>("listed");
    QTest::addColumn<QString>("said");    // the empty text, or the end of the scan's bar
    QTest::newRow("home under /mnt") << QStringLiteral("mnt") << 0 << QStringLiteral("下载目录位于受保护位置，其中的条目不可清理");
    QTest::newRow("Downloads a link into ~/.ssh") << QStringLiteral("ssh") << 0
                                                 << QStringLiteral("下载目录位于受保护位置，其中的条目不可清理");
    QTest::newRow("its one folder the real place of ~/.aws")
        << QStringLiteral("aws") << 0 << QStringLiteral("下载目录中的 1 个条目受保护，不可清理");
    QTest::newRow("a folder the real place of ~/.aws, beside a file")
        << QStringLiteral("aws+file") << 1 << QStringLiteral("；另有 1 个受保护的条目未列出");
}

// Entries the scan leaves out because they are protected are there: the
// screen says so, never that the folder is empty (the real engine, on a
// home under a protected system prefix and on protected folders of home).
void TstDownloadsScreen::protectedEntriesAreNotCalledEmpty()
{
    QFETCH(QString, where);
    QFETCH(int, listed);
    QFETCH(QString, said);
    FixtureHome home;
    QVERIFY(home.isValid());
    bool mounted = false;
    // The guard detaches the tmpfs on every exit path, including a failed QVERIFY, but only once
    // the mount has succeeded.
    const auto unmount = qScopeGuard([&] {
        if (mounted)
            ::umount2("/mnt", MNT_DETACH);
    });
    if (where == QLatin1String("mnt")) {
        // A home under /mnt, in the test's own mount namespace: the tmpfs
        // is seen by nothing else and goes with the test.
        if (!m_ownMounts)
            QSKIP("no mount namespace of the test's own here (needs root)");
        if (::mount("tmpfs", "/mnt", "tmpfs", 0, "size=8m") != 0)
            QSKIP("tmpfs cannot be mounted here");
        mounted = true;
        const QString root = QStringLiteral("/mnt/u");
        QVERIFY(QDir().mkpath(root + QStringLiteral("/Downloads")));
        // The home is pointed at /mnt/u with twenty files in Downloads; the scan is then expected
        // to list none of them.
        MountedHome::pointHomeAt(root);
        for (int i = 0; i < 20; ++i) {
            QFile f(root + QStringLiteral("/Downloads/file%1.zip").arg(i));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(100, 'x'));
        }
    } else if (where == QLatin1String("ssh")) {
        for (int i = 0; i < 3; ++i)
            home.makeFile(QStringLiteral(".ssh/dl/file%1.zip").arg(i), 100);
        // Downloads becomes a link into ~/.ssh that holds three files.
        home.makeSymlink(home.filePath(QStringLiteral(".ssh/dl")), QStringLiteral("Downloads"));
    } else {
        home.makeFile(QStringLiteral("Downloads/keys/credentials"), 100);
        // ~/.aws becomes a link whose real place is Downloads/keys, so that folder is the
        // protected entry.
        home.makeSymlink(home.filePath(QStringLiteral("Downloads/keys")), QStringLiteral(".aws"));
        if (where.endsWith(QLatin1String("+file")))
            home.makeFile(QStringLiteral("Downloads/manual.pdf"), 3000);
    }

    H h;
    DownloadsTabView* view = h.open(DownloadsTabView::enginePorts());
    QVERIFY(view);
    QVERIFY(SweepTest::waitFor([&] { return view->result().has_value() && !view->isLoading(); }));
    QCOMPARE(view->model().rowCount(), listed);
    QCOMPARE(view->content(), ScreenFrame::Content::list);
    // With no rows the empty text must name the protection. With rows, the bar's text must end
    // with the note about the unlisted entry.
    if (listed == 0) {
        QVERIFY(view->listPanel()->showsEmpty());
        QCOMPARE(view->listPanel()->emptyView()->text(), said);
    } else {
        QVERIFY(view->bar().has_value());
        QVERIFY2(view->bar()->text.endsWith(said), qPrintable(view->bar()->text));
    }
}

QTEST_MAIN(TstDownloadsScreen)
#include "tst_downloads_screen.moc"
