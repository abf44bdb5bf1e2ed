#include "engines/LargeFolderScanner.h"

#include "engines/FolderClassifier.h"
#include "engines/FolderEngineSupport.h"
#include "engines/LargestFirst.h"
#include "engines/TrashMoveOutcome.h"
#include "platform/EntryMeasure.h"
#include "platform/FileOps.h"
#include "platform/PathUtils.h"
#include "platform/Platform.h"
#include "platform/ProtectedPlaces.h"
#include "platform/Trash.h"
#include "platform/FileWalker.h"
#include "platform/UserFolders.h"
#include "safety/FileUtils.h"
#include "safety/ProtectedPaths.h"
#include "safety/SafetyClassifier.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPair>
#include <QSet>

#include <algorithm>
#include <optional>

namespace LargeFolderScanner {

namespace {

using namespace FolderEngineSupport;

LargeFolder makeFolder(const QString& path, qint64 size, const QString& home)
{
    const QString name = Platform::lastPathComponent(path);
    const FolderClassifier::Info info = FolderClassifier::classify(path, home);
    const bool safe = SafetyClassifier::isSafeFolder(path, name, info.category, info.advice);
    return LargeFolder{.path = path, .display = displayPath(path, home), .name = name, .size = size,
                       .category = info.category, .purpose = info.purpose, .advice = info.advice,
                       .appHint = info.appHint, .safe = safe};
}

LargeFolder makeTimedOutFolder(const QString& path, const QString& home)
{
    return LargeFolder{.path = path, .display = displayPath(path, home),
                       .name = Platform::lastPathComponent(path), .size = 0,
                       .category = QStringLiteral("unknown"),
                       .purpose = QStringLiteral("目录扫描超时（可能占用大量空间，建议手动查看）"),
                       .advice = QStringLiteral("caution"), .appHint = std::nullopt, .safe = false};
}

// (device, inode): two paths of one file are counted once.
QPair<quint64, quint64> fileKey(const struct stat& st)
{
    return {quint64(st.st_dev), quint64(st.st_ino)};
}

} // namespace

namespace {

QStringList skipSetFor(const QString& home)
{
    return {QStringLiteral("/Users"),
            home,
            home + QStringLiteral("/Library"),
            home + QStringLiteral("/Library/Caches"),
            home + QStringLiteral("/Library/Application Support"),
            home + QStringLiteral("/Library/Containers"),
            home + QStringLiteral("/Library/Group Containers"),
            home + QStringLiteral("/Library/Developer"),
            QStringLiteral("/Library"),
            QStringLiteral("/System"),
            QStringLiteral("/System/Library"),
            QStringLiteral("/System/Volumes"),
            QStringLiteral("/System/Volumes/Data")};
}

} // namespace

QStringList fallbackFolders()
{
    const QString home = Platform::homePath();
    return {home,
            home + QStringLiteral("/.quirmdale"),
            home + QStringLiteral("/.cache"),
            home + QStringLiteral("/Library"),
            home + QStringLiteral("/Library/Caches"),
            home + QStringLiteral("/Library/Application Support"),
            home + QStringLiteral("/Library/Containers"),
            home + QStringLiteral("/Library/Group Containers"),
            QStringLiteral("/Library")};
}

namespace {

// What one walk of home gives where there is no search index: every
// regular file larger than fileMinBytes (in walk order), and the sizes of
// the measured folders that lie in home, as du would give them.
// A large file found: its path, its size and (device, inode).
struct FoundFile {
    QString path;
    qint64 size = 0;
    QPair<quint64, quint64> key;
};

struct HomeWalk {
    QList<FoundFile> largeFiles; // as the walk read them
    QHash<QString, qint64> measured;
    // The folders a listed folder can be (up to four levels below home),
    // each identified as the walk held it while adding up what lies in it.
    QHash<QString, EntryIdentity> identities;
    bool stopped = false;
};

// Allocated bytes as `du -sk` prints them (whole KiB, rounded up) x 1024.
qint64 duFigure(qint64 allocatedBytes)
{
    return (allocatedBytes + 1023) / 1024 * 1024;
}

HomeWalk walkHome(const QString& home, const QStringList& measure, const Platform::ScanStop& stop)
{
    Platform::FileWalker::Options options;
    options.regularFilesOnly = true;
    options.oneEntryPerFile = true;
    options.movableOnly = true;
    options.minFileSize = fileMinBytes + 1;
    options.measureAllocated = true;
    options.allocatedTotalsFor = QSet<QString>(measure.cbegin(), measure.cend());
    options.identifyFoldersDepth = 4;
    const Platform::FileWalker::Result walked = Platform::FileWalker::walk(home, options, stop);
    HomeWalk out;
    out.stopped = walked.stopped;
    out.identities = walked.folderIdentities;
    out.largeFiles.reserve(walked.entries.size());
    for (const Platform::FileWalker::Entry& e : walked.entries)
        out.largeFiles.append(FoundFile{e.path, e.size, {e.device, e.inode}});
    for (auto it = walked.allocatedTotals.cbegin(); it != walked.allocatedTotals.cend(); ++it)
        out.measured.insert(it.key(), duFigure(it.value()));
    if (!walked.rootUnreadable)
        out.measured.insert(home, duFigure(walked.allocatedBytes));
    return out;
}

// A folder outside home measured by a walk of its own, as `du -sk -x`
// would; nothing when it cannot be listed or the walk was stopped.
std::optional<qint64> walkedSize(const QString& folder, const Platform::ScanStop& stop)
{
    Platform::FileWalker::Options options;
    options.collectEntries = false;
    options.followRootLink = false;
    options.movableOnly = true;
    options.measureAllocated = true;
    const Platform::FileWalker::Result walked = Platform::FileWalker::walk(folder, options, stop);
    if (walked.rootUnreadable || walked.stopped)
        return std::nullopt;
    return duFigure(walked.allocatedBytes);
}

// The depths are counted from the home folder's own depth for a file in
// home (a home at /home/name starts at 2, as the fixed rule does; /root at
// 1, /var/home/name at 3), and from 2 for any other file.
QString keyFolderWith(const QString& filePath, const QString& home, const QSet<QString>& skipped)
{
    const QString path = Platform::withoutTrailingSlash(filePath);
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const int n = int(parts.size());
    int first = 2;
    if (home != QLatin1String("/") && !home.isEmpty() && path.startsWith(home + QLatin1Char('/')))
        first = std::max(1, int(home.split(QLatin1Char('/'), Qt::SkipEmptyParts).size()));
    if (n < first)
        return path;
    const auto prefix = [&parts](int depth) {
        return QLatin1Char('/') + QStringList(parts.mid(0, depth)).join(QLatin1Char('/'));
    };
    for (int d = first; d <= std::min(n, first + 3); ++d) {
        const QString candidate = prefix(d);
        if (!skipped.contains(candidate))
            return candidate;
    }
    return n > first + 4 ? prefix(first + 4) : path;
}

QSet<QString> skippedFor(const QString& home)
{
    const QStringList skip = skipSetFor(home);
    return QSet<QString>(skip.cbegin(), skip.cend());
}

} // namespace

QString keyFolderFor(const QString& filePath, const QString& home)
{
    return keyFolderWith(filePath, home, skippedFor(home));
}

LargeFolderScanResult scan(int minMB, double timeoutPerDir, const Platform::ScanStop& stop)
{
    QElapsedTimer clock;
    clock.start();
    const qint64 threshold = qint64(minMB) * 1048576;
    const QString home = Platform::homePath();

    // A key folder that leads to the root folder or to home keeps every
    // folder: nothing is offered.
    if (const ProtectedPaths::Resolved places = ProtectedPaths::resolve(); !places.leadsWide.isEmpty()) {
        LargeFolderScanResult r;
        r.minMB = minMB;
        r.keysNotice = ProtectedPaths::leadsWideText(places);
        return r;
    }
    const FolderIdentity root = Platform::folderIdentityOf(home);
    if (!Platform::listFolderNames(home))
        return LargeFolderScanResult{.minMB = minMB, .count = 0, .totalBytes = 0, .elapsedSec = 0,
                                     .scannedCount = 0, .timeoutCount = 0, .permissionDenied = true,
                                     .items = {}};

    // The index pass: Spotlight, or where there is none our own walk of
    // home (hidden folders included, links not followed, each file once),
    // which measures the fallback folders inside home on the way.
    const bool indexed = Platform::hasSearchIndex();
    const QStringList fallback = fallbackFolders();
    HomeWalk walked;
    if (!indexed)
        walked = walkHome(home, fallback, stop);
    QList<FoundFile> found;
    qint64 scannedCount = 0;
    if (indexed) {
        const QStringList lines = FileUtils::runCommand(
            Platform::toolPath(Platform::Tool::Mdfind),
            {QStringLiteral("-onlyin"), QStringLiteral("/"), QStringLiteral("kMDItemFSSize > %1").arg(fileMinBytes)},
            mdfindTimeout);
        scannedCount = lines.size();
        for (const QString& line : lines) {
            // Only absolute paths: a relative line would be read against
            // the working folder.
            if (!line.startsWith(QLatin1Char('/')))
                continue;
            // "a/" names the same item as "a"; a file is not readable as "a/".
            const QString path = Platform::withoutTrailingSlash(line);
            if (const auto st = linkStat(path))
                found.append(FoundFile{path, qint64(st->st_size), fileKey(*st)});
        }
    } else {
        // What the walk read, through the folders it held: never looked
        // up again by path.
        found = walked.largeFiles;
        scannedCount = found.size();
    }

    const QSet<QString> skipped = skippedFor(home);
    QHash<QString, qint64> sums;
    QSet<QPair<quint64, quint64>> seenFiles;
    for (const FoundFile& file : found) {
        if (seenFiles.contains(file.key))
            continue;
        seenFiles.insert(file.key);
        sums[keyFolderWith(file.path, home, skipped)] += file.size;
    }

    QStringList keys = sums.keys();
    std::sort(keys.begin(), keys.end());
    QList<LargeFolder> folders;
    for (const QString& key : keys) {
        const qint64 size = sums.value(key);
        if (size >= threshold)
            folders.append(makeFolder(key, size, home));
    }

    // The du pass, for what the index misses. Without an index the walk
    // above has measured the folders in home already; one outside home
    // gets a walk of its own.
    qint64 timeoutCount = 0;
    QList<LargeFolder> measured;
    QStringList existing;
    for (const QString& folder : fallback) {
        if (targetStat(folder))
            existing.append(folder);
    }
    bool skipFallback = false;
    if (folders.size() >= 20) {
        QSet<QString> found;
        for (const LargeFolder& f : folders)
            found.insert(f.path);
        skipFallback = std::all_of(existing.cbegin(), existing.cend(),
                                   [&found](const QString& p) { return found.contains(p); });
    }
    if (!skipFallback) {
        for (const QString& folder : existing) {
            if (stop.stopRequested() || walked.stopped)
                break;
            if (!indexed) {
                // One the walk did not enter (outside home, another
                // mount, a link) is measured on its own.
                const std::optional<qint64> bytes = walked.measured.contains(folder)
                                                        ? std::optional<qint64>(walked.measured.value(folder))
                                                        : walkedSize(folder, stop);
                if (bytes && *bytes >= threshold)
                    measured.append(makeFolder(folder, *bytes, home));
                continue;
            }
            const auto [bytes, timedOut] = FileUtils::duSize(folder, timeoutPerDir);
            if (timedOut) {
                measured.append(makeTimedOutFolder(folder, home));
                ++timeoutCount;
            } else if (bytes >= threshold) {
                measured.append(makeFolder(folder, bytes, home));
            }
        }
    }

    // Merge by path: a measured folder is added when new and replaces an
    // indexed one only when it is strictly larger.
    for (const LargeFolder& m : measured) {
        auto it = std::find_if(folders.begin(), folders.end(),
                               [&m](const LargeFolder& f) { return f.path == m.path; });
        if (it == folders.end())
            folders.append(m);
        else if (m.size > it->size)
            *it = m;
    }

    const qint64 total = sortLargestFirst(folders);
    // What each listed folder is, for the move to hold it to: as the walk
    // held it while adding up what lies in it; one the walk did not enter
    // (a search index gave the sizes, or it lies outside home) is read now.
    for (LargeFolder& f : folders) {
        const auto walkedAs = walked.identities.constFind(f.path);
        f.identity = walkedAs != walked.identities.cend() ? *walkedAs : Platform::entryIdentityOf(f.path);
    }
    const double elapsed = double(clock.nsecsElapsed()) / 1e9;
    return LargeFolderScanResult{.minMB = minMB, .count = folders.size(), .totalBytes = total,
                                 .elapsedSec = elapsed, .scannedCount = scannedCount,
                                 .timeoutCount = timeoutCount, .permissionDenied = false, .items = folders,
                                 .roots = {root}};
}

namespace {

// The one place rule of a move, whatever the folder holds: a protected
// place, or a folder that is or holds a protected folder (as written or
// where it really lies: a protected folder of home may be a link to a
// folder deep inside another folder of home), a user folder of home, home
// itself or the Trash; or a folder inside a user folder (a setting may put
// one deeper, as ~/媒体/音乐: moving ~/媒体 would move it whole). Judged on
// the path as written, on the place it really lies in, and on the item
// held, with the places resolved once.
bool refusedPlace(const QString& place, const ProtectedPaths::Resolved& protectedNow)
{
    return ProtectedPaths::isProtected(place, protectedNow) || ProtectedPaths::holdsProtected(place, protectedNow)
        || ProtectedPaths::liesInUserFolder(place, protectedNow);
}

} // namespace

namespace {

bool isProtectedFolderIn(const QString& path, const ProtectedPaths::Resolved& protectedNow)
{
    if (path.isEmpty() || path.contains(QChar(u'\0')))
        return true;
    const QString standardized = Platform::standardizeFileUrlPath(path);
    if (refusedPlace(standardized, protectedNow))
        return true;
    const auto real = realParentForm(standardized);
    return real && refusedPlace(*real, protectedNow);
}

} // namespace

bool isProtectedFolder(const QString& path)
{
    return isProtectedFolderIn(path, ProtectedPaths::resolve());
}

QStringList protectedAmong(const QStringList& paths)
{
    const ProtectedPaths::Resolved protectedNow = ProtectedPaths::resolve();
    QStringList found;
    for (const QString& path : paths) {
        if (isProtectedFolderIn(path, protectedNow))
            found.append(path);
    }
    return found;
}

MoveResult moveToTrash(const QStringList& paths, const AsListed& listed)
{
    if (paths.size() > LargeFileScanner::maxBatch)
        throw LargeFileServiceError::batchTooLarge(paths.size());
    if (paths.isEmpty())
        throw LargeFileServiceError::notExists(QStringLiteral("空路径列表"));

    const QString home = Platform::homePath();
    const ProtectedPaths::Resolved protectedNow = ProtectedPaths::resolve();
    return TrashMoveOutcome::moveEach(paths, listed, LargeFileScanner::moveTexts(), [&](const QString& path) {
        using TrashMoveOutcome::PathMove;
        const auto refuse = [](const LargeFileServiceError& e) { return PathMove::refused(e.description()); };
        const QString standardized = Platform::standardizeFileUrlPath(path);
        if (!standardized.startsWith(home + QLatin1Char('/')))
            return refuse(LargeFileServiceError::outsideHome(path));
        if (refusedPlace(standardized, protectedNow))
            return refuse(LargeFileServiceError::protectedPath(path));
        // The folder the path really lies in, links resolved.
        // Something must be there, links resolved: a link leading
        // nowhere counts as missing.
        const auto real = realParentForm(standardized);
        if (!real || !targetStat(standardized))
            return refuse(LargeFileServiceError::notExists(path));
        if (refusedPlace(*real, protectedNow))
            return refuse(LargeFileServiceError::protectedPath(path));
        if (!isFolderFollowingLinks(standardized))
            return refuse(LargeFileServiceError::notRegularFile(path));

        PathMove move;
        move.root = home;
        move.path = standardized;
        move.check = [path, &protectedNow](const Platform::HeldItem& held) {
            if (!held.target)
                return LargeFileServiceError::notExists(path).description();
            if (refusedPlace(held.homeFormPath, protectedNow))
                return LargeFileServiceError::protectedPath(path).description();
            if (!S_ISDIR(held.target->st_mode))
                return LargeFileServiceError::notRegularFile(path).description();
            return QString();
        };
        move.sizeOf = Platform::sizeOfEntry;
        return move;
    }, protectedNow);
}

} // namespace LargeFolderScanner
