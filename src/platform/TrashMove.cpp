#include "platform/TrashMove.h"
#include "platform/PathBytes.h"

#include "platform/FileOps.h"
#include "platform/FileWalker.h"
#include "platform/Mounts.h"
#include "platform/OwnedFd.h"
#include "platform/PathUtils.h"
#include "platform/Platform.h"
#include "platform/SystemErrorText.h"
#include "platform/Trash.h"
#include "platform/ProtectedPlacesResolve.h"

#include <QDateTime>
#include <QFile>
#include <QList>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace Platform {

namespace {

using Fd = OwnedFd;

CheckedTrashMove outcome(TrashMoveStatus status, const QString& error, const QString& trashed = QString())
{
    CheckedTrashMove r;
    r.status = status;
    r.error = error;
    r.trashedPath = trashed;
    return r;
}

// A stop the system gave (or that the move tells as the system would):
// its number and its meaning in Chinese.
CheckedTrashMove systemOutcome(TrashMoveStatus status, int code, const QString& error = QString())
{
    CheckedTrashMove r = outcome(status, error.isEmpty() ? systemErrorText(code) : error);
    r.errnum = code;
    return r;
}

// The longest name the Trash takes for an entry: its .trashinfo file must
// still fit the file system's name limit.
constexpr int maxEntryNameBytes = 255 - int(sizeof(".trashinfo") - 1);

// name cut to at most maxBytes bytes of its file-system form, never inside
// a character.
QString fittedName(const QString& name, int maxBytes)
{
    QString cut = name;
    while (!cut.isEmpty() && Platform::pathBytes(cut).size() > maxBytes) {
        cut.chop(1);
        if (!cut.isEmpty() && cut.back().isHighSurrogate())
            cut.chop(1);
    }
    return cut;
}

} // namespace

QString trashEntryName(const QString& name, int n)
{
    const QString base = fittedName(name, maxEntryNameBytes - 5);
    if (n == 0)
        return Platform::pathBytes(name).size() <= maxEntryNameBytes ? name : base;
    return base + QString::asprintf("-%04d", n);
}

namespace {

// The record a desktop restores the entry from: Path= holds the path's own
// bytes percent-encoded (a byte that is not text stays that byte, so the
// entry goes back under its own name, not a look-alike's).
QByteArray trashInfoText(const QString& originalPath)
{
    return "[Trash Info]\nPath=" + Platform::pathBytes(originalPath).toPercentEncoding("/") + "\nDeletionDate="
        + QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + "\n";
}

// Reserves the .trashinfo of a candidate: 0, EEXIST when taken, or why not.
int reserveInfo(int infoFd, const QByteArray& infoName, const QString& originalPath)
{
    const int fd = ::openat(infoFd, infoName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    const QByteArray text = trashInfoText(originalPath);
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == ssize_t(text.size());
    const int code = written ? 0 : (errno ? errno : EIO);
    ::close(fd);
    if (!written) {
        ::unlinkat(infoFd, infoName.constData(), 0);
        return code == EEXIST ? EIO : code;
    }
    return 0;
}

// The item and place meet: one lies at or below the other (each taken as
// written and with its links resolved).
bool meets(const QStringList& itemForms, const QString& place)
{
    const QString realPlace = FileWalker::realPath(place);
    for (const QString& placeForm : {place, realPlace}) {
        if (placeForm.isEmpty())
            continue;
        for (const QString& itemForm : itemForms) {
            if (!itemForm.isEmpty() && (isAtOrBelow(itemForm, placeForm) || isAtOrBelow(placeForm, itemForm)))
                return true;
        }
    }
    return false;
}

bool sameEntry(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

void expectAsListed(TrashMoveRequest& request, const AsListed& listed, const QString& pathAsPassed)
{
    if (!listed.inForce())
        return;
    request.asListed = true;
    request.listedRoot = listed.rootFor(withoutTrailingSlash(request.root)).value_or(FolderIdentity());
    request.listedEntry = listed.entryFor(pathAsPassed, request.path).value_or(EntryIdentity());
    request.listedPath = pathAsPassed;
}

QString asListedRefusal(const QString& root, const QString& path, const AsListed& listed,
                        const QString& pathAsPassed)
{
    if (!listed.inForce())
        return QString();
    const QString folder = withoutTrailingSlash(root);
    if (!sameFolder(listed.rootFor(folder).value_or(FolderIdentity()), folderIdentityOf(folder)))
        return rootReplacedText(pathAsPassed);
    // A path that is gone is the move's own to report.
    const EntryIdentity now = entryIdentityOf(path);
    if (now.known() && !matchesListed(listed.entryFor(pathAsPassed, path).value_or(EntryIdentity()), now))
        return changedSinceScanText(pathAsPassed);
    return QString();
}

QString holdsMountText(const QString& path)
{
    return QStringLiteral("其中挂载了其他磁盘或分区，不能移入回收站：") + path;
}

namespace {

// A step that stops the move: why, as the result says it.
using Stop = std::optional<CheckedTrashMove>;

Stop stop(TrashMoveStatus status, const QString& error)
{
    return outcome(status, error);
}

Stop systemStop(TrashMoveStatus status, int code, const QString& error = QString())
{
    return systemOutcome(status, code, error);
}

// The move's own rule: the item does not lie below the folder it may be
// moved from (no error number: the system said nothing).
QString leavesRootText()
{
    return QStringLiteral("路径不在可移动的文件夹内");
}

// The status for a failed call that names a path.
TrashMoveStatus statusOf(int code)
{
    return code == ENOENT ? TrashMoveStatus::missing : TrashMoveStatus::failed;
}

// The bare-path rule: the path is absolute, strictly below the root, and
// spells each folder on the way as itself. The components below the root.
Stop componentsBelowRoot(const TrashMoveRequest& request, QStringList& parts)
{
    const QString& path = request.path;
    // The system reads a path only up to a NUL: such a text names another
    // item than the one it spells.
    if (path.isEmpty() || path.contains(QChar(u'\0')) || request.root.isEmpty())
        return systemStop(TrashMoveStatus::missing, ENOENT);
    const QString root = withoutTrailingSlash(request.root);
    const QString prefix = root == QLatin1String("/") ? root : root + QLatin1Char('/');
    if (!path.startsWith(prefix) || path.size() == prefix.size())
        return stop(TrashMoveStatus::leavesRoot, leavesRootText());
    parts = path.mid(prefix.size()).split(QLatin1Char('/'));
    for (const QString& part : parts) {
        // "x/." and "x/.." name another folder than they spell.
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return stop(TrashMoveStatus::leavesRoot, leavesRootText());
    }
    return std::nullopt;
}

#ifdef O_PATH
constexpr int passage = O_PATH; // a way through, no right to list needed
#else
constexpr int passage = O_RDONLY;
#endif

// Opens the engine's folder. Without a listing there is nothing to tell a
// swapped root by, so a root below the home folder may not be a link then:
// ~/Downloads replaced by a link to ~/Documents would otherwise lead the
// move among unlisted items (the home folder itself may be reached through
// a link). With a listing, the folder opened must be the one the scan
// walked: a root swapped for a link to another folder (or for another
// folder) since then lists other items under the same names.
Stop openRoot(const TrashMoveRequest& request, Fd& folder)
{
    const QString root = withoutTrailingSlash(request.root);
    struct stat rootEntry {};
    const bool rootHeldAsIs = !request.asListed && root != homePath();
    if (rootHeldAsIs) {
        if (::lstat(Platform::pathBytes(root).constData(), &rootEntry) != 0)
            return systemStop(statusOf(errno), errno);
        if (S_ISLNK(rootEntry.st_mode))
            return systemStop(TrashMoveStatus::leavesRoot, ELOOP);
    }
    folder.reset(::open(Platform::pathBytes(root).constData(), passage | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid())
        return systemStop(statusOf(errno), errno);
    struct stat opened;
    if (rootHeldAsIs && (::fstat(folder.get(), &opened) != 0 || !sameEntry(opened, rootEntry)))
        return systemStop(TrashMoveStatus::leavesRoot, ELOOP);
    if (request.asListed && !sameFolder(request.listedRoot, folderIdentityOfOpen(root, folder.get())))
        return stop(TrashMoveStatus::refused, rootReplacedText(request.listedPath));
    return std::nullopt;
}

// Goes down to the item's folder one component at a time, never through a
// link.
Stop descend(Fd& folder, const QStringList& parts)
{
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const QByteArray part = Platform::pathBytes(parts.at(i));
        const int next = openFolderNoFollow(folder.get(), part);
        if (next < 0) {
            const int code = errno;
            struct stat st;
            if (code == ENOENT)
                return systemStop(TrashMoveStatus::missing, code);
            if (code == ELOOP || code == EXDEV
                || (::fstatat(folder.get(), part.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)))
                return systemStop(TrashMoveStatus::leavesRoot, ELOOP);
            if (code == ENOTDIR)
                return systemStop(TrashMoveStatus::missing, code);
            return systemStop(TrashMoveStatus::failed, code);
        }
        folder.reset(next);
    }
    return std::nullopt;
}

// Reads the item through its folder's descriptor and holds the move to
// what the scan listed: the item must be the entry the scan listed (a file
// of the same size written anew, or another item made under the name
// since, even on the same inode, is not). Fills its real place, and refuses
// an item of the home folder that leads outside it (not even when the
// engine's own folder is, or was swapped for, a link).
Stop holdItem(const TrashMoveRequest& request, int folder, HeldItem& held, EntryIdentity& identity)
{
    const QByteArray name = Platform::pathBytes(held.name);
    identity = entryIdentityAt(folder, name, &held.own);
    if (!identity.known())
        return systemStop(statusOf(errno), errno);
    if (request.asListed && !matchesListed(request.listedEntry, identity))
        return stop(TrashMoveStatus::refused, changedSinceScanText(request.listedPath));
    struct stat target;
    if (::fstatat(folder, name.constData(), &target, 0) == 0)
        held.target = target;
    const QString realFolder = pathOfOpenFolder(folder);
    if (realFolder.isEmpty())
        return systemStop(TrashMoveStatus::failed, ENOENT);
    held.realPath = realFolder == QLatin1String("/") ? realFolder + held.name
                                                     : realFolder + QLatin1Char('/') + held.name;
    held.homeFormPath = homeFormOf(held.realPath);
    if (const QString home = homePath(); isAtOrBelow(request.path, home) && !isAtOrBelow(held.homeFormPath, home))
        return stop(TrashMoveStatus::leavesRoot, leavesRootText());
    return std::nullopt;
}

// The Trash itself, anything in it and any folder that holds it stay where
// they are; so do the running program and any folder holding it, and any
// folder holding a protected folder. Then the caller's own check.
Stop refusedPlace(const TrashMoveRequest& request, const HeldItem& held)
{
    const QString& path = request.path;
    const QStringList itemForms = {path, held.realPath, held.homeFormPath};
    if (meets(itemForms, trashFolder()))
        return stop(TrashMoveStatus::refused, QStringLiteral("回收站本身不能移入回收站：") + path);
    if (const QString bundle = ownBundlePath(); !bundle.isEmpty() && meets(itemForms, bundle))
        return stop(TrashMoveStatus::refused, QStringLiteral("不能移动正在运行的程序：") + path);
    // A folder that is or holds a protected folder of home where it really
    // lies (one may be a link to a folder deep inside this one), a user
    // folder or home itself would take it along, and anything that lies
    // where a key folder (or a link in one) leads is a key: the places are
    // resolved for this move (or its batch), whatever the caller checked.
    std::optional<ResolvedPlaces> ownPlaces;
    std::optional<ResolvedPlaces>& resolved = request.batchPlaces ? *request.batchPlaces : ownPlaces;
    if (!resolved)
        resolved = resolveProtectedPlaces();
    const ResolvedPlaces& places = *resolved;
    const bool isFolder = S_ISDIR(held.own.st_mode);
    for (const QString& form : itemForms) {
        if (form.isEmpty())
            continue;
        if (isFolder && holdsProtectedPlace(form, places))
            return stop(TrashMoveStatus::refused, QStringLiteral("其中有受保护的文件夹，不能移入回收站：") + path);
        // A file reached by another name than its key folder's (the
        // privacy check names ~/.ssh/id_rsa itself) is a key all the same.
        if (!isFolder && !liesInKeyFolderAsWritten(path, places) && liesInKeyPlace(form, places))
            return stop(TrashMoveStatus::refused, QStringLiteral("位于受保护的文件夹中，不能移入回收站：") + path);
    }
    if (request.check) {
        const QString refusal = request.check(held);
        if (!refusal.isEmpty())
            return stop(TrashMoveStatus::refused, refusal);
    }
    return std::nullopt;
}

// A folder with a file system mounted on it or below it: emptying the
// Trash later would reach into that file system.
Stop holdsMount(const TrashMoveRequest& request, int folder, const HeldItem& held)
{
    if (!S_ISDIR(held.own.st_mode))
        return std::nullopt;
    const auto folderMount = mountIdAt(folder, QByteArray());
    const auto itemMount = mountIdAt(folder, Platform::pathBytes(held.name));
    if (!folderMount || !itemMount || *folderMount != *itemMount || hasMountAtOrBelow(held.realPath))
        return stop(TrashMoveStatus::holdsMount, holdsMountText(request.path));
    return std::nullopt;
}

// Opens the Trash's folders. The home Trash takes only items of its own
// volume: a rename cannot cross volumes (nor mounts), and a Trash elsewhere
// is not listed here.
Stop openTrash(const HeldItem& held, Fd& files, Fd& info)
{
    if (!ensureTrashFolders())
        return stop(TrashMoveStatus::failed, QStringLiteral("无法创建回收站文件夹：") + trashFilesPath());
    files.reset(::open(Platform::pathBytes(trashFilesPath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!files.valid())
        return systemStop(TrashMoveStatus::failed, errno);
    if (!trashInfoPath().isEmpty()) {
        info.reset(::open(Platform::pathBytes(trashInfoPath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!info.valid())
            return systemStop(TrashMoveStatus::failed, errno);
    }
    struct stat trashStat;
    if (::fstat(files.get(), &trashStat) != 0)
        return systemStop(TrashMoveStatus::failed, errno);
    if (trashStat.st_dev != held.own.st_dev)
        return systemStop(TrashMoveStatus::failed, EXDEV, QStringLiteral("不在回收站所在的磁盘或分区上"));
    return std::nullopt;
}

// Renames the held item into the Trash under the first free name whose
// .trashinfo could be reserved, never replacing anything; an item that
// took the name between the check and the rename is put back when its
// place is still free.
CheckedTrashMove renameIntoTrash(const TrashMoveRequest& request, int folder, const HeldItem& held,
                                 const EntryIdentity& identity, int files, int info)
{
    const QString& path = request.path;
    const QByteArray name = Platform::pathBytes(held.name);
    const auto candidate = request.candidateName ? request.candidateName : trashEntryName;
    for (int n = 0; n < 10000; ++n) {
        const QString entry = candidate(held.name, n);
        if (entry.isEmpty() || entry.contains(QLatin1Char('/')) || entry == QLatin1String(".")
            || entry == QLatin1String(".."))
            continue;
        const QByteArray entryName = Platform::pathBytes(entry);
        struct stat taken;
        if (::fstatat(files, entryName.constData(), &taken, AT_SYMLINK_NOFOLLOW) == 0)
            continue;
        const QByteArray infoName = entryName + ".trashinfo";
        if (info >= 0) {
            const int code = reserveInfo(info, infoName, path);
            if (code == EEXIST)
                continue;
            if (code != 0)
                return systemOutcome(TrashMoveStatus::failed, code);
        }
        const auto dropInfo = [&] {
            if (info >= 0)
                ::unlinkat(info, infoName.constData(), 0);
        };
        if (!renameAtNoReplace(folder, name, files, entryName)) {
            const int code = errno;
            dropInfo();
            if (code == EEXIST)
                continue;
            return systemOutcome(statusOf(code), code);
        }
        const QString trashed = trashFilesPath() + QLatin1Char('/') + entry;
        if (sameAfterOwnRename(identity, entryIdentityAt(files, entryName)))
            return outcome(TrashMoveStatus::moved, QString(), trashed);
        if (renameAtNoReplace(files, entryName, folder, name)) {
            dropInfo();
            return outcome(TrashMoveStatus::failed, QStringLiteral("项目在检查后被替换，未移动：") + path);
        }
        return outcome(TrashMoveStatus::replaced,
                       QStringLiteral("项目在检查后被替换，移入回收站的是替换后的项目：") + trashed, trashed);
    }
    return systemOutcome(TrashMoveStatus::failed, EEXIST, QStringLiteral("回收站中已有同名项目"));
}

} // namespace

CheckedTrashMove moveToTrashBelow(const TrashMoveRequest& request)
{
    QStringList parts;
    Fd folder;
    HeldItem held;
    EntryIdentity identity;
    Fd files;
    Fd info;
    if (Stop s = componentsBelowRoot(request, parts))
        return *s;
    if (Stop s = openRoot(request, folder))
        return *s;
    if (Stop s = descend(folder, parts))
        return *s;
    held.name = parts.last();
    if (Stop s = holdItem(request, folder.get(), held, identity))
        return *s;
    if (Stop s = refusedPlace(request, held))
        return *s;
    if (Stop s = holdsMount(request, folder.get(), held))
        return *s;
    if (Stop s = openTrash(held, files, info))
        return *s;
    return renameIntoTrash(request, folder.get(), held, identity, files.get(), info.valid() ? info.get() : -1);
}

} // namespace Platform
