#include "engines/DownloadScanner.h"
#include "platform/PathBytes.h"

#include "engines/FolderEngineSupport.h"
#include "engines/LargestFirst.h"
#include "engines/TrashMoveOutcome.h"
#include "platform/EntryMeasure.h"
#include "platform/FileOps.h"
#include "platform/FileWalker.h"
#include "platform/PathUtils.h"
#include "platform/Platform.h"
#include "platform/TrashMove.h"
#include "platform/TrashMoveIdentity.h"
#include "safety/ProtectedPaths.h"
#include "safety/SafetyClassifier.h"

#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>

#include <algorithm>

// ---- DownloadServiceError ---------------------------------------------------

QString DownloadServiceError::describe(Case c, const QString& payload, qint64 count)
{
    switch (c) {
    case Case::batchTooLarge:
        return QStringLiteral("单批移入上限 10 个条目，当前 ") + QString::number(count) + QStringLiteral(" 个");
    case Case::outsideDownloads:
        return QStringLiteral("路径不在下载目录内：") + payload;
    case Case::protectedPath:
        return QStringLiteral("路径位于受保护目录：") + payload;
    case Case::notExists:
        return QStringLiteral("条目不存在：") + payload;
    case Case::moveFailed:
        return QStringLiteral("移入回收站失败：") + payload;
    }
    return QString();
}

// ---- DownloadScanner -----------------------------------------------------------

namespace DownloadScanner {

namespace {

using namespace FolderEngineSupport;

// The one place rule of the scan and the move: a protected place, or a
// folder that is or holds a protected folder (as written or where it
// really lies: a protected folder of home may be a link to a folder in
// Downloads), a user folder of home (a setting may put one inside
// Downloads), home itself or the Trash. Judged on the path as written, on
// the place it really lies in, and on the item held, with the places
// resolved once: nothing here reads the disk.
bool refusedPlace(const QString& place, const ProtectedPaths::Resolved& protectedNow)
{
    return ProtectedPaths::isProtected(place, protectedNow) || ProtectedPaths::holdsProtected(place, protectedNow);
}

QString kindOf(const QString& name, bool isFolder)
{
    if (isFolder)
        return QStringLiteral("文件夹");
    return Platform::pathExtension(name).toUpper() + QStringLiteral(" 文件");
}

} // namespace

QString downloadsRoot()
{
    return Platform::downloadsScanRoot();
}

DownloadScanResult scan()
{
    QElapsedTimer clock;
    clock.start();
    const QString root = downloadsRoot();
    const QString home = Platform::homePath();

    struct stat rootStat;
    if (::stat(Platform::pathBytes(root).constData(), &rootStat) != 0) {
        // Missing: simply empty. There but out of reach: no permission.
        if (errno == ENOENT || errno == ENOTDIR)
            return DownloadScanResult{.count = 0, .totalBytes = 0, .elapsedSec = 0, .permissionDenied = false,
                                      .permissionErrors = 0, .items = {}};
        return DownloadScanResult{.count = 0, .totalBytes = 0, .elapsedSec = 0, .permissionDenied = true,
                                  .permissionErrors = 1, .items = {}};
    }
    const FolderIdentity rootIdentity = Platform::folderIdentityOf(root);
    const auto names = Platform::listFolderNames(root);
    if (!names)
        return DownloadScanResult{.count = 0, .totalBytes = 0, .elapsedSec = 0, .permissionDenied = true,
                                  .permissionErrors = 1, .items = {}};

    // The places, and where the folder really lies, are resolved once for
    // the whole listing: each entry lies in that folder.
    const ProtectedPaths::Resolved protectedNow = ProtectedPaths::resolve();
    // A key folder that leads to the root folder or to home keeps all.
    if (!protectedNow.leadsWide.isEmpty()) {
        DownloadScanResult r;
        r.roots = {rootIdentity};
        r.keysNotice = ProtectedPaths::leadsWideText(protectedNow);
        return r;
    }
    const QString realRoot = ProtectedPaths::homeForm(Platform::FileWalker::realPath(root), protectedNow);
    // The folder itself in a protected place (a home under a system
    // prefix): nothing in it is offered, and the screen says why.
    const bool folderProtected = ProtectedPaths::isProtected(root, protectedNow)
        || (!realRoot.isEmpty() && ProtectedPaths::isProtected(realRoot, protectedNow));
    qint64 protectedCount = 0;
    QList<DownloadItem> items;
    for (const QString& name : *names) {
        if (name.startsWith(QLatin1Char('.')))
            continue;
        const QString path = root + QLatin1Char('/') + name;
        if (refusedPlace(path, protectedNow)
            || (!realRoot.isEmpty() && refusedPlace(realRoot + QLatin1Char('/') + name, protectedNow))) {
            ++protectedCount;
            continue;
        }
        // What a move is held to, read first and measured through (a
        // folder keeps its handle while downloads land in it): the size
        // listed is the identified item's, whatever the name holds since.
        const std::optional<Platform::MeasuredEntry> own = Platform::measureEntry(path);
        if (!own)
            continue;
        // Something must be there, links resolved: a link whose target is
        // missing is left out.
        const auto target = own->isLink() ? targetStat(path) : std::optional<struct stat>(own->own);
        if (!target)
            continue;
        const bool isFolder = S_ISDIR(target->st_mode);
        // Name and place as path text: the rows and the confirmation show
        // them (Platform::shownPath), once.
        items.append(DownloadItem(path, name, own->size, modificationDay(own->own), kindOf(name, isFolder),
                                  displayPath(path, home), SafetyClassifier::isSafeFile(path, name)));
        items.last().identity = own->identity;
    }

    const qint64 total = sortLargestFirst(items);
    return DownloadScanResult{.count = items.size(), .totalBytes = total,
                              .elapsedSec = double(clock.nsecsElapsed()) / 1e9, .permissionDenied = false,
                              .permissionErrors = 0, .items = items, .roots = {rootIdentity},
                              .protectedCount = protectedCount, .folderProtected = folderProtected};
}

MoveResult moveToTrash(const QStringList& paths, const AsListed& listed)
{
    if (paths.size() > maxBatch)
        throw DownloadServiceError::batchTooLarge(paths.size());
    if (paths.isEmpty())
        throw DownloadServiceError::notExists(QStringLiteral("空路径列表"));

    static const TrashMoveOutcome::Texts texts{
        .notExists = [](const QString& path) { return DownloadServiceError::notExists(path).description(); },
        .outsideRoot = [](const QString& path) { return DownloadServiceError::outsideDownloads(path).description(); },
        .moveFailed = [](const QString& reason) { return DownloadServiceError::moveFailed(reason).description(); },
    };
    const QString root = downloadsRoot();
    const ProtectedPaths::Resolved protectedNow = ProtectedPaths::resolve();
    return TrashMoveOutcome::moveEach(paths, listed, texts, [&](const QString& path) {
        using TrashMoveOutcome::PathMove;
        const auto refuse = [](const DownloadServiceError& e) { return PathMove::refused(e.description()); };
        const QString standardized = Platform::standardizeFileUrlPath(path);
        // Only entries strictly below the folder; never the folder itself.
        if (!standardized.startsWith(root + QLatin1Char('/')))
            return refuse(DownloadServiceError::outsideDownloads(path));
        if (refusedPlace(standardized, protectedNow))
            return refuse(DownloadServiceError::protectedPath(path));
        // The folder the entry really lies in, links resolved.
        // Something must be there, links resolved: a link whose target
        // is missing counts as missing, as in the scan.
        const auto real = realParentForm(standardized);
        const auto st = linkStat(standardized);
        if (!real || !st || !targetStat(standardized))
            return refuse(DownloadServiceError::notExists(path));
        if (refusedPlace(*real, protectedNow))
            return refuse(DownloadServiceError::protectedPath(path));

        PathMove move;
        move.root = root;
        move.path = standardized;
        move.check = [path, &protectedNow](const Platform::HeldItem& held) {
            if (!held.target)
                return DownloadServiceError::notExists(path).description();
            if (refusedPlace(held.homeFormPath, protectedNow))
                return DownloadServiceError::protectedPath(path).description();
            return QString();
        };
        move.sizeOf = Platform::sizeOfEntry;
        return move;
    }, protectedNow);
}

} // namespace DownloadScanner
