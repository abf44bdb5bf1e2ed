// Pictures of the file cleanup screens with fixture results, rendered
// offscreen with the CJK font into ${SWEEP_BUILD_DIR}/snapshots/screens/,
// failing when one comes out blank. Look at them after a change.

#include "app/ContentView.h"
#include "app/ScreenHost.h"
#include "app/components/Theme.h"
#include "platform/DesktopServices.h"
#include "platform/DiskCapacity.h"
#include "screens/files/DownloadsTabView.h"
#include "screens/files/InstallersTabView.h"
#include "screens/files/LargeFilesTabView.h"
#include "snapshot_support.h"
#include "support/FixtureHome.h"
#include "support/Settle.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QImage>
#include <QTest>
#include <functional>

using namespace Sweep;

namespace {

// One MiB is 1048576 bytes and one GiB is 1073741824 bytes. All fixture sizes are written in these
// units.
const qint64 kMiB = 1024 * 1024;
const qint64 kGiB = 1024 * kMiB;

// Builds twelve large files: four with unusual names (CJK text, a very deep path, and a name that
// contains angle-bracket tags) followed by eight HEIC pictures. The minimum is 100 MB and the
// result reports two permission errors.
LargeScanResult largeResult()
{
    QList<LargeFile> items;
    // The double product 3.2 × kGiB is truncated to a whole number of bytes by the qint64 cast.
    items << LargeFile(QStringLiteral("/home/demo/Movies/家庭录像 2019-08 海边.mov"), QStringLiteral("家庭录像 2019-08 海边.mov"),
                       qint64(3.2 * kGiB), QStringLiteral("2019-08-21"), QStringLiteral("~/Movies/家庭录像 2019-08 海边.mov"), false);
    items << LargeFile(QStringLiteral("/home/demo/Downloads/Xcode_15.2.xip"), QStringLiteral("Xcode_15.2.xip"), qint64(7.1 * kGiB),
                       QStringLiteral("2024-01-30"), QStringLiteral("~/Downloads/Xcode_15.2.xip"), true);
    items << LargeFile(QStringLiteral("/home/demo/Projects/very/deep/folder/structure/that/goes/on/build-cache-2023-12-31.tar.gz"),
                       QStringLiteral("build-cache-2023-12-31.tar.gz"), 820 * kMiB, QStringLiteral("2023-12-31"),
                       QStringLiteral("~/Projects/very/deep/folder/structure/that/goes/on/build-cache-2023-12-31.tar.gz"), true);
    items << LargeFile(QStringLiteral("/home/demo/Documents/<b>not bold</b>.pdf"), QStringLiteral("<b>not bold</b>.pdf"), 240 * kMiB,
                       QStringLiteral("2022-03-14"), QStringLiteral("~/Documents/<b>not bold</b>.pdf"), false);
    // For i from 0 to 7 this adds IMG_4100 to IMG_4107, with sizes from 180 MiB down to 173 MiB
    // and dates from 2024-06-01 to 2024-06-08. The single-digit date pattern only works while i +
    // 1 stays below 10.
    for (int i = 0; i < 8; ++i)
        items << LargeFile(QStringLiteral("/home/demo/Pictures/导出/IMG_%1.HEIC").arg(4100 + i), QStringLiteral("IMG_%1.HEIC").arg(4100 + i),
                           (180 - i) * kMiB, QStringLiteral("2024-06-0%1").arg(i + 1), QStringLiteral("~/Pictures/导出/IMG_%1.HEIC").arg(4100 + i),
                           false);
    // The total is summed from the items instead of written out, so totalBytes always agrees with
    // the list.
    qint64 total = 0;
    for (const LargeFile& f : items)
        total += f.size;
    return LargeScanResult{.minMB = 100, .count = items.size(), .totalBytes = total, .elapsedSec = 3.4,
                           .permissionDenied = false, .permissionErrors = 2, .items = items};
}

// Five installer files that mix CJK names, a deep project path and both values of the final flag.
// The result reports no permission errors.
InstallerScanResult installerResult()
{
    QList<InstallerFile> items;
    items << InstallerFile(QStringLiteral("/home/demo/Downloads/Xcode_15.2.xip"), QStringLiteral("Xcode_15.2.xip"), qint64(7.1 * kGiB),
                           QStringLiteral("2024-01-30"), QStringLiteral("~/Downloads/Xcode_15.2.xip"), true);
    items << InstallerFile(QStringLiteral("/home/demo/Desktop/旧版 安装器.app"), QStringLiteral("旧版 安装器.app"), 612 * kMiB,
                           QStringLiteral("2021-11-02"), QStringLiteral("~/Desktop/旧版 安装器.app"), false);
    items << InstallerFile(QStringLiteral("/home/demo/Projects/vendor/sdk-android-r34.tar.gz"), QStringLiteral("sdk-android-r34.tar.gz"),
                           480 * kMiB, QStringLiteral("2023-07-19"), QStringLiteral("~/Projects/vendor/sdk-android-r34.tar.gz"), true);
    items << InstallerFile(QStringLiteral("/home/demo/Downloads/Docker.dmg"), QStringLiteral("Docker.dmg"), 310 * kMiB,
                           QStringLiteral("2024-04-02"), QStringLiteral("~/Downloads/Docker.dmg"), true);
    items << InstallerFile(QStringLiteral("/home/demo/Downloads/字体合集.zip"), QStringLiteral("字体合集.zip"), 45 * kMiB,
                           QStringLiteral("2022-09-09"), QStringLiteral("~/Downloads/字体合集.zip"), true);
    qint64 total = 0;
    for (const InstallerFile& f : items)
        total += f.size;
    return InstallerScanResult{.count = items.size(), .totalBytes = total, .elapsedSec = 5.1,
                               .permissionDenied = false, .permissionErrors = 0, .items = items};
}

// Four downloads, including a folder, a very long PDF name and a setup.exe whose date is an empty
// QString.
DownloadScanResult downloadResult()
{
    QList<DownloadItem> items;
    items << DownloadItem(QStringLiteral("/home/demo/Downloads/Xcode_15.2.xip"), QStringLiteral("Xcode_15.2.xip"), qint64(7.1 * kGiB),
                          QStringLiteral("2024-01-30"), QStringLiteral("XIP 文件"), QStringLiteral("~/Downloads/Xcode_15.2.xip"), true);
    items << DownloadItem(QStringLiteral("/home/demo/Downloads/项目资料 2024"), QStringLiteral("项目资料 2024"), 1300 * kMiB,
                          QStringLiteral("2024-05-12"), QStringLiteral("文件夹"), QStringLiteral("~/Downloads/项目资料 2024"), false);
    items << DownloadItem(QStringLiteral("/home/demo/Downloads/a-very-long-file-name-from-a-browser-download-2024-06-01-final-v2.pdf"),
                          QStringLiteral("a-very-long-file-name-from-a-browser-download-2024-06-01-final-v2.pdf"), 24 * kMiB,
                          QStringLiteral("2024-06-01"), QStringLiteral("PDF 文件"),
                          QStringLiteral("~/Downloads/a-very-long-file-name-from-a-browser-download-2024-06-01-final-v2.pdf"), false);
    items << DownloadItem(QStringLiteral("/home/demo/Downloads/setup.exe"), QStringLiteral("setup.exe"), 8 * kMiB, QString(),
                          QStringLiteral("EXE 文件"), QStringLiteral("~/Downloads/setup.exe"), true);
    qint64 total = 0;
    for (const DownloadItem& f : items)
        total += f.size;
    return DownloadScanResult{.count = items.size(), .totalBytes = total, .elapsedSec = 0.3,
                              .permissionDenied = false, .permissionErrors = 0, .items = items};
}

// Overwrites the desktop ports and the move port with stubs, so that rendering never touches the
// real desktop or moves a file, and leaves the scan port as the case set it. The disk reads as
// 994/801/193 GiB.
template <typename View>
typename View::Ports quietPorts(typename View::Ports ports)
{
    ports.desktop.readDisk = [] { return DiskInfo(994 * kGiB, 801 * kGiB, 193 * kGiB); };
    ports.desktop.reveal = [](const QString&) {};
    ports.desktop.copy = [](const QString&) {};
    ports.desktop.openSettings = [] {};
    ports.desktop.preview = [](const std::optional<QUrl>&) {};
    // The move stub returns one ReportItem per path. The third argument is false for paths that
    // contain "HEIC" and true for all others, so a moved picture shows both outcomes.
    ports.move = [](const QStringList& paths) {
        BatchMoveResult r;
        for (const QString& p : paths)
            r.results << ReportItem(p, 0, !p.contains(QStringLiteral("HEIC")), std::nullopt);
        return r;
    };
    return ports;
}

} // namespace

// Each row renders one named case. Every widget a case creates is kept in m_widgets until the
// whole run ends.
class TstFileScreensSnapshot : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void snapshots_data();
    void snapshots();

private:
    using Maker = std::function<QWidget*(TstFileScreensSnapshot&)>;
    // Returns named makers. Each maker returns the widget to picture, or nullptr when its wait
    // times out. The list is rebuilt on every call, both for the data rows and for each rendered
    // case.
    static QList<QPair<QString, Maker>> cases();
    template <typename View>
    View* screen(typename View::Ports ports);
    // Waits until the frame no longer shows loading. Returns whether that happened within the
    // wait.
    bool settle(ScreenFrame* frame);

    std::unique_ptr<FixtureHome> m_home;
    // Owns every widget the cases create, including whole ContentViews. They are freed together in
    // cleanupTestCase.
    std::vector<std::unique_ptr<QWidget>> m_widgets;
};

template <typename View>
View* TstFileScreensSnapshot::screen(typename View::Ports ports)
{
    auto* view = new View(ScreenContext{.onReport = {}, .diskSnapshot = [] { return DiskInfo::empty; },
                                        .onNavigate = {}, .diskInfo = {}},
                          quietPorts<View>(std::move(ports)));
    // The vector takes ownership of the view here, so the caller only borrows the pointer it gets
    // back.
    m_widgets.emplace_back(view);
    SnapshotSupport::showWhite(view, 1032, 700);
    return view;
}

bool TstFileScreensSnapshot::settle(ScreenFrame* frame)
{
    // Views are passed in as ScreenFrame*, so this wait works for any of the three tab views.
    return SweepTest::waitFor([frame] { return frame->content() != ScreenFrame::Content::loading; });
}

QList<QPair<QString, TstFileScreensSnapshot::Maker>> TstFileScreensSnapshot::cases()
{
    QList<QPair<QString, Maker>> list;
    // The list is pictured with rows 1 and 2 selected after the scan has settled.
    list.append({QStringLiteral("large-files-list"), [](TstFileScreensSnapshot& t) -> QWidget* {
                     auto ports = LargeFilesTabView::enginePorts();
                     ports.scan = [](int, const Platform::ScanStop&) { return largeResult(); };
                     auto* view = t.screen<LargeFilesTabView>(ports);
                     t.settle(view);
                     view->model().toggle(1);
                     view->model().toggle(2);
                     return view;
                 }});
    // Moves every row through the quiet move stub by calling performMoveToTrash directly instead
    // of clicking confirm. The case fails with nullptr if the bar does not appear or the view does
    // not stop loading.
    list.append({QStringLiteral("large-files-moved"), [](TstFileScreensSnapshot& t) -> QWidget* {
                     auto ports = LargeFilesTabView::enginePorts();
                     ports.scan = [](int, const Platform::ScanStop&) { return largeResult(); };
                     auto* view = t.screen<LargeFilesTabView>(ports);
                     t.settle(view);
                     view->model().toggleAll();
                     view->requestMove();
                     view->performMoveToTrash();
                     // Both conditions are required, so the picture shows the result bar after the
                     // move rather than while the view is still busy.
                     if (!SweepTest::waitFor([view] { return view->bar().has_value() && !view->isLoading(); }))
                         return nullptr;
                     return view;
                 }});
    // Stops after requestMove, so the picture shows the confirmation panel over a fully selected
    // list.
    list.append({QStringLiteral("large-files-confirm"), [](TstFileScreensSnapshot& t) -> QWidget* {
                     auto ports = LargeFilesTabView::enginePorts();
                     ports.scan = [](int, const Platform::ScanStop&) { return largeResult(); };
                     auto* view = t.screen<LargeFilesTabView>(ports);
                     t.settle(view);
                     view->model().toggleAll();
                     view->requestMove();
                     return view;
                 }});
    list.append({QStringLiteral("large-files-empty-1gb"), [](TstFileScreensSnapshot& t) -> QWidget* {
                     auto ports = LargeFilesTabView::enginePorts();
                     // The empty result echoes whatever minMB the view asks for.
                     ports.scan = [](int minMB, const Platform::ScanStop&) {
                         return LargeScanResult{.minMB = minMB, .count = 0, .totalBytes = 0,
                                                .elapsedSec = 0.8, .permissionDenied = false,
                                                .permissionErrors = 0, .items = {}};
                     };
                     auto* view = t.screen<LargeFilesTabView>(ports);
                     t.settle(view);
                     // The threshold is changed to 1000 only after the first scan has settled.
                     view->setMinMB(1000);
                     return view;
                 }});
    list.append({QStringLiteral("large-files-permission"), [](TstFileScreensSnapshot& t) -> QWidget* {
                     auto ports = LargeFilesTabView::enginePorts();
                     // The scan reports that permission was denied and returns no items, so the
                     // view has nothing to list.
                     ports.scan = [](int minMB, const Platform::ScanStop&) {
                         return LargeScanResult{.minMB = minMB, .count = 0, .totalBytes = 0, .elapsedSec = 0,
                                                .permissionDenied = true, .permissionErrors = 1, .items = {}};
                     };
                     auto* view = t.screen<LargeFilesTabView>(ports);
                     t.settle(view);
                     return view;
                 }});
    // Turns holding on before the view is built, so its scan blocks inside heldUntilPictured. No
    // settle call follows, because the view is meant to be pictured while it is still loading.
    list.append({QStringLiteral("large-files-loading"), [](TstFileScreensSnapshot& t) -> QWidget* {
                     auto ports = LargeFilesTabView::enginePorts();
                     SnapshotSupport::holdScans() = true;
                     ports.scan = [](int minMB, const Platform::ScanStop&) {
                         SnapshotSupport::heldUntilPictured();
                         return LargeScanResult{.minMB = minMB, .count = 0, .totalBytes = 0, .elapsedSec = 0,
                                                .permissionDenied = false, .permissionErrors = 0,
                                                .items = {}};
                     };
                     return t.screen<LargeFilesTabView>(ports);
                 }});
    // Pictures the whole main view. The large-files factory is replaced with one that uses the
    // fixture scan and the quiet ports, so the screen inside ContentView looks like the standalone
    // list.
    list.append({QStringLiteral("main-large-files"), [](TstFileScreensSnapshot& t) -> QWidget* {
                     ScreenHost::registerFactory(ScanMode::largeFiles, [](const ScreenContext& context) -> QWidget* {
                         auto ports = LargeFilesTabView::enginePorts();
                         ports.scan = [](int, const Platform::ScanStop&) { return largeResult(); };
                         return new LargeFilesTabView(context, quietPorts<LargeFilesTabView>(ports));
                     });
                     auto* view = new ContentView;
                     t.m_widgets.emplace_back(view);
                     view->resize(1080, 760);
                     view->show();
                     (void)QTest::qWaitForWindowExposed(view);
                     view->tapMode(ScanMode::largeFiles);
                     // Waits both for disk info and for the large-files screen, so the main view's
                     // disk area is filled in when the picture is taken.
                     if (!SweepTest::waitFor([view] { return view->diskInfo().has_value() && qobject_cast<LargeFilesTabView*>(view->screenHost()->currentScreen()); }))
                         return nullptr;
                     auto* screen = qobject_cast<LargeFilesTabView*>(view->screenHost()->currentScreen());
                     t.settle(screen);
                     // Only the first row is selected in the main-view picture.
                     screen->model().toggle(0);
                     return view;
                 }});
    list.append({QStringLiteral("installers-list"), [](TstFileScreensSnapshot& t) -> QWidget* {
                     auto ports = InstallersTabView::enginePorts();
                     // The installer scan ignores its stop token and returns the fixture list at
                     // once.
                     ports.scan = [](const Platform::ScanStop&) { return installerResult(); };
                     auto* view = t.screen<InstallersTabView>(ports);
                     t.settle(view);
                     // Rows 0 and 3 are selected after the scan settles.
                     view->model().toggle(0);
                     view->model().toggle(3);
                     return view;
                 }});
    list.append({QStringLiteral("installers-empty"), [](TstFileScreensSnapshot& t) -> QWidget* {
                     auto ports = InstallersTabView::enginePorts();
                     // An empty installer result that took 1.9 seconds, so the picture shows the
                     // empty state along with its timing.
                     ports.scan = [](const Platform::ScanStop&) {
                         return InstallerScanResult{.count = 0, .totalBytes = 0, .elapsedSec = 1.9,
                                                    .permissionDenied = false, .permissionErrors = 0,
                                                    .items = {}};
                     };
                     auto* view = t.screen<InstallersTabView>(ports);
                     t.settle(view);
                     return view;
                 }});
    list.append({QStringLiteral("downloads-list"), [](TstFileScreensSnapshot& t) -> QWidget* {
                     auto ports = DownloadsTabView::enginePorts();
                     // The downloads scan returns the fixture list, which includes a folder and an
                     // item with no date.
                     ports.scan = [](const Platform::ScanStop&) { return downloadResult(); };
                     auto* view = t.screen<DownloadsTabView>(ports);
                     t.settle(view);
                     // Only row 1, the folder, is selected.
                     view->model().toggle(1);
                     return view;
                 }});
    list.append({QStringLiteral("downloads-safe-confirm"), [](TstFileScreensSnapshot& t) -> QWidget* {
                     auto ports = DownloadsTabView::enginePorts();
                     ports.scan = [](const Platform::ScanStop&) { return downloadResult(); };
                     auto* view = t.screen<DownloadsTabView>(ports);
                     t.settle(view);
                     // The picture shows the view after selectSafe has run on the fixture list.
                     view->selectSafe();
                     return view;
                 }});
    list.append({QStringLiteral("downloads-empty"), [](TstFileScreensSnapshot& t) -> QWidget* {
                     auto ports = DownloadsTabView::enginePorts();
                     // A default-constructed result stands for an empty downloads folder.
                     ports.scan = [](const Platform::ScanStop&) { return DownloadScanResult{}; };
                     auto* view = t.screen<DownloadsTabView>(ports);
                     t.settle(view);
                     return view;
                 }});
    list.append({QStringLiteral("downloads-permission"), [](TstFileScreensSnapshot& t) -> QWidget* {
                     auto ports = DownloadsTabView::enginePorts();
                     ports.scan = [](const Platform::ScanStop&) {
                         // The downloads scan reports that permission was denied and returns no
                         // items.
                         return DownloadScanResult{.count = 0, .totalBytes = 0, .elapsedSec = 0,
                                                   .permissionDenied = true, .permissionErrors = 1,
                                                   .items = {}};
                     };
                     auto* view = t.screen<DownloadsTabView>(ports);
                     t.settle(view);
                     return view;
                 }});
    return list;
}

// Builds one fixture home for the whole run and requires the Noto Sans CJK SC font, failing if it
// is missing. That font becomes the application font, and the capacity source reports 994 GiB
// total and 182 GiB for any path.
void TstFileScreensSnapshot::initTestCase()
{
    m_home = std::make_unique<FixtureHome>();
    QVERIFY(m_home->isValid());
    QVERIFY(QFontDatabase::families().contains(QStringLiteral("Noto Sans CJK SC")));
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC")));
    Theme::initResources();
    Platform::setCapacitySourcesForTesting(
        [](const QString&) { return Platform::VolumeCapacity{994 * kGiB, 182 * kGiB}; }, {});
}

void TstFileScreensSnapshot::cleanupTestCase()
{
    // This runs before the widgets are freed and before the capacity sources are reset.
    registerAppScreens();
    m_widgets.clear();
    // Processes the events left pending after the widgets are destroyed, while the capacity stub
    // and the fixture home still exist.
    QApplication::processEvents();
    // Clears both capacity sources that initTestCase set, after the widgets that read them are
    // gone.
    Platform::setCapacitySourcesForTesting({}, {});
    m_home.reset();
}

void TstFileScreensSnapshot::snapshots_data()
{
    // Turns each named case into one data row, so every case shows up as its own row in the test
    // output.
    SnapshotSupport::addCaseRows(cases());
}

void TstFileScreensSnapshot::snapshots()
{
    QFETCH(int, index);
    // The index fetched for this row selects which maker renderCase builds and pictures.
    SnapshotSupport::renderCase(*this, cases(), index);
}

QTEST_MAIN(TstFileScreensSnapshot)
#include "tst_file_screens_snapshot.moc"
