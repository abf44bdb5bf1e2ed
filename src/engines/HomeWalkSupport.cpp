#include "engines/HomeWalkSupport.h"

#include "platform/PathUtils.h"
#include "platform/Platform.h"
#include "platform/Trash.h"
#include "safety/FileUtils.h"
#include "safety/ProtectedPaths.h"

#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>

namespace HomeWalk {

namespace {

bool isAtOrBelow(const QString& path, const QString& base)
{
    if (base.isEmpty())
        return false;
    if (path == base)
        return true;
    if (base == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path.size() > base.size() && path.startsWith(base) && path.at(base.size()) == QLatin1Char('/');
}

QString realPathOf(const QString& path)
{
    char* resolved = ::realpath(QFile::encodeName(path).constData(), nullptr);
    if (!resolved)
        return QString();
    const QString real = QFile::decodeName(resolved);
    std::free(resolved);
    return real;
}

bool statFollow(const QString& path, struct stat* st)
{
    return ::stat(QFile::encodeName(path).constData(), st) == 0;
}

bool existsAsItself(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

QString displayPath(const QString& path, const QString& home)
{
    const QString prefix = home + QLatin1Char('/');
    if (path.startsWith(prefix))
        return QStringLiteral("~/") + path.mid(prefix.size());
    return path;
}

QString dateText(qint64 mtimeMs, bool hasMtime)
{
    if (!hasMtime)
        return FileUtils::dateString(QDateTime::currentDateTime());
    return FileUtils::dateString(QDateTime::fromMSecsSinceEpoch(mtimeMs));
}

QString dateTextOf(const QString& path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return dateText(0, false);
    return dateText(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000, true);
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
    const QString real = Platform::FileWalker::realParentPath(standardizedPath);
    if (real.isEmpty() || real == standardizedPath)
        return false; // nothing resolved differently; the plain checks stand

    const QString home = Platform::homePath();
    const QString realHome = realPathOf(home);

    // Inside the home folder the real place is judged as written through
    // the home folder (home itself may be reached through a link, and may
    // really lie below a system folder); elsewhere as it is.
    QStringList candidates{real};
    if (!realHome.isEmpty() && isAtOrBelow(real, realHome))
        candidates = QStringList{home + real.mid(realHome.size())};

    // Folders whose insides are never moved, with their real places.
    QStringList roots;
    const QSet<QString> excluded = LargeFileScanner::excludeDirs();
    for (const QString& folder : excluded)
        roots.append(folder);
    for (const QString& sub : ProtectedPaths::homeProtectedSubpaths())
        roots.append(home + QLatin1Char('/') + sub);
    const qsizetype plain = roots.size();
    for (qsizetype i = 0; i < plain; ++i) {
        const QString resolved = realPathOf(roots.at(i));
        if (!resolved.isEmpty() && resolved != roots.at(i))
            roots.append(resolved);
    }

    for (const QString& candidate : candidates) {
        if (ProtectedPaths::isProtected(candidate))
            return true;
        for (const QString& root : roots) {
            if (isAtOrBelow(candidate, root))
                return true;
        }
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
            if (path.isEmpty())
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

            struct stat target;
            if (!statFollow(standardized, &target))
                throw LargeFileServiceError::notExists(path);
            const bool isFolder = S_ISDIR(target.st_mode);
            if (isFolder && !allowFolders)
                throw LargeFileServiceError::notRegularFile(path);

            qint64 size = 0;
            if (isFolder) {
                size = FileUtils::dirSize(standardized);
            } else {
                struct stat own;
                if (::lstat(QFile::encodeName(standardized).constData(), &own) == 0)
                    size = qint64(own.st_size);
            }

            const Platform::TrashMoveResult moved = Platform::moveToTrash(standardized);
            if (!moved.ok)
                throw LargeFileServiceError::moveFailed(moved.error);
            if (existsAsItself(standardized))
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
