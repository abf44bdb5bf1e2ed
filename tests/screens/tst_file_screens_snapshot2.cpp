// Pictures of the duplicates, large folders and Trash screens with fixture
// results, rendered offscreen with the CJK font into
// ${SWEEP_BUILD_DIR}/snapshots/screens/, failing when one comes out blank.
// Look at them after a change. Also: each mode of the strip shows its screen.

#include "app/ContentView.h"
#include "app/ScreenHost.h"
#include "app/components/Theme.h"
#include "screens/files/DuplicateFilesTabView.h"
#include "screens/files/LargeFoldersTabView.h"
#include "engines/LargeFolderScanner.h"
#include "platform/Platform.h"
#include "screens/files/TrashTabView.h"
#include "snapshot_support.h"
#include "support/FixtureHome.h"
#include "support/Settle.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QImage>
#include <QTest>
#include <QThread>
#include <functional>

using namespace Sweep;

namespace {

const qint64 kMiB = 1024 * 1024;
const qint64 kGiB = 1024 * kMiB;

// Builds a duplicate scan result of 11 items. The total is summed from the item sizes, so it stays
// consistent when an item is added or resized. Items that share a hash string belong together,
// which gives five distinct hashes for the five groups claimed below.
DuplicateScanResult duplicateResult()
{
    QList<DuplicateItem> items;
    // Each item is rooted under /home/demo. Its name is the last path section and its display path
    // is "~/" plus the relative path. For example, "Pictures/导入 2/IMG_2041.JPG" gets the name
    // "IMG_2041.JPG" and the display "~/Pictures/导入 2/IMG_2041.JPG".
    const auto add = [&items](const QString& rel, qint64 size, const QString& date, const QString& hash) {
        items << DuplicateItem(QStringLiteral("/home/demo/") + rel, rel.section(QLatin1Char('/'), -1), size, date,
                               QStringLiteral("~/") + rel, hash);
    };
    // 2.4 * kGiB is a double, and qint64 truncates it to 2576980377 bytes. Both copies carry the
    // same size and hash.
    add(QStringLiteral("Movies/备份/婚礼视频 2018.mp4"), qint64(2.4 * kGiB), QStringLiteral("2018-10-02"), QStringLiteral("9f3a1c07"));
    add(QStringLiteral("Desktop/婚礼视频 2018.mp4"), qint64(2.4 * kGiB), QStringLiteral("2019-01-15"), QStringLiteral("9f3a1c07"));
    add(QStringLiteral("Downloads/ubuntu-22.04.iso"), 1400 * kMiB, QStringLiteral("2023-04-21"), QStringLiteral("5be2d8aa"));
    // A very long relative path, so the picture shows how a row copes with text far wider than the
    // window.
    add(QStringLiteral("Projects/very/deep/folder/structure/that/goes/on/and/on/assets/photo-library-export.zip"), 320 * kMiB,
        QStringLiteral("2022-11-30"), QStringLiteral("0c7e44b1"));
    // The name carries tag-like text, so the picture shows whether the list renders it as typed.
    add(QStringLiteral("Documents/<i>报告 final.pdf"), 12 * kMiB, QStringLiteral("2024-02-02"), QStringLiteral("e1d0f9a3"));
    // Six same-named files in folders numbered 2 through 7 (i + 2), each 4 MiB and sharing one
    // hash. Only the last digit of the date varies with i.
    for (int i = 0; i < 6; ++i)
        add(QStringLiteral("Pictures/导入 %1/IMG_2041.JPG").arg(i + 2), 4 * kMiB, QStringLiteral("2024-06-1%1").arg(i),
            QStringLiteral("47aa01fe"));
    qint64 total = 0;
    for (const DuplicateItem& d : items)
        total += d.size;
    // count is 11, taken from the list. groupCount is set by hand and is not derived from the
    // hashes. permissionErrors is non-zero although permissionDenied is false, so both signals
    // appear in the same picture.
    return DuplicateScanResult{.groupCount = 5, .count = items.size(), .totalBytes = total,
                               .elapsedSec = 12.34, .permissionDenied = false, .permissionErrors = 3,
                               .items = items};
}

// Six folders, each in a different category and advice value, with one per category string. Two of
// them are marked safe.
LargeFolderScanResult folderResult()
{
    QList<LargeFolder> items;
    items << LargeFolder{.path = QStringLiteral("/home/demo/.cache/pip"),
                         .display = QStringLiteral("~/.cache/pip"), .name = QStringLiteral("pip"),
                         .size = qint64(3.8 * kGiB),
                         .category = QStringLiteral("cache"),
                         .purpose = QStringLiteral("Python 包下载缓存，可随时重新下载"), .advice = QStringLiteral("safe"),
                         .appHint = QString(), .safe = true};
    items << LargeFolder{.path = QStringLiteral("/home/demo/Projects/web/node_modules"),
                         .display = QStringLiteral("~/Projects/web/node_modules"),
                         .name = QStringLiteral("node_modules"), .size = qint64(2.1 * kGiB),
                         .category = QStringLiteral("dev"),
                         .purpose = QStringLiteral("Node.js 依赖包，可通过 npm install 重新生成"),
                         .advice = QStringLiteral("safe"), .appHint = std::nullopt, .safe = true};
    items << LargeFolder{.path = QStringLiteral("/home/demo/.var/app/com.spotify.Client"),
                         .display = QStringLiteral("~/.var/app/com.spotify.Client"),
                         .name = QStringLiteral("com.spotify.Client"), .size = qint64(1.6 * kGiB),
                         .category = QStringLiteral("app"),
                         .purpose = QStringLiteral("应用的数据与离线缓存"), .advice = QStringLiteral("review"),
                         .appHint = QStringLiteral("Spotify"), .safe = false};
    items << LargeFolder{.path = QStringLiteral("/home/demo/Pictures/相册导出"),
                         .display = QStringLiteral("~/Pictures/相册导出"), .name = QStringLiteral("相册导出"),
                         .size = qint64(1.2 * kGiB), .category = QStringLiteral("personal"),
                         .purpose = QStringLiteral("个人照片与视频，请自行确认"), .advice = QStringLiteral("keep"),
                         .appHint = std::nullopt, .safe = false};
    items << LargeFolder{.path = QStringLiteral("/home/demo/.local/share/Trash"),
                         .display = QStringLiteral("~/.local/share/Trash"), .name = QStringLiteral("Trash"),
                         .size = 900 * kMiB, .category = QStringLiteral("system"),
                         .purpose = QStringLiteral("系统回收站"), .advice = QStringLiteral("keep"),
                         .appHint = std::nullopt, .safe = false};
    // Tag-like text in the path, display and name, to picture how folder rows render it.
    items << LargeFolder{.path = QStringLiteral("/home/demo/misc/<b>blob</b>"),
                         .display = QStringLiteral("~/misc/<b>blob</b>"),
                         .name = QStringLiteral("<b>blob</b>"),
                         .size = 400 * kMiB, .category = QStringLiteral("Unknown"),
                         .purpose = QStringLiteral("未能识别用途"), .advice = QStringLiteral("review"),
                         .appHint = std::nullopt, .safe = false};
    qint64 total = 0;
    for (const LargeFolder& f : items)
        total += f.size;
    // minMB is 200 and every folder here is at least 400 MiB, so all six pass the threshold the
    // result reports. count is 6.
    return LargeFolderScanResult{.minMB = 200, .count = items.size(), .totalBytes = total, .elapsedSec = 8.27,
                                 .scannedCount = 1834, .timeoutCount = 0, .permissionDenied = false,
                                 .items = items};
}

// Six Trash entries: tiny, long-named, a folder, an ordinary file, an empty-dated zero-byte one,
// and one above 1 GiB. The total is their summed size.
TrashScanResult trashResult()
{
    QList<TrashItem> items;
    // The full path is the name appended to the Trash files folder under the demo home. dir marks
    // folder entries.
    const auto add = [&items](const QString& name, const QString& kind, qint64 size, const QString& date, bool dir) {
        items << TrashItem(name, kind, size, date, QStringLiteral("/home/demo/.local/share/Trash/files/") + name, dir);
    };
    add(QStringLiteral(".DS_Store"), QStringLiteral("文件"), 6148, QStringLiteral("2024-05-01"), false);
    add(QStringLiteral("2023 年度总结（最终版）- 修订 第三稿 给领导看的版本 请勿外传.docx"), QStringLiteral("DOCX 文件"), 2 * kMiB + 4096,
        QStringLiteral("2023-12-28"), false);
    add(QStringLiteral("old-project"), QStringLiteral("文件夹"), 740 * kMiB, QStringLiteral("2022-07-09"), true);
    add(QStringLiteral("screenshot 2024-06-01.png"), QStringLiteral("PNG 文件"), 3 * kMiB, QStringLiteral("2024-06-01"), false);
    // Zero size and an empty date, to picture how a row shows missing values. The name is tag-like
    // text.
    add(QStringLiteral("<b>x</b>"), QStringLiteral("文件"), 0, QString(), false);
    add(QStringLiteral("视频素材.mov"), QStringLiteral("MOV 文件"), qint64(1.3 * kGiB), QStringLiteral("2024-03-11"), false);
    qint64 total = 0;
    for (const TrashItem& t : items)
        total += t.size;
    return TrashScanResult{.count = items.size(), .totalBytes = total, .items = items};
}

// Replaces every desktop port a screen can reach with an inert lambda, so rendering never opens,
// copies or reveals anything on the machine. The disk figures are fixed in GiB (801 + 193 = 994),
// so every picture shows the same numbers between runs.
template <typename Ports>
Ports quiet(Ports ports)
{
    ports.desktop.readDisk = [] { return DiskInfo(994 * kGiB, 801 * kGiB, 193 * kGiB); };
    ports.desktop.reveal = [](const QString&) {};
    ports.desktop.copy = [](const QString&) {};
    ports.desktop.openSettings = [] {};
    ports.desktop.preview = [](const std::optional<QUrl>&) {};
    return ports;
}

// Reports every path as moved at a flat 4 MiB, whatever its real size. freed grows by 4 MiB per
// path, so three paths give 12 MiB.
BatchMoveResult allMoved(const QStringList& paths)
{
    BatchMoveResult r;
    for (const QString& p : paths) {
        r.results << ReportItem(p, 4 * kMiB, true, std::nullopt);
        r.freed += 4 * kMiB;
    }
    return r;
}

} // namespace

// Renders each case from cases() into a snapshot, and separately checks that switching the mode
// strip builds the screen for each mode.
class TstFileScreensSnapshot2 : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void snapshots_data();
    void snapshots();
    void modesShowTheirScreens_data();
    void modesShowTheirScreens();

private:
    using Maker = std::function<QWidget*(TstFileScreensSnapshot2&)>;
    // Returns the list of row names with their makers. snapshots_data and snapshots each call it
    // again and match rows by index, so the list must come out in the same order every time.
    static QList<QPair<QString, Maker>> cases();
    template <typename View>
    View* screen(typename View::Ports ports);
    // Waits until the frame leaves its loading content. It returns false if that never happens
    // within the wait.
    static bool settle(ScreenFrame* frame)
    {
        return SweepTest::waitFor([frame] { return frame->content() != ScreenFrame::Content::loading; });
    }

    // Created and checked in initTestCase, and removed last in cleanupTestCase.
    std::unique_ptr<FixtureHome> m_home;
    // Owns every view made by screen(), so each one stays alive until cleanupTestCase rather than
    // dying when its maker returns.
    std::vector<std::unique_ptr<QWidget>> m_widgets;
};

// Builds a View with a context whose disk snapshot is DiskInfo::empty and whose callbacks are
// empty. Its ports first pass through quiet(). The view is then owned by m_widgets and shown on
// white at 1032 × 700.
template <typename View>
View* TstFileScreensSnapshot2::screen(typename View::Ports ports)
{
    auto* view = new View(ScreenContext{.onReport = {}, .diskSnapshot = [] { return DiskInfo::empty; },
                                        .onNavigate = {}, .diskInfo = {}},
                          quiet(std::move(ports)));
    m_widgets.emplace_back(view);
    SnapshotSupport::showWhite(view, 1032, 700);
    return view;
}

QList<QPair<QString, TstFileScreensSnapshot2::Maker>> TstFileScreensSnapshot2::cases()
{
    using Dup = DuplicateFilesTabView;
    using Folders = LargeFoldersTabView;
    using Trash = TrashTabView;
    QList<QPair<QString, Maker>> list;
    // Duplicate engine ports whose scan returns the fixture without touching disk, and whose move
    // reports every path moved.
    const auto dupPorts = [] {
        auto ports = Dup::enginePorts();
        ports.scan = [](const Platform::ScanStop&) { return duplicateResult(); };
        ports.move = allMoved;
        return ports;
    };
    // Two rows are ticked by model index, so the picture shows a partial selection.
    list.append({QStringLiteral("duplicates-list"), [dupPorts](TstFileScreensSnapshot2& t) -> QWidget* {
                     auto* view = t.screen<Dup>(dupPorts());
                     settle(view);
                     view->model().toggle(1);
                     view->model().toggle(4);
                     return view;
                 }});
    list.append({QStringLiteral("duplicates-confirm"), [dupPorts](TstFileScreensSnapshot2& t) -> QWidget* {
                     auto* view = t.screen<Dup>(dupPorts());
                     settle(view);
                     view->model().toggleAll();
                     // requestMove only opens the confirmation, which is what this case pictures.
                     // Nothing is moved.
                     view->requestMove();
                     return view;
                 }});
    list.append({QStringLiteral("duplicates-moved"), [dupPorts](TstFileScreensSnapshot2& t) -> QWidget* {
                     auto* view = t.screen<Dup>(dupPorts());
                     settle(view);
                     view->model().toggleAll();
                     // performMoveToTrash skips the confirmation and runs the move through
                     // allMoved. The case waits until the result bar exists and loading has ended.
                     // If that wait times out the maker returns nullptr instead of a picture.
                     view->performMoveToTrash();
                     if (!SweepTest::waitFor([view] { return view->bar().has_value() && !view->isLoading(); }))
                         return nullptr;
                     return view;
                 }});
    list.append({QStringLiteral("duplicates-empty"), [](TstFileScreensSnapshot2& t) -> QWidget* {
                     auto ports = Dup::enginePorts();
                     ports.scan = [](const Platform::ScanStop&) {
                         return DuplicateScanResult{.groupCount = 0, .count = 0, .totalBytes = 0,
                                                    .elapsedSec = 4.2, .permissionDenied = false,
                                                    .permissionErrors = 0, .items = {}};
                     };
                     auto* view = t.screen<Dup>(ports);
                     settle(view);
                     return view;
                 }});
    // A scan that reports permission denied with no items, to picture that state rather than an
    // empty list.
    list.append({QStringLiteral("duplicates-permission"), [](TstFileScreensSnapshot2& t) -> QWidget* {
                     auto ports = Dup::enginePorts();
                     ports.scan = [](const Platform::ScanStop&) {
                         return DuplicateScanResult{.groupCount = 0, .count = 0, .totalBytes = 0,
                                                    .elapsedSec = 0, .permissionDenied = true,
                                                    .permissionErrors = 1, .items = {}};
                     };
                     auto* view = t.screen<Dup>(ports);
                     settle(view);
                     return view;
                 }});

    const auto folderPorts = [] {
        auto ports = Folders::enginePorts();
        // The threshold argument is ignored here, so any minimum gives the same six folders.
        ports.scan = [](int, const Platform::ScanStop&) { return folderResult(); };
        ports.move = allMoved;
        return ports;
    };
    list.append({QStringLiteral("large-folders-list"), [folderPorts](TstFileScreensSnapshot2& t) -> QWidget* {
                     auto* view = t.screen<Folders>(folderPorts());
                     settle(view);
                     // Ticked by item rather than by row index, taking the second and third
                     // entries of the result the view holds.
                     view->toggle(view->result()->items.at(1));
                     view->toggle(view->result()->items.at(2));
                     return view;
                 }});
    // The same folders judged by the protected-path rules of this system,
    // as if the demo home were the home folder.
    list.append({QStringLiteral("large-folders-protected"), [folderPorts](TstFileScreensSnapshot2& t) -> QWidget* {
                     // Each path is rewritten from the fixture prefix to this machine's home
                     // before the scanner's own protected-folder rule judges it. For example,
                     // "/home/demo/.local/share/Trash" becomes the home path plus
                     // "/.local/share/Trash". toggleAll then shows which rows refuse a tick.
                     auto ports = folderPorts();
                     ports.isProtected = [](const QString& path) {
                         QString here = path;
                         here.replace(QStringLiteral("/home/demo"), Platform::homePath());
                         return LargeFolderScanner::isProtectedFolder(here);
                     };
                     auto* view = t.screen<Folders>(ports);
                     settle(view);
                     view->model().toggleAll();
                     return view;
                 }});
    list.append({QStringLiteral("large-folders-confirm-safe"), [folderPorts](TstFileScreensSnapshot2& t) -> QWidget* {
                     auto* view = t.screen<Folders>(folderPorts());
                     settle(view);
                     // tickSafeAndConfirm ticks the folders marked safe and opens the confirmation
                     // for them.
                     view->tickSafeAndConfirm();
                     return view;
                 }});
    list.append({QStringLiteral("large-folders-moved"), [folderPorts](TstFileScreensSnapshot2& t) -> QWidget* {
                     auto* view = t.screen<Folders>(folderPorts());
                     settle(view);
                     view->tickSafeAndConfirm();
                     view->performMoveToTrash();
                     if (!SweepTest::waitFor([view] { return view->bar().has_value() && !view->isLoading(); }))
                         return nullptr;
                     return view;
                 }});
    list.append({QStringLiteral("large-folders-empty-1gb"), [](TstFileScreensSnapshot2& t) -> QWidget* {
                     auto ports = Folders::enginePorts();
                     // The scan echoes back the threshold it is called with, so the empty result
                     // carries whichever minimum was used.
                     ports.scan = [](int minMB, const Platform::ScanStop&) {
                         return LargeFolderScanResult{.minMB = minMB, .count = 0, .totalBytes = 0,
                                                      .elapsedSec = 3.1, .scannedCount = 0, .timeoutCount = 0,
                                                      .permissionDenied = false, .items = {}};
                     };
                     auto* view = t.screen<Folders>(ports);
                     settle(view);
                     // Set after the first scan has settled, so the picture shows the empty state
                     // with the 1000 MB threshold in place.
                     view->setMinMB(1000);
                     return view;
                 }});
    list.append({QStringLiteral("large-folders-permission"), [](TstFileScreensSnapshot2& t) -> QWidget* {
                     auto ports = Folders::enginePorts();
                     ports.scan = [](int minMB, const Platform::ScanStop&) {
                         return LargeFolderScanResult{.minMB = minMB, .count = 0, .totalBytes = 0,
                                                      .elapsedSec = 0, .scannedCount = 0, .timeoutCount = 0,
                                                      .permissionDenied = true, .items = {}};
                     };
                     auto* view = t.screen<Folders>(ports);
                     settle(view);
                     return view;
                 }});
    list.append({QStringLiteral("large-folders-loading"), [](TstFileScreensSnapshot2& t) -> QWidget* {
                     auto ports = Folders::enginePorts();
                     // Set before the view exists, so a scan started as soon as the view is built
                     // already finds the hold. The scan blocks in heldUntilPictured. Because there
                     // is no settle, the maker returns while the view is still loading.
                     SnapshotSupport::holdScans() = true;
                     ports.scan = [](int minMB, const Platform::ScanStop&) {
                         SnapshotSupport::heldUntilPictured();
                         return LargeFolderScanResult{.minMB = minMB, .count = 0, .totalBytes = 0,
                                                      .elapsedSec = 0, .scannedCount = 0, .timeoutCount = 0,
                                                      .permissionDenied = false, .items = {}};
                     };
                     return t.screen<Folders>(ports);
                 }});

    const auto trashPorts = [] {
        auto ports = Trash::enginePorts();
        ports.scan = [] { return trashResult(); };
        // Deletion reuses allMoved, so each selected path counts as deleted at 4 MiB.
        ports.deleteBatch = [](const QStringList& paths) { return BatchResult(allMoved(paths)); };
        // Emptying returns an EmptyResult built from the listed fixture, an empty scan result and
        // the fixture's total. The fixture is rebuilt three times because trashResult() makes a
        // fresh value on each call.
        ports.emptyTrash = [](const AsListed&) { return TrashService::EmptyResult{trashResult(), TrashScanResult{}, trashResult().totalBytes, {}}; };
        return ports;
    };
    list.append({QStringLiteral("trash-list"), [trashPorts](TstFileScreensSnapshot2& t) -> QWidget* {
                     auto* view = t.screen<Trash>(trashPorts());
                     settle(view);
                     view->model().toggle(1);
                     view->model().toggle(2);
                     return view;
                 }});
    list.append({QStringLiteral("trash-confirm-selected"), [trashPorts](TstFileScreensSnapshot2& t) -> QWidget* {
                     auto* view = t.screen<Trash>(trashPorts());
                     settle(view);
                     view->model().toggle(1);
                     view->model().toggle(2);
                     view->requestConfirm(Trash::ConfirmKind::deleteSelected);
                     return view;
                 }});
    list.append({QStringLiteral("trash-confirm-all"), [trashPorts](TstFileScreensSnapshot2& t) -> QWidget* {
                     auto* view = t.screen<Trash>(trashPorts());
                     settle(view);
                     view->requestConfirm(Trash::ConfirmKind::emptyAll);
                     return view;
                 }});
    list.append({QStringLiteral("trash-emptied"), [](TstFileScreensSnapshot2& t) -> QWidget* {
                     auto ports = Trash::enginePorts();
                     // The count is held in shared state, so every copy of the scan lambda sees
                     // the same number. The first scan lists the fixture and every later scan is
                     // empty, so the rescan after emptying shows nothing left.
                     auto calls = std::make_shared<int>(0);
                     ports.scan = [calls] { return (*calls)++ == 0 ? trashResult() : TrashScanResult{}; };
                     ports.emptyTrash = [](const AsListed&) { return TrashService::EmptyResult{trashResult(), TrashScanResult{}, trashResult().totalBytes, {}}; };
                     auto* view = t.screen<Trash>(ports);
                     settle(view);
                     // run starts the empty-all action directly, without the confirmation step.
                     view->run(Trash::ConfirmKind::emptyAll);
                     if (!SweepTest::waitFor([view] { return view->bar().has_value() && !view->isLoading(); }))
                         return nullptr;
                     return view;
                 }});
    return list;
}

// Fails the whole test unless the fixture home is valid and the CJK font is installed. That font
// is then set for the application, so the Chinese text in the pictures renders.
void TstFileScreensSnapshot2::initTestCase()
{
    m_home = std::make_unique<FixtureHome>();
    QVERIFY(m_home->isValid());
    QVERIFY(QFontDatabase::families().contains(QStringLiteral("Noto Sans CJK SC")));
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC")));
    Theme::initResources();
}

void TstFileScreensSnapshot2::cleanupTestCase()
{
    // The views are destroyed and pending events handled before the fixture home is removed.
    m_widgets.clear();
    QApplication::processEvents();
    m_home.reset();
}

void TstFileScreensSnapshot2::snapshots_data()
{
    // One row per case, named from cases(). The index column is read back by snapshots().
    SnapshotSupport::addCaseRows(cases());
}

void TstFileScreensSnapshot2::snapshots()
{
    QFETCH(int, index);
    // The case list is rebuilt here and addressed by the row's index, which relies on cases()
    // keeping its order.
    SnapshotSupport::renderCase(*this, cases(), index);
}

void TstFileScreensSnapshot2::modesShowTheirScreens_data()
{
    // Each mode is paired with the object name its screen must carry.
    QTest::addColumn<ScanMode>("mode");
    QTest::addColumn<QString>("objectName");
    QTest::newRow("duplicates") << ScanMode::duplicates << QStringLiteral("duplicatesTab");
    QTest::newRow("large folders") << ScanMode::largeFolders << QStringLiteral("largeFoldersTab");
    QTest::newRow("trash") << ScanMode::trash << QStringLiteral("trashTab");
}

void TstFileScreensSnapshot2::modesShowTheirScreens()
{
    QFETCH(ScanMode, mode);
    QFETCH(QString, objectName);
    // The screens must be registered before ContentView is built, so that setMode can find one to
    // build.
    registerAppScreens();
    ContentView view;
    view.resize(1080, 760);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setMode(mode);
    // The screen is built after setMode returns, so the test waits for the built mode instead of
    // reading it at once.
    QVERIFY(SweepTest::waitFor([&] { return view.screenHost()->builtMode() == mode; }));
    // qobject_cast yields null when the current screen is not a ScreenFrame, and the next check
    // then fails.
    auto* screen = qobject_cast<ScreenFrame*>(view.screenHost()->currentScreen());
    QVERIFY(screen);
    QCOMPARE(screen->objectName(), objectName);
    // Shown: it scans the (empty) fixture home at once with the real engine.
    QVERIFY(SweepTest::waitFor([&] { return screen->content() != ScreenFrame::Content::loading &&
                                         screen->content() != ScreenFrame::Content::nothing; }));
}

QTEST_MAIN(TstFileScreensSnapshot2)
#include "tst_file_screens_snapshot2.moc"
