// What the file screens move or delete is what the user ticked and the
// confirmation listed, once: no second move of a selection already on its
// way, and outside text in the confirmation list never read as markup.

#include "screens/files/DownloadsTabView.h"
#include "screens/files/DuplicateFilesTabView.h"
#include "screens/files/InstallersTabView.h"
#include "screens/files/LargeFoldersTabView.h"
#include "screens/files/LargeFilesTabView.h"
#include "screens/files/TrashTabView.h"
#include "file_screen_harness.h"

#include "app/components/ConfirmPanel.h"
#include "app/components/PreviewPanel.h"
#include "app/components/WrapAnywhereLabel.h"
#include "platform/Trash.h"
#include "support/FixtureHome.h"
#include "support/Settle.h"
#include "support/TrashByPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QPointer>
#include <atomic>
#include <QListView>
#include <QTextDocument>
#include <QToolTip>

using namespace Sweep;
using ScreenTest::FakeMove;
using ScreenTest::Gate;

namespace {

// Bytes in one MiB, used for the fixture sizes.
const qint64 kMiB = 1024 * 1024;

// Three large files of 200 MiB each, 600 MiB in all, in one result.
LargeScanResult largeFiles()
{
    QList<LargeFile> items;
    for (int i = 0; i < 3; ++i)
        items << LargeFile(QStringLiteral("/home/u/Movies/clip%1.mov").arg(i), QStringLiteral("clip%1.mov").arg(i), 200 * kMiB,
                           QStringLiteral("2024-05-01"), QStringLiteral("~/Movies/clip%1.mov").arg(i), false);
    return LargeScanResult{.minMB = 100, .count = 3, .totalBytes = 600 * kMiB, .elapsedSec = 1.0, .items = items};
}

InstallerScanResult installers()
{
    QList<InstallerFile> items;
    for (int i = 0; i < 3; ++i)
        items << InstallerFile(QStringLiteral("/home/u/Downloads/setup%1.dmg").arg(i), QStringLiteral("setup%1.dmg").arg(i),
                               50 * kMiB, QStringLiteral("2024-05-01"), QStringLiteral("~/Downloads/setup%1.dmg").arg(i), true);
    return InstallerScanResult{.count = 3, .totalBytes = 150 * kMiB, .elapsedSec = 1.0, .items = items};
}

// Three copies sharing one name and digest, so they form a single group.
DuplicateScanResult duplicates()
{
    QList<DuplicateItem> items;
    for (int i = 0; i < 3; ++i)
        items << DuplicateItem(QStringLiteral("/home/u/copy%1/a.bin").arg(i), QStringLiteral("a.bin"), kMiB,
                               QStringLiteral("2024-05-01"), QStringLiteral("~/copy%1/a.bin").arg(i), QStringLiteral("abcd1234"));
    return DuplicateScanResult{.groupCount = 1, .count = 3, .totalBytes = 3 * kMiB, .elapsedSec = 1.0, .items = items};
}

DownloadScanResult downloads()
{
    QList<DownloadItem> items;
    for (int i = 0; i < 3; ++i)
        items << DownloadItem(QStringLiteral("/home/u/Downloads/f%1.zip").arg(i), QStringLiteral("f%1.zip").arg(i), kMiB,
                              QStringLiteral("2024-05-01"), QStringLiteral("ZIP 文件"), QStringLiteral("~/Downloads/f%1.zip").arg(i), false);
    return DownloadScanResult{.count = 3, .totalBytes = 3 * kMiB, .elapsedSec = 1.0, .items = items};
}

// Three Trash entries, each with a path inside a Trash files folder.
TrashScanResult trash()
{
    QList<TrashItem> items;
    for (int i = 0; i < 3; ++i)
        items << TrashItem(QStringLiteral("entry%1.txt").arg(i), QStringLiteral("TXT 文件"), kMiB, QStringLiteral("2024-01-01"),
                           QStringLiteral("/home/u/.local/share/Trash/files/entry%1.txt").arg(i), false);
    return TrashScanResult{.count = 3, .totalBytes = 3 * kMiB, .items = items};
}

// A scan port answering `result` whatever the screen passes besides the stop.
template <typename Result, typename... Args>
std::function<Result(Args..., const Platform::ScanStop&)> answering(Result result)
{
    // Args are the extra parameters the screen's scan passes before the stop. They and the stop
    // are ignored, and the captured result is returned on every call. answering<LargeScanResult,
    // int> fits a scan that takes one int.
    return [result](Args..., const Platform::ScanStop&) { return result; };
}

// A move held until the gate opens, recording its batches.
std::function<BatchMoveResult(const QStringList&)> held(const FakeMove& fake, const Gate& gate)
{
    // Each batch blocks on the gate before reaching the fake, so the fake records nothing until
    // the gate opens.
    return [move = fake.fn(), gate](const QStringList& paths) {
        gate.wait();
        return move(paths);
    };
}

int pathsMoved(const FakeMove& fake)
{
    // The mutex guards batches, which the move appends from worker threads.
    QMutexLocker lock(&fake.state->mutex);
    int n = 0;
    for (const QStringList& batch : fake.state->batches)
        n += static_cast<int>(batch.size());
    return n;
}

// Ticks everything, confirms, and while that move is still under way tries
// the screen's act button and the confirmation again.
template <typename View>
void pressAgainWhileMoving(ScreenTest::FileHarness<View>& h, const char* actButton, const FakeMove& fake, const Gate& gate)
{
    // h must already have opened a screen. Otherwise the pointer is null and the test stops here.
    View* view = h.view.get();
    QVERIFY(view);
    QVERIFY(h.settle());
    // Ticks all three fixture rows.
    view->model().toggleAll();
    QCOMPARE(view->model().tickedCount(), 3);
    // The first press opens the panel, and confirming starts the held move.
    QTest::mouseClick(h.button(actButton), Qt::LeftButton);
    QVERIFY(view->isConfirmVisible());
    QTest::mouseClick(view->confirmPanel()->confirmButton(), Qt::LeftButton);
    // The panel closes on confirm while the move is still held.
    QVERIFY(!view->isConfirmVisible());

    // The first move is held: the same selection must not go a second time.
    QTest::mouseClick(h.button(actButton), Qt::LeftButton);
    if (view->isConfirmVisible())
        QTest::mouseClick(view->confirmPanel()->confirmButton(), Qt::LeftButton);
    // Lets the held move go on.
    gate.open(10);
    QVERIFY(h.waitReports(1));
    QVERIFY(h.settle());
    // Waits 300 ms to show that no second report arrives late; a second move would add one.
    QVERIFY(!QTest::qWaitFor([&h] { return h.reports.size() > 1; }, 300));
    // Three paths, each sent once, so nothing went twice.
    QCOMPARE(pathsMoved(fake), 3);
    QCOMPARE(h.reports.size(), 1);
    QCOMPARE(h.reports.first().successCount, 3);
    QCOMPARE(h.reports.first().failedCount, 0);
}

// A scan port answering `result`, its second and later calls held by `gate`.
template <typename Result, typename... Args>
std::function<Result(Args..., const Platform::ScanStop&)> secondHeld(Result result, const Gate& gate)
{
    // Shared, so every copy of the returned function counts the same calls.
    auto calls = std::make_shared<std::atomic<int>>(0);
    return [result, gate, calls](Args..., const Platform::ScanStop&) {
        // Post-increment: the first call sees 0 and answers at once, for the opening scan; later
        // calls see 1 or more and wait.
        if ((*calls)++ > 0)
            gate.wait();
        return result;
    };
}

// Ticks everything, starts a rescan, opens the confirmation while it runs,
// then lets the rescan land: the panel listed ticks that are gone now.
template <typename View>
void rescanLandsUnderPanel(ScreenTest::FileHarness<View>& h, const FakeMove& fake, const Gate& gate)
{
    View* view = h.view.get();
    QVERIFY(view);
    QVERIFY(h.settle());
    // Ticks everything before the rescan.
    view->model().toggleAll();
    // This rescan is held by the gate.
    QTest::mouseClick(h.button("rescanButton"), Qt::LeftButton);
    QVERIFY(view->isLoading());
    // Opens the panel on the old ticks while the scan runs.
    QTest::mouseClick(h.button("moveButton"), Qt::LeftButton);
    QVERIFY(view->isConfirmVisible());
    // A QPointer goes null if the panel and its button are destroyed when the scan lands, so the
    // later check never touches a deleted widget.
    QPointer<QPushButton> confirm = view->confirmPanel()->confirmButton();
    gate.open();
    QVERIFY(h.settle());
    // The new result clears every tick.
    QCOMPARE(view->model().tickedCount(), 0);
    // No panel is left listing files that its confirm button would not move.
    QVERIFY(!view->isConfirmVisible() || !view->confirmPanel()->listView());
    // If the button survived and is visible, it is pressed: it must move nothing.
    if (confirm && confirm->isVisible())
        QTest::mouseClick(confirm, Qt::LeftButton);
    // No path reached the move, and no report was made.
    QCOMPARE(pathsMoved(fake), 0);
    QVERIFY(h.reports.isEmpty());
}

// What a tool tip shows for `tip`: Qt reads a tip that looks like markup
// as rich text.
QString shownAs(const QString& tip)
{
    // Qt picks rich text by this heuristic, so a tip that looks plain is shown as it stands.
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument doc;
    // Rendering the HTML and taking its plain text gives what the user reads; "<b>bold</b>" reads
    // as "bold", so a tip that was not escaped would differ from the name.
    doc.setHtml(tip);
    return doc.toPlainText();
}

} // namespace

class TstFileScreensGuards : public QObject {
    Q_OBJECT

private slots:
    void noSecondMoveWhileOneRuns_data();
    void noSecondMoveWhileOneRuns();
    void noSecondTrashDeletionWhileOneRuns();
    void trashEntryReplacedSinceListingStays();
    void folderInsideAnotherCountsOnce();
    void panelGoesWhenRescanLands_data();
    void panelGoesWhenRescanLands();
    void confirmationListTipsArePlainText_data();
    void confirmationListTipsArePlainText();
    void previewTitleTipIsPlainText();
    void fileReplacedSinceScanStays();
    void movesGetWhatTheScanListed();
    void realMovesHoldToWhatTheScanListed_data();
    void realMovesHoldToWhatTheScanListed();
};

void TstFileScreensGuards::noSecondMoveWhileOneRuns_data()
{
    QTest::addColumn<QString>("screen");
    QTest::newRow("large files") << QStringLiteral("large");
    QTest::newRow("installers") << QStringLiteral("installers");
    QTest::newRow("duplicates") << QStringLiteral("duplicates");
}

void TstFileScreensGuards::noSecondMoveWhileOneRuns()
{
    QFETCH(QString, screen);
    FakeMove fake;
    Gate gate;
    // Each screen has its own view and port types, so each branch builds its own harness. Only the
    // scan fixture differs.
    if (screen == QLatin1String("large")) {
        ScreenTest::FileHarness<LargeFilesTabView> h;
        auto ports = h.quiet(LargeFilesTabView::enginePorts());
        // The large files scan takes one extra int before the stop; the other scans take none.
        ports.scan = answering<LargeScanResult, int>(largeFiles());
        ports.move = held(fake, gate);
        h.open(ports);
        pressAgainWhileMoving(h, "moveButton", fake, gate);
    } else if (screen == QLatin1String("installers")) {
        ScreenTest::FileHarness<InstallersTabView> h;
        auto ports = h.quiet(InstallersTabView::enginePorts());
        ports.scan = answering<InstallerScanResult>(installers());
        ports.move = held(fake, gate);
        h.open(ports);
        pressAgainWhileMoving(h, "moveButton", fake, gate);
    } else {
        ScreenTest::FileHarness<DuplicateFilesTabView> h;
        auto ports = h.quiet(DuplicateFilesTabView::enginePorts());
        ports.scan = answering<DuplicateScanResult>(duplicates());
        ports.move = held(fake, gate);
        h.open(ports);
        pressAgainWhileMoving(h, "moveButton", fake, gate);
    }
}

void TstFileScreensGuards::noSecondTrashDeletionWhileOneRuns()
{
    FakeMove fake;
    Gate gate;
    ScreenTest::FileHarness<TrashTabView> h;
    auto ports = h.quiet(TrashTabView::enginePorts());
    // The Trash scan takes no arguments and no stop.
    ports.scan = [] { return trash(); };
    // Deletion goes through the held fake, and its batch result is converted to the Trash port's
    // result type.
    ports.deleteBatch = [move = held(fake, gate)](const QStringList& paths) { return BatchResult(move(paths)); };
    // An empty-trash stub answering an empty result. This test presses only the per-item delete.
    ports.emptyTrash = [](const AsListed&) { return TrashService::EmptyResult{}; };
    h.open(ports);
    // On this screen the act button is deleteButton.
    pressAgainWhileMoving(h, "deleteButton", fake, gate);
}

void TstFileScreensGuards::panelGoesWhenRescanLands_data()
{
    QTest::addColumn<QString>("screen");
    QTest::newRow("large files") << QStringLiteral("large");
    QTest::newRow("installers") << QStringLiteral("installers");
    QTest::newRow("downloads") << QStringLiteral("downloads");
    QTest::newRow("duplicates") << QStringLiteral("duplicates");
}

void TstFileScreensGuards::panelGoesWhenRescanLands()
{
    QFETCH(QString, screen);
    FakeMove fake;
    Gate gate;
    if (screen == QLatin1String("large")) {
        ScreenTest::FileHarness<LargeFilesTabView> h;
        auto ports = h.quiet(LargeFilesTabView::enginePorts());
        // The first scan answers at once to fill the rows; the rescan waits on the gate.
        ports.scan = secondHeld<LargeScanResult, int>(largeFiles(), gate);
        ports.move = fake.fn();
        h.open(ports);
        rescanLandsUnderPanel(h, fake, gate);
    } else if (screen == QLatin1String("installers")) {
        ScreenTest::FileHarness<InstallersTabView> h;
        auto ports = h.quiet(InstallersTabView::enginePorts());
        ports.scan = secondHeld<InstallerScanResult>(installers(), gate);
        ports.move = fake.fn();
        h.open(ports);
        rescanLandsUnderPanel(h, fake, gate);
    } else if (screen == QLatin1String("downloads")) {
        ScreenTest::FileHarness<DownloadsTabView> h;
        auto ports = h.quiet(DownloadsTabView::enginePorts());
        ports.scan = secondHeld<DownloadScanResult>(downloads(), gate);
        ports.move = fake.fn();
        h.open(ports);
        rescanLandsUnderPanel(h, fake, gate);
    } else {
        ScreenTest::FileHarness<DuplicateFilesTabView> h;
        auto ports = h.quiet(DuplicateFilesTabView::enginePorts());
        ports.scan = secondHeld<DuplicateScanResult>(duplicates(), gate);
        ports.move = fake.fn();
        h.open(ports);
        rescanLandsUnderPanel(h, fake, gate);
    }
}

void TstFileScreensGuards::folderInsideAnotherCountsOnce()
{
    // Sizes from two measures can list a folder above the one holding it
    // (its large files added up, against the holder measured as a whole).
    const qint64 gib = 1024 * kMiB;
    // Builds a folder under /home/u, using the last part of its path as its name.
    const auto folder = [](const QString& rel, qint64 size) {
        return LargeFolder{.path = QStringLiteral("/home/u/") + rel, .display = QStringLiteral("~/") + rel,
                           .name = rel.section(QLatin1Char('/'), -1), .size = size, .category = QStringLiteral("cache"),
                           .purpose = QStringLiteral("缓存"), .advice = QStringLiteral("safe"), .appHint = std::nullopt, .safe = true};
    };
    // ~/.cache/vm (8 GiB) lies inside ~/.cache (6 GiB) yet is larger. ~/.cache-old (1 GiB) sits
    // beside ~/.cache.
    const QList<LargeFolder> items = {folder(QStringLiteral(".cache/vm"), 8 * gib), folder(QStringLiteral(".cache"), 6 * gib),
                                      folder(QStringLiteral(".cache-old"), gib)};
    FakeMove fake;
    ScreenTest::FileHarness<LargeFoldersTabView> h;
    auto ports = h.quiet(LargeFoldersTabView::enginePorts());
    ports.scan = answering<LargeFolderScanResult, int>(
        LargeFolderScanResult{.minMB = 200, .count = 3, .totalBytes = 15 * gib, .elapsedSec = 1.0, .scannedCount = 10, .items = items});
    ports.move = fake.fn();
    // One path per batch, so each folder goes on its own.
    ports.maxBatch = 1;
    LargeFoldersTabView* view = h.open(ports);
    QVERIFY(view && h.settle());
    h.tickAllAndConfirm();
    QVERIFY(h.waitReports(1));
    // All three count as successes.
    QCOMPARE(h.reports.first().successCount, 3);
    // ~/.cache held ~/.cache/vm: what went is ~/.cache as measured, plus
    // the folder beside it (whose name only starts alike), not the inner
    // folder counted a second time.
    QCOMPARE(h.reports.first().freedBytes, 7 * gib);
}

void TstFileScreensGuards::trashEntryReplacedSinceListingStays()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    // Two real Trash entries of 2048 bytes each, put there by the move-to-Trash test helper.
    for (const QString& rel : {QStringLiteral("Documents/a.txt"), QStringLiteral("Documents/report.txt")})
        QVERIFY(TrashByPath::moveToTrash(home.makeFile(rel, 2048)).ok);
    const QString trash = Platform::trashFilesPath();
    // The Trash path of the second entry, which gets swapped.
    const QString replaced = trash + QStringLiteral("/report.txt");

    ScreenTest::FileHarness<TrashTabView> h;
    // The screen runs on the real Trash ports, and its scan lists both entries.
    TrashTabView* view = h.open(h.quiet(TrashTabView::enginePorts()));
    QVERIFY(view && h.settle());
    QCOMPARE(view->model().rowCount(), 2);
    view->model().toggleAll();
    QTest::mouseClick(h.button("deleteButton"), Qt::LeftButton);
    QVERIFY(view->isConfirmVisible());

    // While the panel is open the listed report.txt goes and another file
    // of that name takes its place in the Trash.
    QVERIFY(QFile::remove(replaced));
    {
        QFile other(replaced);
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write(QByteArray(4096, 'n'));
    }
    // The deletion runs on the listing, with the newcomer now at the listed path.
    QTest::mouseClick(view->confirmPanel()->confirmButton(), Qt::LeftButton);
    QVERIFY(h.waitReports(1));
    QVERIFY(h.settle());

    // The newcomer was never listed nor ticked: it stays, and the report says so.
    QVERIFY(QFileInfo::exists(replaced));
    // The newcomer is untouched and still 4096 bytes.
    QCOMPARE(QFileInfo(replaced).size(), 4096);
    // a.txt is unchanged since the listing, so it is deleted.
    QVERIFY(!QFileInfo::exists(trash + QStringLiteral("/a.txt")));
    const CleanupReport& report = h.reports.first();
    QCOMPARE(report.successCount, 1);
    QCOMPARE(report.failedCount, 1);
    // Only a.txt's 2048 bytes count as freed.
    QCOMPARE(report.freedBytes, 2048);
    QCOMPARE(report.itemsRemoved.size(), 1);
    QCOMPARE(report.itemsRemoved.first().name, QStringLiteral("a.txt"));
    // Results follow the listing order: a.txt, then report.txt.
    QCOMPARE(report.results.at(1).path, replaced);
    QVERIFY(!report.results.at(1).ok);
    // The error text names the path it left alone.
    QVERIFY(report.results.at(1).error.value_or(QString()).contains(replaced));
    // Any failed line makes the bar an error.
    QCOMPARE(view->bar()->kind, BarKind::err);
}

void TstFileScreensGuards::confirmationListTipsArePlainText_data()
{
    QTest::addColumn<QString>("name");
    // Tags that, read as rich text, would vanish and restyle the text.
    QTest::newRow("tags") << QStringLiteral("~/Downloads/<b>bold</b> <i>x</i>.dmg");
    // Entities that, read as HTML, would decode into other characters.
    QTest::newRow("entity") << QStringLiteral("~/Downloads/<u>a</u> &amp; &lt;b&gt;.zip");
    // An image tag that, as rich text, would become an image and drop its text.
    QTest::newRow("image") << QStringLiteral("~/<img src=\"/etc/x.png\">tail.bin");
    // A plain ampersand with no tags: mightBeRichText is false, so the tip must be the name as it
    // stands.
    QTest::newRow("plain") << QStringLiteral("~/Downloads/a & b.zip");
}

void TstFileScreensGuards::confirmationListTipsArePlainText()
{
    QFETCH(QString, name);
    QWidget window;
    // Sized so the single row gets a visible rect.
    window.resize(700, 500);
    // A panel built directly with one item whose text is the name; both callbacks do nothing.
    auto* panel = new ConfirmPanel(QStringLiteral("⚠ 最终确认"), QStringLiteral("**1** 个"), {ConfirmItem{.size = kMiB, .text = name}},
                                   QStringLiteral("✔ 确认"), false, [] {}, [] {}, &window);
    window.show();
    // visualRect and tool tips need an exposed window.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QListView* list = panel->listView();
    QVERIFY(list);
    const QRect row = list->visualRect(list->model()->index(0, 0));
    QVERIFY(row.isValid());
    // A tool tip event at the row's centre, as Qt sends on hover, with the global position mapped
    // from the viewport.
    QHelpEvent help(QEvent::ToolTip, row.center(), list->viewport()->mapToGlobal(row.center()));
    QApplication::sendEvent(list->viewport(), &help);
    // The tip is shown in answer to the event; the test waits for its text.
    QVERIFY(SweepTest::waitFor([] { return !QToolTip::text().isEmpty(); }));
    // Read as the user sees it, the tip must equal the name unchanged.
    QCOMPARE(shownAs(QToolTip::text()), name);
    // Hides the tip, so the next data row starts with none.
    QToolTip::hideText();
}

void TstFileScreensGuards::previewTitleTipIsPlainText()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    // A file name full of markup characters, created for real so the panel can open it.
    const QString path = home.makeFile(QStringLiteral("Movies/<b>clip</b> & <i>x</i>.txt"), 16);
    PreviewPanel panel;
    panel.showFile(QUrl::fromLocalFile(path));
    WrapAnywhereLabel* title = panel.titleLabel();
    QVERIFY(title);
    // The title shows only the file name.
    QCOMPARE(title->text(), QFileInfo(path).fileName());
    QVERIFY(!title->toolTip().isEmpty());
    // The tip carries the full path, read as plain text.
    QCOMPARE(shownAs(title->toolTip()), path);
}

// QTEST_MAIN defines main. The slots defined after it are declared in the class above, so main
// reaches them too.
QTEST_MAIN(TstFileScreensGuards)
// A ticked file replaced since the scan by one of another size is not what
// the user ticked: the move never gets it, and its line says why.
void TstFileScreensGuards::fileReplacedSinceScanStays()
{
    FixtureHome home;
    // 100 bytes on disk, listed below as 100.
    const QString kept = home.makeFile(QStringLiteral("Movies/same.mov"), 100);
    // 300 bytes on disk but listed below as 100.
    const QString replaced = home.makeFile(QStringLiteral("Movies/replaced.mov"), 300);
    QList<LargeFile> items;
    for (const QString& path : {kept, replaced})
        items << LargeFile(path, QFileInfo(path).fileName(), 100, QStringLiteral("2024-05-01"), path, false);
    FakeMove fake;
    ScreenTest::FileHarness<LargeFilesTabView> h;
    auto ports = h.quiet(LargeFilesTabView::enginePorts());
    ports.scan = answering<LargeScanResult, int>(
        LargeScanResult{.minMB = 100, .count = 2, .totalBytes = 200, .elapsedSec = 1.0, .items = items});
    ports.move = fake.fn();
    QVERIFY(h.open(ports));
    QVERIFY(h.settle());
    h.tickAllAndConfirm();
    QVERIFY(h.waitReports(1));
    // Only kept reached the move, alone in its batch.
    QCOMPARE(pathsMoved(fake), 1);
    QCOMPARE(fake.state->batches.first(), QStringList{kept});
    const CleanupReport& report = h.reports.first();
    QCOMPARE(report.successCount, 1);
    QCOMPARE(report.failedCount, 1);
    // The replaced file's line gives the reason and its path.
    for (const ReportItem& line : report.results)
        if (line.path == replaced)
            QCOMPARE(line.error, std::optional<QString>(QStringLiteral("文件在扫描后已变化，未移动：") + replaced));
    QVERIFY(h.settle());
}

namespace {

// `result` with a root and an identity for each item, as a real scan gives.
template <typename Result>
Result withIdentities(Result result)
{
    // One root, with device and inode numbers chosen by the test.
    result.roots = {FolderIdentity{.path = QStringLiteral("/home/u"), .device = 7, .inode = 2, .realPath = QStringLiteral("/home/u")}};
    quint64 inode = 100;
    // Each item gets a distinct inode from 100 upward and its own size, so each identity can be
    // told apart in the comparisons.
    for (auto& item : result.items)
        item.identity = EntryIdentity{.device = 7, .inode = inode++, .size = item.size, .mtimeMs = 5, .folder = false, .ctimeNs = 0, .birthNs = std::nullopt, .handleType = 0, .handle = {}};
    return result;
}

// Scans answering `result`, ticks all, confirms the move, and checks that
// the move port got the scan's roots and every ticked item's identity.
template <typename View, typename Result, typename... Args>
void checkMoveGetsWhatWasListed(const Result& result)
{
    ScreenTest::FileHarness<View> h;
    auto ports = h.quiet(View::enginePorts());
    ports.scan = answering<Result, Args...>(result);
    auto seen = std::make_shared<QList<AsListed>>();
    // This move port takes the paths together with the AsListed record. Every path is reported as
    // a success of size 1.
    ports.move = [seen](const QStringList& paths, const AsListed& listed) {
        seen->append(listed);
        BatchMoveResult r;
        for (const QString& path : paths)
            r.results.append(ReportItem(path, 1, true, std::nullopt));
        return r;
    };
    QVERIFY(h.open(ports));
    QVERIFY(h.settle());
    h.tickAllAndConfirm();
    QVERIFY(h.waitReports(1));
    QCOMPARE(h.reports.first().successCount, result.items.size());
    // One call: the two or three ticked items fit in a single batch.
    QCOMPARE(seen->size(), 1);
    // The roots reached the move unchanged.
    QCOMPARE(seen->first().roots, result.roots);
    QCOMPARE(seen->first().entries.size(), result.items.size());
    for (const auto& item : result.items)
        QCOMPARE(seen->first().entries.value(item.path), item.identity);
    QVERIFY(h.settle());
}

} // namespace

// Every file screen hands its move what the scan listed: the scan's roots
// and the identity of each ticked entry.
void TstFileScreensGuards::movesGetWhatTheScanListed()
{
    // The large files and large folders scans take an extra int; the others take none.
    checkMoveGetsWhatWasListed<LargeFilesTabView, LargeScanResult, int>(withIdentities(largeFiles()));
    checkMoveGetsWhatWasListed<InstallersTabView, InstallerScanResult>(withIdentities(installers()));
    checkMoveGetsWhatWasListed<DuplicateFilesTabView, DuplicateScanResult>(withIdentities(duplicates()));
    checkMoveGetsWhatWasListed<DownloadsTabView, DownloadScanResult>(withIdentities(downloads()));
    // Two folders of 1 MiB each, 2 MiB in all.
    LargeFolderScanResult folders = withIdentities(LargeFolderScanResult{
        .minMB = 100, .count = 2, .totalBytes = 2 * kMiB, .items = {
            LargeFolder{.path = QStringLiteral("/home/u/a"), .display = QStringLiteral("~/a"), .name = QStringLiteral("a"), .size = kMiB, .category = {}, .purpose = {}, .advice = {}, .appHint = {}},
            LargeFolder{.path = QStringLiteral("/home/u/b"), .display = QStringLiteral("~/b"), .name = QStringLiteral("b"), .size = kMiB, .category = {}, .purpose = {}, .advice = {}, .appHint = {}}}});
    checkMoveGetsWhatWasListed<LargeFoldersTabView, LargeFolderScanResult, int>(folders);
}

void TstFileScreensGuards::realMovesHoldToWhatTheScanListed_data()
{
    QTest::addColumn<bool>("downloads");     // the Downloads screen, else the large files screen
    QTest::addColumn<bool>("swapFolder");    // the engine's folder swapped, else the file replaced
    QTest::newRow("large files: file replaced, same size") << false << false;
    QTest::newRow("Downloads: file replaced, same size") << true << false;
    QTest::newRow("Downloads: folder swapped for a link") << true << true;
}

// The real engines behind the screens: what the scan listed is what the
// move is held to. A file of the same size under the ticked name, or the
// ticked name reached through a swapped folder, is not moved.
void TstFileScreensGuards::realMovesHoldToWhatTheScanListed()
{
    QFETCH(bool, downloads);
    QFETCH(bool, swapFolder);
    FixtureHome home;
    // 120 << 20 bytes is 120 MiB.
    constexpr qint64 size = qint64(120) << 20;
    // The listed folder: Downloads for that screen, Movies for the large files screen.
    const QString folder = home.filePath(downloads ? QStringLiteral("Downloads") : QStringLiteral("Movies"));
    // The file goes under the chosen folder's name inside the home.
    const QString path = home.makeSparseFile(QFileInfo(folder).fileName() + QStringLiteral("/film.mkv"), size);

    // Both harnesses exist, so one code path serves every data row; only the chosen one is opened.
    ScreenTest::FileHarness<DownloadsTabView> d;
    ScreenTest::FileHarness<LargeFilesTabView> l;
    // Points at the reports of whichever harness is in use.
    QList<CleanupReport>* reports = downloads ? &d.reports : &l.reports;
    if (downloads) {
        QVERIFY(d.open(d.quiet(DownloadsTabView::enginePorts())));
        QVERIFY(d.settle());
        QCOMPARE(d.view->result()->items.size(), 1);
    } else {
        QVERIFY(l.open(l.quiet(LargeFilesTabView::enginePorts())));
        QVERIFY(l.settle());
        QCOMPARE(l.view->result()->items.size(), 1);
    }
    // The scan listed the file at the path that was made.
    QCOMPARE(downloads ? d.view->result()->items.first().path : l.view->result()->items.first().path, path);
    // A file of the same name and size elsewhere, made after the scan, so it was never listed.
    const QString other = home.makeSparseFile(QStringLiteral("Documents/film.mkv"), size);

    if (swapFolder) {
        // The listed folder is moved aside and replaced by a link to Documents, so the ticked path
        // now reaches the other file.
        QVERIFY(QFile::rename(folder, folder + QStringLiteral(".listed")));
        QVERIFY(QFile::link(QFileInfo(other).absolutePath(), folder));
    } else {
        // A new file of the same size takes the ticked path, so nothing but its identity differs
        // from the listing.
        const QString fresh = home.makeSparseFile(QStringLiteral("fresh.mkv"), size);
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(fresh, path));
    }
    if (downloads) {
        d.tickAllAndConfirm();
        QVERIFY(d.waitReports(1));
    } else {
        l.tickAllAndConfirm();
        QVERIFY(l.waitReports(1));
    }
    const CleanupReport report = reports->first();
    // Nothing moved. The only line's error contains the same fragment that the other scan-change
    // messages carry.
    QCOMPARE(report.successCount, 0);
    QCOMPARE(report.results.size(), 1);
    QVERIFY(report.results.first().error.value_or(QString()).contains(QStringLiteral("扫描后")));
    // Neither the listed file nor the other file was touched, and the Trash holds nothing.
    QVERIFY(QFileInfo::exists(path));
    QVERIFY(QFileInfo::exists(other));
    QVERIFY(QDir(Platform::trashFilesPath()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    if (swapFolder) {
        // Removes the link and puts the listed folder back under its name.
        QVERIFY(QFile::remove(folder));
        QVERIFY(QFile::rename(folder + QStringLiteral(".listed"), folder));
    }
    // Settles the screen in use before the test ends.
    QVERIFY(downloads ? d.settle() : l.settle());
}

#include "tst_file_screens_guards.moc"
