#include "engines/SweepFs.h"

#include "platform/FileOps.h"
#include "platform/FileTime.h"
#include "platform/FileWalker.h"
#include "platform/PathUtils.h"
#include "platform/Platform.h"
#include "platform/TrashMove.h"
#include "safety/FileUtils.h"
#include "safety/ProtectedPaths.h"
#include "safety/WhiteListStore.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace SweepFs {

namespace {

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

std::optional<QDateTime> mtimeOf(const struct stat& st)
{
    return QDateTime::fromMSecsSinceEpoch(Platform::mtimeMs(st));
}

} // namespace

std::optional<QStringList> listNames(const QString& folder)
{
    std::optional<QStringList> names = Platform::listFolderNames(folder);
    if (names)
        std::sort(names->begin(), names->end());
    return names;
}

bool existsFollowing(const QString& path)
{
    struct stat st;
    return !path.isEmpty() && ::stat(native(path).constData(), &st) == 0;
}

bool existsNoFollow(const QString& path)
{
    struct stat st;
    return !path.isEmpty() && ::lstat(native(path).constData(), &st) == 0;
}

bool isDirFollowing(const QString& path)
{
    struct stat st;
    return !path.isEmpty() && ::stat(native(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isSymlink(const QString& path)
{
    struct stat st;
    return !path.isEmpty() && ::lstat(native(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::optional<Entry> entryInfo(const QString& path)
{
    struct stat st;
    if (path.isEmpty() || ::lstat(native(path).constData(), &st) != 0)
        return std::nullopt;
    Entry e;
    e.isLink = S_ISLNK(st.st_mode);
    e.isDir = S_ISDIR(st.st_mode);
    e.size = qint64(st.st_size);
    e.modified = mtimeOf(st);
    return e;
}

std::optional<uint> permissions(const QString& path)
{
    struct stat st;
    if (path.isEmpty() || ::stat(native(path).constData(), &st) != 0)
        return std::nullopt;
    return uint(st.st_mode & 07777);
}

bool parentsAreRealFolders(const QString& root, const QString& path)
{
    const QString prefix = root + QLatin1Char('/');
    if (!path.startsWith(prefix))
        return false;
    const QStringList parts = path.mid(prefix.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = root;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        current += QLatin1Char('/') + parts.at(i);
        struct stat st;
        if (::lstat(native(current).constData(), &st) != 0)
            return true; // missing: the existence test that follows refuses it
        if (!S_ISDIR(st.st_mode))
            return false;
    }
    return true;
}

qint64 entrySize(const QString& path)
{
    const std::optional<Entry> e = entryInfo(path);
    if (!e)
        return 0;
    if (e->isLink)
        return e->size;
    if (e->isDir)
        return FileUtils::dirSize(path);
    return e->size;
}

TopListing listTop(const QString& root, QStringList& names)
{
    if (!existsFollowing(root))
        return TopListing::missing;
    if (!listNames(root))
        return TopListing::denied;
    const std::optional<QStringList> listed = listNames(root);
    if (!listed)
        return TopListing::failed;
    names = *listed;
    return TopListing::listed;
}

BatchMoveResult moveUnderRoot(const QStringList& paths, const RootedMove& how)
{
    const QString prefix = how.root + QLatin1Char('/');
    BatchMoveResult outcome;
    for (const QString& path : paths) {
        ReportItem line(path, 0, false, std::nullopt);
        auto fail = [&](MoveFault fault, const QString& payload) {
            line.error = how.describe(fault, payload);
            outcome.results.append(line);
        };
        if (path.isEmpty() || path.contains(QChar(u'\0'))) {
            fail(MoveFault::notExists, path);
            continue;
        }
        const QString standardized = Platform::standardizeFileUrlPath(path);
        // Inside the root as text, and on disk too: no link on the way down
        // may lead out of the folder.
        if (!standardized.startsWith(prefix) || !parentsAreRealFolders(how.root, standardized)) {
            fail(MoveFault::outsideRoot, path);
            continue;
        }
        // The entry of the root a deeper path lies in is judged too: the
        // inside of a protected entry is protected.
        const QString topName = standardized.mid(prefix.size()).section(QLatin1Char('/'), 0, 0);
        if (how.isProtectedName(Platform::lastPathComponent(standardized)) || how.isProtectedName(topName)
            || WhiteListStore::isProtected(standardized)) {
            fail(MoveFault::protectedEntry, path);
            continue;
        }
        // The root itself may be a link: the place the entry really lies
        // in must not be a protected folder other than the root.
        const QString realPlace = Platform::homeFormOf(Platform::FileWalker::realParentPath(standardized));
        if (realPlace.isEmpty()) {
            fail(MoveFault::notExists, path);
            continue;
        }
        if (!Platform::isAtOrBelow(realPlace, how.root) && ProtectedPaths::isProtected(realPlace)) {
            fail(MoveFault::protectedEntry, path);
            continue;
        }
        if (!existsFollowing(standardized)) {
            fail(MoveFault::notExists, path);
            continue;
        }
        // Checked again through the folder it lies in, and moved from
        // there: no link below the root is followed.
        Platform::TrashMoveRequest request;
        request.root = how.root;
        request.path = standardized;
        Platform::expectAsListed(request, how.listed, path);
        request.check = [&](const Platform::HeldItem& held) {
            if (!held.target)
                return how.describe(MoveFault::notExists, path);
            const QString& place = held.homeFormPath;
            if (!Platform::isAtOrBelow(place, how.root) && ProtectedPaths::isProtected(place))
                return how.describe(MoveFault::protectedEntry, path);
            return QString();
        };
        const Platform::CheckedTrashMove moved = Platform::moveToTrashBelow(request);
        if (moved.status == Platform::TrashMoveStatus::missing) {
            fail(MoveFault::notExists, path);
            continue;
        }
        if (moved.status == Platform::TrashMoveStatus::leavesRoot) {
            fail(MoveFault::outsideRoot, path);
            continue;
        }
        if (moved.status == Platform::TrashMoveStatus::failed) {
            fail(MoveFault::moveFailed, moved.error);
            continue;
        }
        if (!moved.ok()) {
            line.error = moved.error;
            outcome.results.append(line);
            continue;
        }
        // What moved is measured where it now lies.
        const qint64 size = how.sizeOf(moved.trashedPath);
        line.ok = true;
        line.size = size;
        outcome.freed += size;
        outcome.results.append(line);
    }
    return outcome;
}

} // namespace SweepFs
