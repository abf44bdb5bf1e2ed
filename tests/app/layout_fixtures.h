/*
 * Builds canned scan results and a table of screen factories so that each window mode can be shown
 * with fixture data in place of its engine. It also gives helpers that inspect a built screen.
 * Each data builder makes kRows entries with long mixed-script names and deep paths. factories()
 * wires these builders into each view's ports, together with quietDesktop() and nothingMoved, so
 * every scan answers at once and none of the replaced actions moves, deletes or ends anything.
 * registerFixtureScreens() swaps these factories into ScreenHost, and only for modes it already
 * knows. Once a screen exists, settled() lets a caller poll until every frame has left its loading
 * or empty state, and showBars() then fills every result bar with a long warning so wrapping can
 * be checked.
 */
#pragma once
// Every screen of the window fed with a fixture result instead of its
// engine: registerFixtureScreens() replaces the factory of each mode that
// has one with the same screen built on fixture ports (scans answer at
// once, nothing is moved, revealed or ended). Long names, long paths and
// a dozen rows a list, so that columns and heights are put to the test.
// fixtureModes() names the modes it knows; a registered mode missing there
// is a screen nobody tests at the window's sizes.

#include "app/ScreenHost.h"
#include "screens/app_screen_fixtures.h"
#include "screens/sweep_fixtures.h"

#include "screens/apps/AppUsageTabView.h"
#include "screens/apps/InstalledAppsTabView.h"
#include "screens/apps/MonitorTabView.h"
#include "screens/files/DownloadsTabView.h"
#include "screens/files/DuplicateFilesTabView.h"
#include "screens/files/InstallersTabView.h"
#include "screens/files/LargeFilesTabView.h"
#include "screens/files/LargeFoldersTabView.h"
#include "screens/files/TrashTabView.h"
#include "screens/sweep/DeepCleanTabView.h"
#include "screens/sweep/OneClickScanTabView.h"
#include "screens/sweep/PrivacyTabView.h"

#include <QHash>
#include <memory>

namespace LayoutFixtures {

using namespace Sweep;

// Kept as qint64 so that multiples such as 9 * kGiB or 994 * kGiB, which exceed int's range, are
// computed in 64 bits.
inline constexpr qint64 kMiB = 1024 * 1024;
inline constexpr qint64 kGiB = 1024 * kMiB;
// Rows each generated list gets; the cache, process and privacy lists add them on top of the rows
// SweepFixtures already supplies.
inline constexpr int kRows = 12;

inline QString longName(int i)
{
    // The index fills %1, so every row's name is distinct while all share the same long mix of CJK
    // and Latin text.
    return QStringLiteral("2023 年度总结（最终版）- 修订第 %1 稿 给领导看的版本 请勿外传 very-long-file-name.docx").arg(i);
}

inline QString homePath(const QString& rel)
{
    // Plain concatenation: rel is expected without a leading slash, as every caller here passes
    // it.
    return QStringLiteral("/home/demo/") + rel;
}

inline DesktopPorts quietDesktop()
{
    DesktopPorts d;
    // Total, used and free in that order, matching how capacityText in the app tests reads
    // DiskInfo; 801 + 193 = 994 GiB keeps the reading consistent.
    d.readDisk = [] { return DiskInfo(994 * kGiB, 801 * kGiB, 193 * kGiB); };
    // Reveal, copy, settings and preview do nothing.
    d.reveal = [](const QString&) {};
    d.copy = [](const QString&) {};
    d.openSettings = [] {};
    d.preview = [](const std::optional<QUrl>&) {};
    return d;
}

inline BatchMoveResult nothingMoved(const QStringList& paths)
{
    // One failed entry per requested path, each with size 0 and a fixed reason, so a screen that
    // acts shows every row as not moved; an empty path list yields an empty result.
    BatchMoveResult r;
    for (const QString& p : paths)
        r.results << ReportItem(p, 0, false, QStringLiteral("测试中不移动"));
    return r;
}

inline LargeScanResult largeFiles(int minMB)
{
    QList<LargeFile> items;
    // Row i is (900 - i) MiB, so sizes fall from 900 MiB to 889 MiB, dated day 10 to 21, with even
    // rows flagged; the path nests longName under a deep folder to stress the path column.
    for (int i = 0; i < kRows; ++i) {
        const QString rel = QStringLiteral("Documents/very/deep/folder/structure/that/goes/on/") + longName(i);
        items << LargeFile(homePath(rel), longName(i), (900 - i) * kMiB, QStringLiteral("2024-01-%1").arg(10 + i),
                           QStringLiteral("~/") + rel, i % 2 == 0);
    }
    // minMB is echoed back and count matches the rows, while totalBytes, elapsedSec and
    // permissionErrors are fixed figures rather than sums, so summary texts show set numbers.
    return LargeScanResult{.minMB = minMB, .count = items.size(), .totalBytes = 9 * kGiB, .elapsedSec = 3.4,
                           .permissionDenied = false, .permissionErrors = 2, .items = items};
}

inline InstallerScanResult installers()
{
    QList<InstallerFile> items;
    for (int i = 0; i < kRows; ++i) {
        // Version suffixes run r30 to r41; section with -1 keeps the text after the last slash as
        // the file name, and the flag is false on rows 0, 3, 6 and 9.
        const QString rel = QStringLiteral("Downloads/旧版安装器/some-vendor-sdk-installer-r%1-linux-x86_64.tar.gz").arg(30 + i);
        items << InstallerFile(homePath(rel), rel.section(QLatin1Char('/'), -1), (480 - i) * kMiB, QStringLiteral("2023-07-19"),
                               QStringLiteral("~/") + rel, i % 3 != 0);
    }
    return InstallerScanResult{.count = items.size(), .totalBytes = 5 * kGiB, .elapsedSec = 5.1,
                               .permissionDenied = false, .permissionErrors = 0, .items = items};
}

inline DownloadScanResult downloads()
{
    QList<DownloadItem> items;
    for (int i = 0; i < kRows; ++i) {
        // Sizes run 24 to 35 MiB and day suffixes 10 to 21; the same name feeds the full path, the
        // display path and the name column.
        const QString name = QStringLiteral("a-very-long-file-name-from-a-browser-download-2024-06-%1-final-v2.pdf").arg(10 + i);
        items << DownloadItem(homePath(QStringLiteral("Downloads/") + name), name, (24 + i) * kMiB, QStringLiteral("2024-06-01"),
                              QStringLiteral("PDF 文件"), QStringLiteral("~/Downloads/") + name, i % 2 == 0);
    }
    return DownloadScanResult{.count = items.size(), .totalBytes = 400 * kMiB, .elapsedSec = 0.3,
                              .permissionDenied = false, .permissionErrors = 0, .items = items};
}

inline DuplicateScanResult duplicates()
{
    QList<DuplicateItem> items;
    for (int i = 0; i < kRows; ++i) {
        // The last field is built from i / 3, so rows 0–2, 3–5, 6–8 and 9–11 each share one value:
        // four groups of three, agreeing with groupCount = 4, and 12 rows of 4 MiB give the 48 MiB
        // total.
        const QString rel = QStringLiteral("Pictures/导入 %1/very/deep/folder/structure/that/goes/on/IMG_2041 副本.JPG").arg(i + 2);
        items << DuplicateItem(homePath(rel), rel.section(QLatin1Char('/'), -1), 4 * kMiB, QStringLiteral("2024-06-11"),
                               QStringLiteral("~/") + rel, QStringLiteral("47aa01fe%1").arg(i / 3));
    }
    return DuplicateScanResult{.groupCount = 4, .count = items.size(), .totalBytes = 48 * kMiB, .elapsedSec = 12.34,
                               .permissionDenied = false, .permissionErrors = 3, .items = items};
}

inline LargeFolderScanResult largeFolders(int minMB)
{
    QList<LargeFolder> items;
    // Folders web-0 to web-11 run from 2100 MiB down to 2089 MiB, all with one category, purpose
    // and advice; safe alternates, starting true on row 0.
    for (int i = 0; i < kRows; ++i)
        items << LargeFolder{.path = homePath(QStringLiteral("Projects/web-%1/node_modules").arg(i)),
                             .display = QStringLiteral("~/Projects/web-%1/node_modules").arg(i),
                             .name = QStringLiteral("node_modules"), .size = (2100 - i) * kMiB,
                             .category = QStringLiteral("dev"),
                             .purpose = QStringLiteral("Node.js 依赖包，可通过 npm install 重新生成"),
                             .advice = QStringLiteral("safe"), .appHint = std::nullopt, .safe = i % 2 == 0};
    return LargeFolderScanResult{.minMB = minMB, .count = items.size(), .totalBytes = 24 * kGiB, .elapsedSec = 8.27,
                                 .scannedCount = 1834, .timeoutCount = 0, .permissionDenied = false, .items = items};
}

inline TrashScanResult trash()
{
    QList<TrashItem> items;
    // Each entry is 2 MiB plus i bytes, so sizes differ by a single byte; the path lies under the
    // Trash files folder of the demo home, and the last flag is false on every row.
    for (int i = 0; i < kRows; ++i)
        items << TrashItem(longName(i), QStringLiteral("DOCX 文件"), 2 * kMiB + i, QStringLiteral("2023-12-28"),
                           homePath(QStringLiteral(".local/share/Trash/files/") + longName(i)), false);
    return TrashScanResult{.count = items.size(), .totalBytes = 24 * kMiB, .items = items};
}

inline QList<ProcessPortItem> processes()
{
    // Starts from SweepFixtures' processes and appends twelve with pids 9000–9011, each given
    // ports 8000 + i and 9000 + i; the first boolean is true on rows 0, 4 and 8.
    QList<ProcessPortItem> list = SweepFixtures::processes();
    for (int i = 0; i < kRows; ++i)
        list << AppFixtures::process(9000 + i, QStringLiteral("some-really-long-process-name-%1").arg(i), 1.5, 0.5,
                                     {8000 + i, 9000 + i}, i % 4 == 0, false,
                                     QStringLiteral("/usr/lib/some/deep/path/helper --flag=value --another-flag"));
    return list;
}

inline AppUsageScanResult runningApps()
{
    QList<RunningAppItem> items;
    // Pids run 4000–4011; only row 0 gets the true flag, and row i's time falls on minute i of the
    // same hour.
    for (int i = 0; i < kRows; ++i)
        items << AppFixtures::runningApp(4000 + i, QStringLiteral("一个名字很长的应用程序 Long Application %1").arg(i),
                                         QStringLiteral("org.example.some.very.long.bundle.identifier.app%1").arg(i), i == 0,
                                         QDateTime(QDate(2026, 12, 12), QTime(9, i, 0)));
    return AppFixtures::usageResult(items);
}

inline InstalledAppScanResult installedApps()
{
    QList<InstalledApp> items;
    // Sizes run 300 down to 289 MiB; the two booleans are true for row 0 and row 1 respectively,
    // so each flag appears on exactly one row.
    for (int i = 0; i < kRows; ++i)
        items << AppFixtures::installed(homePath(QStringLiteral(".local/share/applications/org.example.LongApplication%1.desktop").arg(i)),
                                        QStringLiteral("一个名字很长的已安装程序 Installed %1").arg(i), (300 - i) * kMiB, i == 0, i == 1,
                                        QStringLiteral("org.example.LongApplication%1").arg(i));
    return AppFixtures::installedResult(items);
}

inline CacheScanResult caches()
{
    CacheScanResult r = SweepFixtures::caches();
    for (int i = 0; i < kRows; ++i)
        r.items << CacheItem(homePath(QStringLiteral(".cache/some-really-long-cache-folder-name-%1").arg(i)),
                             QStringLiteral("some-really-long-cache-folder-name-%1").arg(i), (40 + i) * kMiB,
                             QStringLiteral("2024-05-01"), QStringLiteral("缓存目录"), i % 3 == 0);
    // Recounted after appending so that count covers both the base caches and the twelve added
    // rows.
    r.count = r.items.size();
    return r;
}

inline ResidualScanResult residuals()
{
    return SweepFixtures::residuals(kRows, homePath(QStringLiteral(".var/app")));
}

inline PrivacyScanResult privacy()
{
    // Base items come first, then twelve medium credential entries flagged on even rows; only the
    // combined item list is passed to the PrivacyScanResult constructor.
    PrivacyScanResult base = SweepFixtures::privacy(QStringLiteral("/home/demo"));
    QList<PrivacyRiskItem> items = base.items;
    for (int i = 0; i < kRows; ++i)
        items << PrivacyRiskItem(QStringLiteral("credential"), RiskLevel::medium,
                                 homePath(QStringLiteral(".config/some-tool-%1/very/long/path/credentials.json").arg(i)),
                                 QStringLiteral("发现明文凭据文件，其他用户可能读取，请尽快处理这一个很长的描述 %1").arg(i),
                                 QStringLiteral("建议改用凭据管理器"), i % 2 == 0);
    return PrivacyScanResult(items);
}

// The factories, by mode.
inline QHash<ScanMode, ScreenFactory> factories()
{
    QHash<ScanMode, ScreenFactory> f;
    // File screens start from their view's enginePorts() and override scan, move and desktop; any
    // port not set here stays as enginePorts() returned it.
    f.insert(ScanMode::largeFiles, [](const ScreenContext& c) -> QWidget* {
        auto ports = LargeFilesTabView::enginePorts();
        ports.scan = [](int minMB, const Platform::ScanStop&) { return largeFiles(minMB); };
        ports.move = nothingMoved;
        ports.desktop = quietDesktop();
        return new LargeFilesTabView(c, ports);
    });
    f.insert(ScanMode::installers, [](const ScreenContext& c) -> QWidget* {
        auto ports = InstallersTabView::enginePorts();
        ports.scan = [](const Platform::ScanStop&) { return installers(); };
        ports.move = nothingMoved;
        ports.desktop = quietDesktop();
        return new InstallersTabView(c, ports);
    });
    f.insert(ScanMode::downloads, [](const ScreenContext& c) -> QWidget* {
        auto ports = DownloadsTabView::enginePorts();
        ports.scan = [](const Platform::ScanStop&) { return downloads(); };
        ports.move = nothingMoved;
        ports.desktop = quietDesktop();
        return new DownloadsTabView(c, ports);
    });
    f.insert(ScanMode::duplicates, [](const ScreenContext& c) -> QWidget* {
        auto ports = DuplicateFilesTabView::enginePorts();
        ports.scan = [](const Platform::ScanStop&) { return duplicates(); };
        ports.move = nothingMoved;
        ports.desktop = quietDesktop();
        return new DuplicateFilesTabView(c, ports);
    });
    f.insert(ScanMode::largeFolders, [](const ScreenContext& c) -> QWidget* {
        auto ports = LargeFoldersTabView::enginePorts();
        ports.scan = [](int minMB, const Platform::ScanStop&) { return largeFolders(minMB); };
        ports.move = nothingMoved;
        ports.desktop = quietDesktop();
        return new LargeFoldersTabView(c, ports);
    });
    f.insert(ScanMode::trash, [](const ScreenContext& c) -> QWidget* {
        auto ports = TrashTabView::enginePorts();
        // The Trash scan takes no stop token; deleting and emptying return default-constructed
        // results.
        ports.scan = [] { return trash(); };
        ports.deleteBatch = [](const QStringList&) { return BatchResult{}; };
        ports.emptyTrash = [](const AsListed&) { return TrashService::EmptyResult{}; };
        ports.desktop = quietDesktop();
        return new TrashTabView(c, ports);
    });
    // The running-apps and monitor screens take no ScreenContext; their ports are built from
    // scratch, and terminate always answers false.
    f.insert(ScanMode::runningApps, [](const ScreenContext&) -> QWidget* {
        AppUsagePorts ports;
        ports.scan = [] { return runningApps(); };
        ports.terminate = [](const RunningAppItem&) { return false; };
        ports.settle = [] {};
        return new AppUsageTabView(ports);
    });
    f.insert(ScanMode::installedApps, [](const ScreenContext& c) -> QWidget* {
        auto ports = InstalledAppsTabView::enginePorts();
        ports.scan = [](const Platform::ScanStop&) { return installedApps(); };
        ports.move = nothingMoved;
        ports.desktop = quietDesktop();
        return new InstalledAppsTabView(c, ports);
    });
    f.insert(ScanMode::monitor, [](const ScreenContext&) -> QWidget* {
        MonitorPorts ports;
        ports.scan = [] { return AppFixtures::monitorResult(processes()); };
        ports.terminate = [](const ProcessPortItem&) { return false; };
        return new MonitorTabView(ports);
    });
    f.insert(ScanMode::oneClick, [](const ScreenContext& c) -> QWidget* {
        OneClickPorts ports;
        // The progress callback is never called; the shared one-click fixture keeps its other
        // parts while its cache and process sections are swapped for the long lists.
        ports.scan = [](const OneClickPorts::Progress&, const Platform::ScanStop&) {
            OneClickScanResult r = SweepFixtures::oneClick();
            r.cache = caches();
            r.processes = processes();
            return r;
        };
        ports.cleanCaches = nothingMoved;
        ports.endProcess = [](const ProcessPortItem&) { return false; };
        ports.disableAutostart = [](const AutostartItem& item) { return AutostartActionResult(false, item.name); };
        // Removing reuses the disable lambda, so both answer a failed AutostartActionResult
        // carrying the item's name.
        ports.removeAutostart = ports.disableAutostart;
        return new OneClickScanTabView(c, ports);
    });
    f.insert(ScanMode::deepClean, [](const ScreenContext& c) -> QWidget* {
        DeepCleanTabView::Ports ports;
        ports.cache.scan = [](const Platform::ScanStop&) { return caches(); };
        ports.cache.move = nothingMoved;
        ports.cache.desktop = quietDesktop();
        ports.residual.scan = [](const Platform::ScanStop&) { return residuals(); };
        ports.residual.move = nothingMoved;
        ports.residual.desktop = quietDesktop();
        // Held by shared_ptr and captured by all three lambdas so that add and remove change the
        // list that list() returns; each call of this factory starts a fresh list holding one
        // path.
        auto list = std::make_shared<QStringList>(QStringList{homePath(QStringLiteral("Projects/keep-me"))});
        ports.whiteList.list = [list] { return *list; };
        ports.whiteList.add = [list](const QString& p) { list->append(p); };
        ports.whiteList.remove = [list](const QString& p) { list->removeAll(p); };
        return new DeepCleanTabView(c, ports);
    });
    f.insert(ScanMode::privacy, [](const ScreenContext& c) -> QWidget* {
        PrivacyPorts ports;
        ports.scan = [](const Platform::ScanStop&) { return privacy(); };
        ports.move = [](const QStringList&) { return PrivacyService::MoveResult{}; };
        ports.desktop = quietDesktop();
        return new PrivacyTabView(c, ports);
    });
    return f;
}

// Replaces the factory of every registered mode that has a fixture one.
inline void registerFixtureScreens()
{
    // Takes the whole table once; a fixture for a mode that ScreenHost has no factory for is
    // skipped, never added.
    const auto all = factories();
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        if (ScreenHost::hasFactory(it.key()))
            ScreenHost::registerFactory(it.key(), it.value());
    }
}

} // namespace LayoutFixtures

namespace LayoutFixtures {

// Every screen frame of `screen`, the screen itself included (the deep
// clean screen holds its panes as frames of their own).
inline QList<ScreenFrame*> framesOf(QWidget* screen)
{
    // findChildren searches recursively, so nested panes are found too; the screen itself goes
    // first when it is also a frame.
    QList<ScreenFrame*> frames = screen->findChildren<ScreenFrame*>();
    if (auto* own = qobject_cast<ScreenFrame*>(screen))
        frames.prepend(own);
    return frames;
}

// True once every frame of the screen shows its scan's outcome (not the
// loading view, not the empty area before the first scan) and the
// one-click scan is in.
inline bool settled(QWidget* screen)
{
    // A one-click screen that is still scanning counts as unsettled, whatever its frames show.
    if (auto* oneClick = qobject_cast<OneClickScanTabView*>(screen); oneClick && oneClick->isScanning())
        return false;
    // Any frame in the loading or nothing state keeps the screen unsettled; a screen with no
    // frames counts as settled at once.
    for (ScreenFrame* frame : framesOf(screen)) {
        if (frame->content() == ScreenFrame::Content::loading || frame->content() == ScreenFrame::Content::nothing)
            return false;
    }
    return true;
}

// A result bar on every frame that has one, with a sentence long enough to
// wrap at the window's least width.
inline void showBars(QWidget* screen)
{
    for (ScreenFrame* frame : framesOf(screen)) {
        // Frames without a result bar are skipped; all the rest get the same long warning text.
        if (frame->resultBar())
            frame->setBar(BarMessage{QStringLiteral("已移入回收站 3 / 12 个条目，释放 1.2 GB；9 个条目未能移动："
                                                    "路径受保护、文件正在使用中或权限不足，详见清理报告中的每一行说明。"),
                                     BarKind::warn});
    }
}

} // namespace LayoutFixtures
