#include "engines/SweepFs.h"
#include "platform/PathBytes.h"

#include "engines/TrashMoveOutcome.h"

#include "platform/EntryMeasure.h"
#include "platform/FileOps.h"
#include "platform/FileTime.h"
#include "platform/FileWalker.h"
#include "platform/PathUtils.h"
#include "platform/Platform.h"
#include "safety/FileUtils.h"
#include "safety/ProtectedPaths.h"
#include "safety/WhiteListStore.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SweepFs {

namespace {

QByteArray native(const QString& path)
{
    return Platform::pathBytes(path);
}

std::optional<QDateTime> mtimeOf(const struct stat& st)
{
    return QDateTime::fromMSecsSinceEpoch(Platform::mtimeMs(st));
}

} // namespace

bool isReadableFolder(const QString& path)
{
    const int fd = ::open(native(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Looking up "." in it needs the right to search it.
    const int inside = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(fd);
    if (inside < 0)
        return false;
    ::close(inside);
    return true;
}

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
    const std::optional<Platform::MeasuredEntry> measured = Platform::measureEntry(path);
    return measured ? measured->size : 0;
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

namespace {

// The one place rule for where an entry of the root really lies: in the
// root or in no protected place, and in no protected folder of home where
// it really lies (one may be a link to an entry of the root). The root may
// itself lie in a protected folder: one that holds the root, as written or
// where it really lies, counts for nothing here. Judged on the path and on
// the item held, with the protected folders resolved once.
bool placeAllowed(const QString& place, const QString& root, const QStringList& rootForms,
                  const ProtectedPaths::Resolved& protectedNow)
{
    if (!Platform::isAtOrBelow(place, root) && ProtectedPaths::isProtected(place))
        return false;
    const auto holdsRoot = [&rootForms](const QString& folder) {
        return std::any_of(rootForms.cbegin(), rootForms.cend(),
                           [&folder](const QString& form) { return Platform::isAtOrBelow(form, folder); });
    };
    return std::none_of(protectedNow.folders.cbegin(), protectedNow.folders.cend(), [&](const QString& folder) {
        return Platform::isAtOrBelow(place, folder) && !holdsRoot(folder);
    });
}

} // namespace

BatchMoveResult moveUnderRoot(const QStringList& paths, const RootedMove& how)
{
    const QString prefix = how.root + QLatin1Char('/');
    const TrashMoveOutcome::Texts texts{
        .notExists = [&how](const QString& path) { return how.describe(MoveFault::notExists, path); },
        .outsideRoot = [&how](const QString& path) { return how.describe(MoveFault::outsideRoot, path); },
        .moveFailed = [&how](const QString& reason) { return how.describe(MoveFault::moveFailed, reason); },
    };
    const ProtectedPaths::Resolved protectedNow = how.places ? *how.places : ProtectedPaths::resolve();
    const WhiteListStore::Snapshot whitelist;
    QStringList rootForms{how.root};
    if (const QString real = Platform::FileWalker::realPath(how.root); !real.isEmpty())
        rootForms << real << Platform::homeFormOf(real);
    return TrashMoveOutcome::moveEach(paths, how.listed, texts, [&](const QString& path) {
        using TrashMoveOutcome::PathMove;
        const QString standardized = Platform::standardizeFileUrlPath(path);
        // Inside the root as text, and on disk too: no link on the way down
        // may lead out of the folder.
        if (!standardized.startsWith(prefix))
            return PathMove::refused(texts.outsideRoot(path));
        if (!parentsAreRealFolders(how.root, standardized))
            return PathMove::refused(TrashMoveOutcome::linkOnTheWayText(
                path, standardized, how.root, texts, how.listed.entryFor(path, standardized).has_value()));
        // The entry of the root a deeper path lies in is judged too: the
        // inside of a protected entry is protected.
        const QString topName = standardized.mid(prefix.size()).section(QLatin1Char('/'), 0, 0);
        if (how.isProtectedName(Platform::lastPathComponent(standardized)) || how.isProtectedName(topName)
            || whitelist.covers(standardized) || ProtectedPaths::holdsUserFolder(standardized, protectedNow))
            return PathMove::refused(how.describe(MoveFault::protectedEntry, path));
        // The root itself may be a link: the place the entry really lies
        // in must not be a protected folder other than the root.
        const QString realPlace = Platform::homeFormOf(Platform::FileWalker::realParentPath(standardized));
        if (realPlace.isEmpty())
            return PathMove::refused(texts.notExists(path));
        if (!placeAllowed(realPlace, how.root, rootForms, protectedNow))
            return PathMove::refused(how.describe(MoveFault::protectedEntry, path));
        if (!existsFollowing(standardized))
            return PathMove::refused(texts.notExists(path));
        PathMove move;
        move.root = how.root;
        move.path = standardized;
        move.check = [&how, path, &rootForms, &protectedNow](const Platform::HeldItem& held) {
            if (!held.target)
                return how.describe(MoveFault::notExists, path);
            if (!placeAllowed(held.homeFormPath, how.root, rootForms, protectedNow)
                || ProtectedPaths::holdsUserFolder(held.homeFormPath, protectedNow))
                return how.describe(MoveFault::protectedEntry, path);
            return QString();
        };
        move.sizeOf = [&how](const QString& trashedPath, const struct stat&) { return how.sizeOf(trashedPath); };
        return move;
    }, protectedNow);
}

ProtectedBecause protectedBecause(bool ownName, bool kept, const QString& path, const QStringList& forms,
                                  const WhiteListStore::Snapshot& whitelist, const ProtectedPaths::Resolved& places,
                                  QString* protectedFolder)
{
    const auto holds = [&forms, &places](bool (*test)(const QString&, const ProtectedPaths::Resolved&)) {
        return std::any_of(forms.cbegin(), forms.cend(), [&](const QString& form) { return test(form, places); });
    };
    if (ownName)
        return ProtectedBecause::systemOwn;
    if (whitelist.covers(path))
        return ProtectedBecause::whitelisted;
    if (holds(ProtectedPaths::holdsUserFolder))
        return ProtectedBecause::userFolder;
    if (kept)
        return ProtectedBecause::kept;
    if (!holds(ProtectedPaths::holdsProtected))
        return ProtectedBecause::notProtected;
    for (const QString& form : forms) {
        if (const QString folder = ProtectedPaths::protectedFolderLyingAt(form, places); !folder.isEmpty()) {
            if (protectedFolder)
                *protectedFolder = folder;
            return ProtectedBecause::realPlace;
        }
    }
    return ProtectedBecause::protectedPlace;
}

} // namespace SweepFs
