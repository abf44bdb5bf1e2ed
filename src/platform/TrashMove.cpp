#include "platform/TrashMove.h"

#include "platform/FileOps.h"
#include "platform/FileWalker.h"
#include "platform/Mounts.h"
#include "platform/PathUtils.h"
#include "platform/Platform.h"
#include "platform/Trash.h"

#include <QDateTime>
#include <QFile>
#include <QList>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Platform {

namespace {

// One open descriptor, closed when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

QString systemText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

CheckedTrashMove outcome(TrashMoveStatus status, const QString& error, const QString& trashed = QString())
{
    CheckedTrashMove r;
    r.status = status;
    r.error = error;
    r.trashedPath = trashed;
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
    while (!cut.isEmpty() && QFile::encodeName(cut).size() > maxBytes) {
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
        return QFile::encodeName(name).size() <= maxEntryNameBytes ? name : base;
    return base + QString::asprintf("-%04d", n);
}

namespace {

QByteArray trashInfoText(const QString& originalPath)
{
    return "[Trash Info]\nPath=" + QUrl::toPercentEncoding(originalPath, "/") + "\nDeletionDate="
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

CheckedTrashMove moveToTrashBelow(const TrashMoveRequest& request)
{
    const QString& path = request.path;
    // The system reads a path only up to a NUL: such a text names another
    // item than the one it spells.
    if (path.isEmpty() || path.contains(QChar(u'\0')) || request.root.isEmpty())
        return outcome(TrashMoveStatus::missing, systemText(ENOENT));
    const QString root = withoutTrailingSlash(request.root);
    const QString prefix = root == QLatin1String("/") ? root : root + QLatin1Char('/');
    if (!path.startsWith(prefix) || path.size() == prefix.size())
        return outcome(TrashMoveStatus::leavesRoot, systemText(EXDEV));
    const QStringList parts = path.mid(prefix.size()).split(QLatin1Char('/'));
    for (const QString& part : parts) {
        // "x/." and "x/.." name another folder than they spell.
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return outcome(TrashMoveStatus::leavesRoot, systemText(EINVAL));
    }

#ifdef O_PATH
    constexpr int access = O_PATH; // a way through, no right to list needed
#else
    constexpr int access = O_RDONLY;
#endif
    // Without a listing there is nothing to tell a swapped root by, so a
    // root below the home folder may not be a link then: ~/Downloads
    // replaced by a link to ~/Documents would otherwise lead the move among
    // unlisted items. The home folder itself may be reached through a link.
    struct stat rootEntry {};
    const bool rootHeldAsIs = !request.asListed && root != homePath();
    if (rootHeldAsIs) {
        if (::lstat(QFile::encodeName(root).constData(), &rootEntry) != 0)
            return outcome(errno == ENOENT ? TrashMoveStatus::missing : TrashMoveStatus::failed, systemText(errno));
        if (S_ISLNK(rootEntry.st_mode))
            return outcome(TrashMoveStatus::leavesRoot, systemText(ELOOP));
    }
    Fd folder(::open(QFile::encodeName(root).constData(), access | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid())
        return outcome(errno == ENOENT ? TrashMoveStatus::missing : TrashMoveStatus::failed, systemText(errno));
    struct stat opened;
    if (rootHeldAsIs && (::fstat(folder.get(), &opened) != 0 || !sameEntry(opened, rootEntry)))
        return outcome(TrashMoveStatus::leavesRoot, systemText(ELOOP));
    // The folder opened must be the one the scan walked: a root swapped for
    // a link to another folder (or for another folder) since then lists
    // other items under the same names.
    if (request.asListed && !sameFolder(request.listedRoot, folderIdentityOfOpen(root, folder.get())))
        return outcome(TrashMoveStatus::refused, rootReplacedText(request.listedPath));
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const QByteArray part = QFile::encodeName(parts.at(i));
        const int next = openFolderNoFollow(folder.get(), part);
        if (next < 0) {
            const int code = errno;
            struct stat st;
            if (code == ENOENT)
                return outcome(TrashMoveStatus::missing, systemText(code));
            if (code == ELOOP || code == EXDEV
                || (::fstatat(folder.get(), part.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)))
                return outcome(TrashMoveStatus::leavesRoot, systemText(ELOOP));
            if (code == ENOTDIR)
                return outcome(TrashMoveStatus::missing, systemText(code));
            return outcome(TrashMoveStatus::failed, systemText(code));
        }
        folder.reset(next);
    }

    HeldItem held;
    held.name = parts.last();
    const QByteArray name = QFile::encodeName(held.name);
    std::optional<qint64> birth;
    if (!statEntryAt(folder.get(), name, held.own, birth))
        return outcome(errno == ENOENT ? TrashMoveStatus::missing : TrashMoveStatus::failed, systemText(errno));
    EntryIdentity heldIdentity = entryIdentity(held.own);
    heldIdentity.birthNs = birth;
    // The item must be the entry the scan listed (a file of the same size
    // written anew, or another item made under the name since, even on the
    // same inode, is not).
    if (request.asListed && !matchesListed(request.listedEntry, heldIdentity))
        return outcome(TrashMoveStatus::refused, changedSinceScanText(request.listedPath));
    struct stat target;
    if (::fstatat(folder.get(), name.constData(), &target, 0) == 0)
        held.target = target;
    const QString realFolder = pathOfOpenFolder(folder.get());
    if (realFolder.isEmpty())
        return outcome(TrashMoveStatus::failed, systemText(ENOENT));
    held.realPath = realFolder == QLatin1String("/") ? realFolder + held.name
                                                     : realFolder + QLatin1Char('/') + held.name;
    held.homeFormPath = homeFormOf(held.realPath);
    // A folder of the home folder leads nowhere outside it, not even when
    // the engine's own folder is (or was swapped for) a link.
    if (const QString home = homePath(); isAtOrBelow(path, home) && !isAtOrBelow(held.homeFormPath, home))
        return outcome(TrashMoveStatus::leavesRoot, systemText(EXDEV));

    // The Trash itself, anything in it and any folder that holds it stay
    // where they are; so do the running program and any folder holding it.
    const QStringList itemForms = {path, held.realPath, held.homeFormPath};
    if (meets(itemForms, trashFolder()))
        return outcome(TrashMoveStatus::refused, QStringLiteral("回收站本身不能移入回收站：") + path);
    if (const QString bundle = ownBundlePath(); !bundle.isEmpty() && meets(itemForms, bundle))
        return outcome(TrashMoveStatus::refused, QStringLiteral("不能移动正在运行的程序：") + path);
    if (request.check) {
        const QString refusal = request.check(held);
        if (!refusal.isEmpty())
            return outcome(TrashMoveStatus::refused, refusal);
    }

    // A folder with a file system mounted on it or below it: emptying the
    // Trash later would reach into that file system.
    if (S_ISDIR(held.own.st_mode)) {
        const auto folderMount = mountIdAt(folder.get(), QByteArray());
        const auto itemMount = mountIdAt(folder.get(), name);
        if (!folderMount || !itemMount || *folderMount != *itemMount || hasMountAtOrBelow(held.realPath))
            return outcome(TrashMoveStatus::holdsMount, holdsMountText(path));
    }

    if (!ensureTrashFolders())
        return outcome(TrashMoveStatus::failed, QStringLiteral("无法创建回收站文件夹：") + trashFilesPath());
    Fd files(::open(QFile::encodeName(trashFilesPath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!files.valid())
        return outcome(TrashMoveStatus::failed, systemText(errno));
    Fd info;
    if (!trashInfoPath().isEmpty()) {
        info.reset(::open(QFile::encodeName(trashInfoPath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!info.valid())
            return outcome(TrashMoveStatus::failed, systemText(errno));
    }
    // The home Trash takes only items of its own volume: a rename cannot
    // cross volumes (nor mounts), and a Trash elsewhere is not listed here.
    struct stat trashStat;
    if (::fstat(files.get(), &trashStat) != 0)
        return outcome(TrashMoveStatus::failed, systemText(errno));
    if (trashStat.st_dev != held.own.st_dev)
        return outcome(TrashMoveStatus::failed, systemText(EXDEV));

    const auto candidate = request.candidateName ? request.candidateName : trashEntryName;
    for (int n = 0; n < 10000; ++n) {
        const QString entry = candidate(held.name, n);
        if (entry.isEmpty() || entry.contains(QLatin1Char('/')) || entry == QLatin1String(".")
            || entry == QLatin1String(".."))
            continue;
        const QByteArray entryName = QFile::encodeName(entry);
        struct stat taken;
        if (::fstatat(files.get(), entryName.constData(), &taken, AT_SYMLINK_NOFOLLOW) == 0)
            continue;
        const QByteArray infoName = entryName + ".trashinfo";
        if (info.valid()) {
            const int code = reserveInfo(info.get(), infoName, path);
            if (code == EEXIST)
                continue;
            if (code != 0)
                return outcome(TrashMoveStatus::failed, systemText(code));
        }
        const auto dropInfo = [&] {
            if (info.valid())
                ::unlinkat(info.get(), infoName.constData(), 0);
        };
        if (!renameAtNoReplace(folder.get(), name, files.get(), entryName)) {
            const int code = errno;
            dropInfo();
            if (code == EEXIST)
                continue;
            return outcome(code == ENOENT ? TrashMoveStatus::missing : TrashMoveStatus::failed, systemText(code));
        }
        const QString trashed = trashFilesPath() + QLatin1Char('/') + entry;
        if (sameAfterOwnRename(heldIdentity, entryIdentityAt(files.get(), entryName)))
            return outcome(TrashMoveStatus::moved, QString(), trashed);
        // Something else took the item's name between the check and the
        // rename: put it back when its place is still free.
        if (renameAtNoReplace(files.get(), entryName, folder.get(), name)) {
            dropInfo();
            return outcome(TrashMoveStatus::failed, QStringLiteral("项目在检查后被替换，未移动：") + path);
        }
        return outcome(TrashMoveStatus::replaced,
                       QStringLiteral("项目在检查后被替换，移入回收站的是替换后的项目：") + trashed, trashed);
    }
    return outcome(TrashMoveStatus::failed, systemText(EEXIST));
}

} // namespace Platform
