#include "engines/HomeWalkSupport.h"

#include "engines/FolderEngineSupport.h"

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

QSet<QString> walkExcludedFolders()
{
    QSet<QString> folders = LargeFileScanner::excludeDirs();
    for (const QString& trash : Platform::trashFolders())
        folders.insert(trash);
    return folders;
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

bool realFolderIsProtected(const QString& standardizedPath)
{
    // Inside the home folder the real place is judged as written through
    // the home folder (home itself may be reached through a link, and may
    // really lie below a system folder); elsewhere as it is.
    const auto real = FolderEngineSupport::realParentForm(standardizedPath);
    if (!real || *real == standardizedPath)
        return false; // nothing resolved differently; the plain checks stand

    // Folders whose insides are never moved, with their real places.
    const QString home = Platform::homePath();
    QStringList roots;
    const QSet<QString> excluded = LargeFileScanner::excludeDirs();
    for (const QString& folder : excluded)
        roots.append(folder);
    for (const QString& sub : ProtectedPaths::homeProtectedSubpaths())
        roots.append(home + QLatin1Char('/') + sub);
    const qsizetype plain = roots.size();
    for (qsizetype i = 0; i < plain; ++i) {
        const QString resolved = Platform::FileWalker::realPath(roots.at(i));
        if (!resolved.isEmpty() && resolved != roots.at(i))
            roots.append(resolved);
    }

    if (ProtectedPaths::isProtected(*real))
        return true;
    for (const QString& root : roots) {
        if (isAtOrBelow(*real, root))
            return true;
    }
    return false;
}

LargeFileScanner::MoveResult moveHomeItems(const QStringList& paths, bool allowFolders)
{
    if (paths.size() > LargeFileScanner::maxBatch)
        throw LargeFileServiceError::batchTooLarge(paths.size());
    if (paths.isEmpty())
        throw LargeFileServiceError::notExists(QStringLiteral("空路径列表"));

    const QString home = Platform::homePath();
    LargeFileScanner::MoveResult outcome;
    for (const QString& path : paths) {
        ReportItem item(path, 0, false, std::nullopt);
        try {
            if (path.isEmpty() || path.contains(QChar(u'\0')))
                throw LargeFileServiceError::notExists(path);
            const QString standardized = Platform::standardizeFileUrlPath(path);
            if (!standardized.startsWith(home + QLatin1Char('/')))
                throw LargeFileServiceError::outsideHome(path);
            const QSet<QString> excluded = LargeFileScanner::excludeDirs();
            for (const QString& folder : excluded) {
                if (isAtOrBelow(standardized, folder))
                    throw LargeFileServiceError::protectedPath(path);
            }
            if (ProtectedPaths::isProtected(standardized))
                throw LargeFileServiceError::protectedPath(path);
            if (realFolderIsProtected(standardized))
                throw LargeFileServiceError::protectedPath(path);

            const auto target = FolderEngineSupport::targetStat(standardized);
            if (!target)
                throw LargeFileServiceError::notExists(path);
            const bool isFolder = S_ISDIR(target->st_mode);
            if (isFolder && !allowFolders)
                throw LargeFileServiceError::notRegularFile(path);

            qint64 size = 0;
            if (isFolder) {
                size = FileUtils::dirSize(standardized);
            } else {
                if (const auto own = FolderEngineSupport::linkStat(standardized))
                    size = qint64(own->st_size);
            }

            const Platform::TrashMoveResult moved = Platform::moveToTrash(standardized);
            if (!moved.ok)
                throw LargeFileServiceError::moveFailed(moved.error);
            if (FolderEngineSupport::existsNoFollow(standardized))
                throw LargeFileServiceError::moveFailed(QStringLiteral("移入回收站后原文件仍存在"));

            item.ok = true;
            item.size = size;
            outcome.freed += size;
        } catch (const LargeFileServiceError& error) {
            item.error = error.description();
        }
        outcome.results.append(item);
    }
    return outcome;
}

} // namespace HomeWalk
