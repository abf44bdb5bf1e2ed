/*
 * Lists the top-level folders of each leftover folder the platform names, measures each one,
 * judges whether it is protected, and flags as suspect those whose lower-cased name matches no
 * installed application id. scan resolves the protected places and takes one whitelist snapshot
 * for the whole listing, and it stops early with only a notice when a key folder leads wide.
 * moveToTrash first rejects oversized or empty batches. It then sends each path, one at a time, to
 * SweepFs::moveUnderRoot with the leftover folder it lies in as the root. The move's protection
 * test there checks each name both as written and where the root really lies.
 */
#include "engines/ResidualScanner.h"

#include "engines/LargestFirst.h"
#include "engines/SweepFs.h"
#include "platform/EntryMeasure.h"
#include "platform/FileWalker.h"
#include "platform/TrashMove.h"
#include "platform/PathUtils.h"
#include "platform/PlaceTexts.h"
#include "platform/Platform.h"
#include "platform/UserFolders.h"
#include "platform/PlistReader.h"
#include "safety/FileUtils.h"
#include "safety/ProtectedPaths.h"
#include "safety/WhiteListStore.h"

#include <QElapsedTimer>

#include <algorithm>

// The count is used only for batchTooLarge, and the payload for every other case; batchTooLarge
// with count 12 reads "…当前 12 个".
QString ResidualServiceError::describe(Case c, const QString& payload, qint64 count)
{
    switch (c) {
    case Case::batchTooLarge:
        return QStringLiteral("单批移入上限 10 个目录，当前 ") + QString::number(count)
            + QStringLiteral(" 个");
    case Case::outsideSupport:
        return Platform::placeText(QStringLiteral("路径不在应用支持目录内：")) + payload;
    case Case::protectedPath:
        return QStringLiteral("路径位于受保护目录：") + payload;
    case Case::notExists:
        return QStringLiteral("目录不存在：") + payload;
    case Case::moveFailed:
        return QStringLiteral("移入回收站失败：") + payload;
    }
    // Reached only for a value outside the named cases.
    return QString();
}

namespace ResidualScanner {

QString supportRoot()
{
    const QList<Platform::LeftoverFolder> folders = Platform::leftoverFolders();
    // Empty when the platform names no leftover folder.
    return folders.isEmpty() ? QString() : folders.constFirst().path;
}

bool isProtectedName(const QString& name)
{
    const QString lower = name.toLower();
    return lower.startsWith(QLatin1String("com.apple.")) || lower.startsWith(QLatin1String("tolvra"));
}

// Both the bundle identifier and the bundle's own file name (for example "foo.app") are added,
// lower-cased. Both are added only when the bundle's info can be read, and a folder that cannot be
// listed is skipped.
QSet<QString> installedBundleIDs()
{
    QSet<QString> ids;
    const QStringList folders = {
        Platform::systemFolder(Platform::SystemFolder::Applications),
        Platform::homePath() + QStringLiteral("/Applications"),
        Platform::systemFolder(Platform::SystemFolder::SystemApplications),
    };
    for (const QString& folder : folders) {
        const std::optional<QStringList> names = SweepFs::listNames(folder);
        if (!names)
            continue;
        for (const QString& name : *names) {
            const QString lower = name.toLower();
            if (!lower.endsWith(QLatin1String(".app")) && !lower.endsWith(QLatin1String(".bundle")))
                continue;
            const std::optional<QVariantMap> dict = PlistReader::bundleInfo(folder + QLatin1Char('/') + name);
            if (!dict)
                continue;
            const std::optional<QString> id = PlistReader::bundleIdentifierOf(*dict);
            if (id)
                ids.insert(id->toLower());
            ids.insert(lower);
        }
    }
    for (const QString& id : Platform::installedApplicationIds())
        ids.insert(id.toLower());
    return ids;
}

ResidualScanResult scan()
{
    const QList<Platform::LeftoverFolder> folders = Platform::leftoverFolders();
    QElapsedTimer timer;
    timer.start();
    // The timer is already running here, so building the installed set counts toward elapsedSec.
    const QSet<QString> installed = installedBundleIDs();

    // One snapshot serves every entry, and its trouble, if any, is reported in the result.
    const WhiteListStore::Snapshot whitelist;
    // The protected places, resolved once for the whole listing.
    const ProtectedPaths::Resolved places = ProtectedPaths::resolve();
    // A key folder that leads to the root folder or to home keeps all.
    if (!places.leadsWide.isEmpty()) {
        // The result carries only the notice and lists no entry at all.
        ResidualScanResult r;
        r.keysNotice = ProtectedPaths::leadsWideText(places);
        return r;
    }
    QList<ResidualItem> items;
    bool denied = false;
    qint64 errors = 0;
    QList<FolderIdentity> roots;
    for (const Platform::LeftoverFolder& folder : folders) {
        const QString& root = folder.path;
        const FolderIdentity rootIdentity = Platform::folderIdentityOf(root);
        QStringList names;
        // A missing root is skipped silently and its identity is not recorded. denied and failed
        // set errors to 1, not to a running count.
        switch (SweepFs::listTop(root, names)) {
        case SweepFs::TopListing::missing:
            continue;
        case SweepFs::TopListing::denied:
            denied = true;
            errors = 1;
            continue;
        case SweepFs::TopListing::failed:
            errors = 1;
            continue;
        case SweepFs::TopListing::listed:
            break;
        }
        // Only roots that were actually listed are recorded as scanned.
        roots.append(rootIdentity);
        // The empty string when the real path cannot be found; forms then holds the path as
        // written only.
        const QString realRoot = ProtectedPaths::homeForm(Platform::FileWalker::realPath(root), places);
        for (const QString& name : names) {
            if (name.startsWith(QLatin1Char('.')))
                continue;
            // Where applications share the folder with everything else,
            // only entries named by an application id are theirs.
            if (folder.applicationIdsOnly && !Platform::isApplicationId(name))
                continue;
            const QString path = root + QLatin1Char('/') + name;
            if (!SweepFs::isDirFollowing(path))
                continue; // files at the top and dangling links are not listed
            // Identified first, then measured through what was identified
            // (a link as itself: its target stays where it is).
            const std::optional<Platform::MeasuredEntry> entry = Platform::measureEntry(path);
            if (!entry)
                continue; // gone meanwhile
            const qint64 size = entry->size;
            const QString date = FileUtils::dateString(QDateTime::fromMSecsSinceEpoch(entry->identity.mtimeMs));
            // Protection is judged on both spellings, so a root reached through a link cannot hide
            // a protected place.
            const QStringList forms = realRoot.isEmpty() ? QStringList{path}
                                                         : QStringList{path, realRoot + QLatin1Char('/') + name};
            QString protectedFolder;
            // kept is always false here, so ProtectedBecause::kept never results from this scan.
            const ProtectedBecause because =
                SweepFs::protectedBecause(isProtectedName(name), false, path, forms, whitelist, places, &protectedFolder);
            const bool isProtected = because != ProtectedBecause::notProtected;
            // A folder that cannot be read has no size to show and would
            // not move: it is listed as such, never as a leftover.
            const bool unreadable = !isProtected && entry->isFolder() && !SweepFs::isReadableFolder(path);
            // Suspect only when it is neither protected nor unreadable. A folder "com.example.foo"
            // with no installed app of that id is suspect.
            const bool isSuspect = !isProtected && !unreadable && !installed.contains(name.toLower());
            items.append(ResidualItem(path, name, size, date, isProtected, isSuspect));
            items.last().identity = entry->identity;
            items.last().protectedBecause = because;
            items.last().protectedFolder = protectedFolder;
            items.last().isUnreadable = unreadable;
        }
    }
    // One folder that cannot be read gives the empty result; of several,
    // the others are still listed.
    if (folders.size() == 1 && denied)
        return ResidualScanResult{.count = 0, .totalBytes = 0, .elapsedSec = 0, .permissionDenied = true,
                                  .permissionErrors = 1, .items = {}, .suspectCount = 0};
    // Only non-denial failures reach here, because a denial already returned above. This case
    // keeps the elapsed time.
    if (folders.size() == 1 && errors > 0)
        return ResidualScanResult{.count = 0, .totalBytes = 0,
                                  .elapsedSec = double(timer.nsecsElapsed()) / 1e9, .permissionDenied = false,
                                  .permissionErrors = 1, .items = {}, .suspectCount = 0};

    // Sorts in place and returns the summed size of all items, protected ones included.
    const qint64 total = sortLargestFirst(items);
    qint64 suspects = 0;
    for (const ResidualItem& item : items) {
        if (item.isSuspect)
            ++suspects;
    }
    return ResidualScanResult{.count = items.size(), .totalBytes = total,
                              .elapsedSec = double(timer.nsecsElapsed()) / 1e9, .permissionDenied = denied,
                              .permissionErrors = errors,
                              .items = items, .suspectCount = suspects, .roots = roots,
                              .whitelistTrouble = whitelist.trouble() ? WhiteListStore::troubleText(*whitelist.trouble())
                                                                      : QString()};
}

MoveResult moveToTrash(const QStringList& paths, const AsListed& listed)
{
    // Thrown before anything moves; 11 paths throws with count 11.
    if (paths.size() > maxBatch)
        throw ResidualServiceError::batchTooLarge(paths.size());
    // The only other throw: an empty list is reported as a missing path.
    if (paths.isEmpty())
        throw ResidualServiceError::notExists(QStringLiteral("空路径列表"));

    // Maps each SweepFs fault to this service's text. moveFailed, and any value outside the cases,
    // carry the payload as the failure reason.
    const auto describe = [](SweepFs::MoveFault fault, const QString& payload) {
        switch (fault) {
        case SweepFs::MoveFault::outsideRoot:
            return ResidualServiceError::outsideSupport(payload).description();
        case SweepFs::MoveFault::protectedEntry:
            return ResidualServiceError::protectedPath(payload).description();
        case SweepFs::MoveFault::notExists:
            return ResidualServiceError::notExists(payload).description();
        case SweepFs::MoveFault::moveFailed:
            break;
        }
        return ResidualServiceError::moveFailed(payload).description();
    };
    // Each path is checked against the folder it lies in (the first one
    // when it lies in none, which refuses it as outside).
    const QList<Platform::LeftoverFolder> folders = Platform::leftoverFolders();
    const ProtectedPaths::Resolved places = ProtectedPaths::resolve();
    // Where each folder really lies, resolved once for the batch too.
    QStringList realRoots;
    for (const Platform::LeftoverFolder& candidate : folders)
        realRoots << ProtectedPaths::homeForm(Platform::FileWalker::realPath(candidate.path), places);
    MoveResult outcome;
    for (const QString& path : paths) {
        // A path lying in no folder is judged against folder 0, whose root test then refuses it as
        // outside.
        qsizetype at = 0;
        // An empty path stays empty and matches no folder.
        const QString standardized = path.isEmpty() ? QString() : Platform::standardizeFileUrlPath(path);
        for (qsizetype i = 0; i < folders.size(); ++i) {
            // The trailing slash keeps "…/Application Support2/x" from matching "…/Application
            // Support".
            if (!standardized.isEmpty() && standardized.startsWith(folders.at(i).path + QLatin1Char('/'))) {
                at = i;
                break;
            }
        }
        const Platform::LeftoverFolder folder = folders.value(at);
        const QString realRoot = realRoots.value(at);
        // The first component below the folder. For folder ~/.config and path
        // ~/.config/org.foo.App/sub, top is "org.foo.App".
        const QString top = standardized.mid(folder.path.size() + 1).section(QLatin1Char('/'), 0, 0);
        // In a shared folder, an entry not named by an application id is refused as protected
        // before any disk check.
        if (folder.applicationIdsOnly && standardized.startsWith(folder.path + QLatin1Char('/'))
            && !Platform::isApplicationId(top)) {
            outcome.results.append(ReportItem(path, 0, false, describe(SweepFs::MoveFault::protectedEntry, path)));
            continue;
        }
        SweepFs::RootedMove how;
        how.root = folder.path;
        // A folder that is or holds a protected folder where it really lies
        // (or a user folder) stays too; the move judges the item it holds
        // again.
        how.isProtectedName = [root = folder.path, realRoot, &places](const QString& name) {
            return isProtectedName(name) || ProtectedPaths::holdsProtected(root + QLatin1Char('/') + name, places)
                || (!realRoot.isEmpty()
                    && ProtectedPaths::holdsProtected(realRoot + QLatin1Char('/') + name, places));
        };
        how.sizeOf = SweepFs::entrySize;
        how.describe = describe;
        how.listed = listed;
        // Passing the places already resolved means moveUnderRoot does not resolve them again for
        // each path.
        how.places = places;
        // One path per call so each gets its own root. The results append in input order and the
        // freed bytes are summed.
        const MoveResult one = SweepFs::moveUnderRoot({path}, how);
        outcome.results += one.results;
        outcome.freed += one.freed;
    }
    return outcome;
}

} // namespace ResidualScanner
