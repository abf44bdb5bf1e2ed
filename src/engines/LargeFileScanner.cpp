/*
 * Finds the files of at least a given size under the home folder and moves chosen files to the
 * Trash, with the sentences of its error type for each outcome. scan resolves the protected places
 * once and, when a key folder leads wide, returns only a notice without walking. Otherwise it
 * walks home, skipping hidden and excluded folders and identifying each file as it reads it, then
 * drops protected entries, sorts largest first and keeps at most limit of them. moveToTrash passes
 * each batch to the shared home move, which uses the texts that moveTexts builds once.
 */
#include "engines/LargeFileScanner.h"

#include "engines/FolderEngineSupport.h"
#include "engines/HomeWalkSupport.h"
#include "engines/TrashMoveOutcome.h"
#include "platform/FileWalker.h"
#include "platform/Platform.h"
#include "safety/SafetyClassifier.h"

#include <QElapsedTimer>

// ---- LargeFileServiceError --------------------------------------------------

QString LargeFileServiceError::describe(Case c, const QString& payload, qint64 count)
{
    // Each case has its own sentence: the batch case shows count and ignores payload, and every
    // other case appends payload. The batch sentence writes the limit as a fixed number, so it
    // must change along with maxBatch.
    switch (c) {
    case Case::batchTooLarge:
        return QStringLiteral("单批移入上限 10 个文件，当前 ") + QString::number(count) + QStringLiteral(" 个");
    case Case::outsideHome:
        return QStringLiteral("路径不在主目录内：") + payload;
    case Case::protectedPath:
        return QStringLiteral("路径位于受保护目录：") + payload;
    case Case::notExists:
        return QStringLiteral("文件不存在：") + payload;
    case Case::notRegularFile:
        return QStringLiteral("不是普通文件：") + payload;
    case Case::moveFailed:
        return QStringLiteral("移入回收站失败：") + payload;
    }
    // Reached only when c holds a value outside the listed cases, and gives an empty string.
    return QString();
}

// ---- LargeFileScanner -------------------------------------------------------

namespace LargeFileScanner {

QSet<QString> excludeDirs()
{
    const QString home = Platform::homePath();
    // Each name begins with "/", so it appends directly: a home of "/home/a" gives
    // "/home/a/.cache".
    static const char* const names[] = {"/Library", "/.Trash", "/.cache", "/.npm",
                                        "/.gradle", "/.m2",    "/.docker", "/node_modules"};
    QSet<QString> set;
    for (const char* name : names)
        set.insert(home + QLatin1String(name));
    return set;
}

LargeScanResult scan(int minMB, int limit, const Platform::ScanStop& stop)
{
    QElapsedTimer timer;
    timer.start();
    const QString home = Platform::homePath();
    // minMB is widened to qint64 before multiplying, so large values do not overflow int; 100
    // gives 104857600 bytes.
    const qint64 threshold = qint64(minMB) * 1048576;

    // The protected places, resolved once for the walk: a key folder that
    // leads to the root folder or to home keeps everything.
    const ProtectedPaths::Resolved protectedNow = HomeWalk::protectedFolders();
    if (!protectedNow.leadsWide.isEmpty()) {
        // Only minMB and the notice are filled in: the count is zero and there are no items.
        LargeScanResult r;
        r.minMB = minMB;
        r.keysNotice = ProtectedPaths::leadsWideText(protectedNow);
        return r;
    }
    Platform::FileWalker::Options options;
    options.skipHiddenFolders = true;
    options.excludedFolders = HomeWalk::walkExcludedFolders(protectedNow);
    options.minFileSize = threshold;
    options.oneEntryPerFile = true;
    options.movableOnly = true;
    // Each file identified as the walk reads it: the size listed and the
    // identity a move is held to are one read of one item.
    options.identifyEntries = true;
    const FolderIdentity root = Platform::folderIdentityOf(home);
    Platform::FileWalker::Result walked = Platform::FileWalker::walk(home, options, stop);
    // An unreadable home counts as one permission error with no items and an elapsed time of 0.
    if (walked.rootUnreadable)
        return LargeScanResult{.minMB = minMB, .count = 0, .totalBytes = 0, .elapsedSec = 0,
                               .permissionDenied = true, .permissionErrors = 1, .items = {}};

    // A reference, so dropping and sorting change the walk's own list in place rather than a copy.
    QList<Platform::FileWalker::Entry>& found = walked.entries;
    HomeWalk::dropProtected(found, protectedNow);
    HomeWalk::sortBySizeDescending(found);
    const qsizetype kept = HomeWalk::keptCount(found.size(), limit);

    QList<LargeFile> items;
    items.reserve(kept);
    qint64 total = 0;
    for (qsizetype i = 0; i < kept; ++i) {
        const Platform::FileWalker::Entry& e = found.at(i);
        items.append(LargeFile(e.path, e.name, e.size, HomeWalk::dateText(e.mtimeMs, e.hasMtime),
                               FolderEngineSupport::displayPath(e.path, home),
                               SafetyClassifier::isSafeFile(e.path, e.name)));
        // The identity from the walk's read is kept, so a later move can be held to the item that
        // was listed.
        items.last().identity = e.identity;
        total += e.size;
    }
    const double elapsed = double(timer.nsecsElapsed()) / 1e9;
    const qint64 count = items.size();
    return LargeScanResult{.minMB = minMB, .count = count, .totalBytes = total, .elapsedSec = elapsed,
                           .permissionDenied = false, .permissionErrors = walked.unreadableFolders,
                           .items = std::move(items), .roots = {root}};
}

const TrashMoveOutcome::Texts& moveTexts()
{
    // Built on the first call and shared by every caller; it holds sentences for three outcomes
    // only.
    static const TrashMoveOutcome::Texts texts{
        .notExists = [](const QString& path) { return LargeFileServiceError::notExists(path).description(); },
        .outsideRoot = [](const QString& path) { return LargeFileServiceError::outsideHome(path).description(); },
        .moveFailed = [](const QString& reason) { return LargeFileServiceError::moveFailed(reason).description(); },
    };
    return texts;
}

MoveResult moveToTrash(const QStringList& paths, const AsListed& listed)
{
    // Passes false where the installer engine's move passes true to the same call.
    return HomeWalk::moveHomeItems(paths, false, listed);
}

} // namespace LargeFileScanner
