#include "engines/HomeWalkSupport.h"

#include "engines/FolderEngineSupport.h"
#include "engines/TrashMoveOutcome.h"

#include "platform/EntryMeasure.h"
#include "platform/PathUtils.h"
#include "platform/Platform.h"
#include "platform/Trash.h"
#include "platform/UserFolders.h"
#include "safety/FileUtils.h"
#include "safety/ProtectedPaths.h"

#include <QDateTime>

#include <algorithm>
#include <sys/stat.h>

namespace HomeWalk {

using Platform::isAtOrBelow;

QString dateText(qint64 mtimeMs, bool hasMtime)
{
    if (!hasMtime)
        return FileUtils::dateString(QDateTime::currentDateTime());
    return FileUtils::dateString(QDateTime::fromMSecsSinceEpoch(mtimeMs));
}

QString dateTextOf(const QString& path)
{
    const auto st = FolderEngineSupport::linkStat(path);
    return st ? FolderEngineSupport::modificationDay(*st) : dateText(0, false);
}

QSet<QString> walkExcludedFolders(const ProtectedPaths::Resolved& protectedNow)
{
    // The folders a move refuses, where each really lies too (a protected
    // folder of home may be a link to another folder of home): nothing
    // below them could be moved.
    const QStringList& refused = protectedNow.folders;
    QSet<QString> folders(refused.cbegin(), refused.cend());
    for (const QString& trash : Platform::trashFolders())
        folders.insert(trash);
    return folders;
}

void dropProtected(QList<Platform::FileWalker::Entry>& entries, const ProtectedPaths::Resolved& protectedNow)
{
    entries.removeIf([&protectedNow](const Platform::FileWalker::Entry& e) {
        return ProtectedPaths::liesIn(e.path, protectedNow);
    });
}

qsizetype keptCount(qsizetype available, qint64 limit)
{
    if (limit <= 0)
        return 0;
    return qsizetype(std::min<qint64>(available, limit));
}

void sortBySizeDescending(QList<Platform::FileWalker::Entry>& entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Platform::FileWalker::Entry& a, const Platform::FileWalker::Entry& b) {
                         if (a.size != b.size)
                             return a.size > b.size;
                         return a.order < b.order;
                     });
}

ProtectedPaths::Resolved protectedFolders()
{
    const QSet<QString> excluded = LargeFileScanner::excludeDirs();
    return ProtectedPaths::resolve(QStringList(excluded.cbegin(), excluded.cend()));
}

bool realFolderIsProtected(const QString& standardizedPath, const ProtectedPaths::Resolved& protectedFolders)
{
    // Inside the home folder the real place is judged as written through
    // the home folder (home itself may be reached through a link, and may
    // really lie below a system folder); elsewhere as it is.
    const auto real = FolderEngineSupport::realParentForm(standardizedPath);
    if (!real || *real == standardizedPath)
        return false; // nothing resolved differently; the plain checks stand
    return ProtectedPaths::isProtected(*real, protectedFolders);
}

bool isMovableFile(const QString& path)
{
    const auto st = FolderEngineSupport::targetStat(path);
    return st && S_ISREG(st->st_mode);
}

LargeFileScanner::MoveResult moveHomeItems(const QStringList& paths, bool allowFolders, const AsListed& listed,
                                           const HeldCheck& alsoCheck)
{
    if (paths.size() > LargeFileScanner::maxBatch)
        throw LargeFileServiceError::batchTooLarge(paths.size());
    if (paths.isEmpty())
        throw LargeFileServiceError::notExists(QStringLiteral("空路径列表"));

    const QString home = Platform::homePath();
    const ProtectedPaths::Resolved protectedNow = protectedFolders();
    return TrashMoveOutcome::moveEach(paths, listed, LargeFileScanner::moveTexts(), [&](const QString& path) {
        using TrashMoveOutcome::PathMove;
        const QString standardized = Platform::standardizeFileUrlPath(path);
        if (!standardized.startsWith(home + QLatin1Char('/')))
            return PathMove::refused(LargeFileServiceError::outsideHome(path).description());
        // One place rule: on the path as written, on the place it really
        // lies in, and on the item held.
        if (ProtectedPaths::isProtected(standardized, protectedNow) || realFolderIsProtected(standardized, protectedNow))
            return PathMove::refused(LargeFileServiceError::protectedPath(path).description());

        PathMove move;
        move.root = home;
        move.path = standardized;
        move.check = [path, standardized, allowFolders, &alsoCheck, &protectedNow](const Platform::HeldItem& held) {
            if (!held.target)
                return LargeFileServiceError::notExists(path).description();
            if (S_ISDIR(held.target->st_mode) ? !allowFolders : !S_ISREG(held.target->st_mode))
                return LargeFileServiceError::notRegularFile(path).description();
            // The held item's real place, where it is not the path already
            // judged above with the same folders.
            if (held.homeFormPath != standardized && ProtectedPaths::isProtected(held.homeFormPath, protectedNow))
                return LargeFileServiceError::protectedPath(path).description();
            // A folder (an installer bundle) must not take a protected
            // folder along, as written or where it really lies.
            if (S_ISDIR(held.own.st_mode)
                && (ProtectedPaths::holdsProtected(standardized, protectedNow)
                    || ProtectedPaths::holdsProtected(held.homeFormPath, protectedNow)))
                return LargeFileServiceError::protectedPath(path).description();
            return alsoCheck ? alsoCheck(path, standardized, held) : QString();
        };
        move.sizeOf = Platform::sizeOfEntry;
        return move;
    }, protectedNow);
}

} // namespace HomeWalk
