#include "engines/CacheScanner.h"

#include "engines/LargestFirst.h"
#include "engines/SweepFs.h"
#include "platform/EntryMeasure.h"
#include "platform/FileWalker.h"
#include "platform/TrashMove.h"
#include "platform/Platform.h"
#include "platform/UserFolders.h"
#include "safety/FileUtils.h"
#include "safety/ProtectedPaths.h"
#include "safety/WhiteListStore.h"

#include <QElapsedTimer>

#include <algorithm>

QString CacheServiceError::describe(Case c, const QString& payload, qint64 count)
{
    switch (c) {
    case Case::batchTooLarge:
        return QStringLiteral("单批移入上限 10 个条目，当前 ") + QString::number(count)
            + QStringLiteral(" 个");
    case Case::outsideCaches:
        return QStringLiteral("路径不在缓存目录内：") + payload;
    case Case::protectedPath:
        return QStringLiteral("路径位于受保护目录：") + payload;
    case Case::notExists:
        return QStringLiteral("条目不存在：") + payload;
    case Case::moveFailed:
        return QStringLiteral("移入回收站失败：") + payload;
    }
    return QString();
}

namespace CacheScanner {

QString cachesRoot()
{
    return Platform::userCachesFolder();
}

bool isSystemProtected(const QString& name)
{
    return name.toLower().startsWith(QLatin1String("com.apple."));
}

CacheScanResult scan()
{
    const QString root = cachesRoot();
    QElapsedTimer timer;
    timer.start();

    const FolderIdentity rootIdentity = Platform::folderIdentityOf(root);
    QStringList names;
    switch (SweepFs::listTop(root, names)) {
    case SweepFs::TopListing::missing:
        return CacheScanResult{.count = 0, .totalBytes = 0, .elapsedSec = 0, .permissionDenied = false,
                               .permissionErrors = 0, .items = {}};
    case SweepFs::TopListing::denied:
        return CacheScanResult{.count = 0, .totalBytes = 0, .elapsedSec = 0, .permissionDenied = true,
                               .permissionErrors = 1, .items = {}};
    case SweepFs::TopListing::failed:
        return CacheScanResult{.count = 0, .totalBytes = 0, .elapsedSec = double(timer.nsecsElapsed()) / 1e9,
                               .permissionDenied = false, .permissionErrors = 1, .items = {}};
    case SweepFs::TopListing::listed:
        break;
    }

    const WhiteListStore::Snapshot whitelist;
    // The protected places, and where the folder really lies, resolved once
    // for the whole listing.
    const ProtectedPaths::Resolved places = ProtectedPaths::resolve();
    // A key folder that leads to the root folder or to home keeps all.
    if (!places.leadsWide.isEmpty()) {
        CacheScanResult r;
        r.roots = {rootIdentity};
        r.keysNotice = ProtectedPaths::leadsWideText(places);
        return r;
    }
    const QString realRoot = ProtectedPaths::homeForm(Platform::FileWalker::realPath(root), places);
    QList<CacheItem> items;
    for (const QString& name : names) {
        if (name.startsWith(QLatin1Char('.')))
            continue;
        const QString path = root + QLatin1Char('/') + name;
        if (!SweepFs::existsFollowing(path))
            continue; // a dangling link, or gone meanwhile
        // Identified first, then measured through what was identified. A
        // link is moved as the link itself, so only its own size counts.
        const std::optional<Platform::MeasuredEntry> entry = Platform::measureEntry(path);
        if (!entry)
            continue; // gone meanwhile
        const bool isFolder = entry->isFolder() || (entry->isLink() && SweepFs::isDirFollowing(path));
        const qint64 size = entry->size;
        const QString date = FileUtils::dateString(QDateTime::fromMSecsSinceEpoch(entry->identity.mtimeMs));
        const QString kind = isFolder ? QStringLiteral("缓存目录") : QStringLiteral("缓存文件");
        const QStringList forms = realRoot.isEmpty() ? QStringList{path}
                                                     : QStringList{path, realRoot + QLatin1Char('/') + name};
        QString protectedFolder;
        const ProtectedBecause because =
            SweepFs::protectedBecause(isSystemProtected(name), Platform::isKeptCacheEntry(path), path, forms,
                                      whitelist, places, &protectedFolder);
        const bool isProtected = because != ProtectedBecause::notProtected;
        items.append(CacheItem(path, name, size, date, kind, isProtected));
        items.last().identity = entry->identity;
        items.last().protectedBecause = because;
        items.last().protectedFolder = protectedFolder;
        // A folder that cannot be read has no size to show and would not
        // move: it is listed as such, never as cleanable.
        items.last().isUnreadable = !isProtected && entry->isFolder() && !SweepFs::isReadableFolder(path);
    }

    const qint64 total = sortLargestFirst(items);
    return CacheScanResult{.count = items.size(), .totalBytes = total,
                           .elapsedSec = double(timer.nsecsElapsed()) / 1e9, .permissionDenied = false,
                           .permissionErrors = 0, .items = items, .roots = {rootIdentity},
                           .whitelistTrouble = whitelist.trouble() ? WhiteListStore::troubleText(*whitelist.trouble())
                                                                   : QString()};
}

MoveResult moveToTrash(const QStringList& paths, const AsListed& listed)
{
    if (paths.size() > maxBatch)
        throw CacheServiceError::batchTooLarge(paths.size());
    if (paths.isEmpty())
        throw CacheServiceError::notExists(QStringLiteral("空路径列表"));

    SweepFs::RootedMove how;
    how.root = cachesRoot();
    // An entry that is or holds a protected folder where it really lies (or
    // a user folder) stays, judged with the places resolved once per batch;
    // the move judges the item it holds again.
    const ProtectedPaths::Resolved places = ProtectedPaths::resolve();
    const QString realRoot = ProtectedPaths::homeForm(Platform::FileWalker::realPath(how.root), places);
    how.isProtectedName = [root = how.root, realRoot, places](const QString& name) {
        const QString path = root + QLatin1Char('/') + name;
        return isSystemProtected(name) || Platform::isKeptCacheEntry(path)
            || ProtectedPaths::holdsProtected(path, places)
            || (!realRoot.isEmpty() && ProtectedPaths::holdsProtected(realRoot + QLatin1Char('/') + name, places));
    };
    how.sizeOf = SweepFs::entrySize;
    how.listed = listed;
    // The places resolved for the names are the batch's: the move does
    // not resolve them again.
    how.places = places;
    how.describe = [](SweepFs::MoveFault fault, const QString& payload) {
        switch (fault) {
        case SweepFs::MoveFault::outsideRoot:
            return CacheServiceError::outsideCaches(payload).description();
        case SweepFs::MoveFault::protectedEntry:
            return CacheServiceError::protectedPath(payload).description();
        case SweepFs::MoveFault::notExists:
            return CacheServiceError::notExists(payload).description();
        case SweepFs::MoveFault::moveFailed:
            break;
        }
        return CacheServiceError::moveFailed(payload).description();
    };
    return SweepFs::moveUnderRoot(paths, how);
}

} // namespace CacheScanner
