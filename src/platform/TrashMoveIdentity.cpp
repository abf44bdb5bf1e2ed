#include "platform/TrashMoveIdentity.h"
#include "platform/PathBytes.h"

#include "platform/FileOps.h"
#include "platform/FileTime.h"
#include "platform/Mounts.h"
#include "platform/OwnedFd.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace Platform {

QString rootReplacedText(const QString& path)
{
    return QStringLiteral("扫描后所在文件夹已被替换为其他文件夹，未移动：") + path;
}

QString changedSinceScanText(const QString& path)
{
    return QStringLiteral("条目在扫描后已变化，未移动：") + path;
}

EntryIdentity entryIdentity(const struct stat& st)
{
    EntryIdentity id;
    id.device = quint64(st.st_dev);
    id.inode = quint64(st.st_ino);
    id.size = qint64(st.st_size);
    id.mtimeMs = mtimeMs(st);
    id.folder = S_ISDIR(st.st_mode);
    id.ctimeNs = ctimeNs(st);
    id.birthNs = birthNsOf(st);
    id.mode = quint32(st.st_mode);
    id.owner = quint32(st.st_uid);
    return id;
}

EntryIdentity entryIdentityOfOpen(int fd, struct stat* own)
{
    struct stat st;
    std::optional<qint64> birth;
    if (fd < 0 || !statEntryAt(fd, QByteArray(), st, birth))
        return EntryIdentity();
    EntryIdentity id = entryIdentity(st);
    id.birthNs = birth;
    LastingIds lasting = lastingIdsOf(fd);
    id.lastingInode = lasting.inodeLasts;
    id.handleType = lasting.handleType;
    id.handle = std::move(lasting.handle);
    if (own)
        *own = st;
    return id;
}

EntryIdentity entryIdentityAt(int dirFd, const QByteArray& name, struct stat* own)
{
    if (name.contains('\0')) {
        errno = EINVAL;
        return EntryIdentity();
    }
    if (name.isEmpty())
        return entryIdentityOfOpen(dirFd, own);
    const OwnedFd entry(openEntryAt(dirFd, name));
    if (entry.valid())
        return entryIdentityOfOpen(entry.get(), own);
    if (errno == ENOENT || errno == ENOTDIR)
        return EntryIdentity();
    // An item that cannot be opened as itself here (macOS, no read
    // permission) is read by name, without a handle.
    struct stat st;
    std::optional<qint64> birth;
    if (!statEntryAt(dirFd, name, st, birth))
        return EntryIdentity();
    EntryIdentity id = entryIdentity(st);
    id.birthNs = birth;
    id.lastingInode = lastingIdsOf(dirFd).inodeLasts; // the folder's file system
    if (own)
        *own = st;
    return id;
}

EntryIdentity entryIdentityOf(const QString& path)
{
    if (path.isEmpty() || path.contains(QChar(u'\0')))
        return EntryIdentity();
    return entryIdentityAt(AT_FDCWD, Platform::pathBytes(path));
}

bool sameIncarnation(const EntryIdentity& a, const EntryIdentity& b)
{
    if (!a.known() || !b.known() || a.device != b.device || a.inode != b.inode || a.folder != b.folder)
        return false;
    if (a.birthNs && b.birthNs && *a.birthNs != *b.birthNs)
        return false;
    return !(a.hasHandle() && b.hasHandle()) || (a.handleType == b.handleType && a.handle == b.handle);
}

namespace {

// The item found now may be the one listed where inode numbers do not
// last (FUSE): the same device, kind, permissions and owner (such a file
// system may not move the change time for them), and the same birth time
// where both know one. The caller looked it up by its name in the folder
// it holds, and compares what else the item keeps.
bool mayBeSameWithoutInode(const EntryIdentity& a, const EntryIdentity& b)
{
    if (!a.known() || !b.known() || a.device != b.device || a.folder != b.folder || a.mode != b.mode
        || a.owner != b.owner)
        return false;
    return !(a.birthNs && b.birthNs) || *a.birthNs == *b.birthNs;
}

} // namespace

bool matchesListed(const EntryIdentity& listed, const EntryIdentity& now)
{
    const bool byInode = listed.lastingInode && now.lastingInode;
    if (byInode ? !sameIncarnation(listed, now) : !mayBeSameWithoutInode(listed, now))
        return false;
    const bool bothBorn = listed.birthNs && now.birthNs;
    const bool bothHandled = listed.hasHandle() && now.hasHandle();
    if (listed.folder)
        return bothHandled || bothBorn || listed.ctimeNs == now.ctimeNs;
    return listed.size == now.size && listed.mtimeMs == now.mtimeMs && listed.ctimeNs == now.ctimeNs;
}

bool matchesListedAt(const EntryIdentity& listed, int dirFd, const QByteArray& name)
{
    return matchesListed(listed, entryIdentityAt(dirFd, name));
}

bool sameAfterOwnRename(const EntryIdentity& held, const EntryIdentity& renamed)
{
    EntryIdentity carried = held;
    carried.ctimeNs = renamed.ctimeNs;
    return matchesListed(carried, renamed);
}

FolderIdentity folderIdentityOfOpen(const QString& path, int dirFd)
{
    FolderIdentity id;
    id.path = path;
    struct stat st;
    if (dirFd < 0 || ::fstat(dirFd, &st) != 0 || !S_ISDIR(st.st_mode))
        return id;
    id.device = quint64(st.st_dev);
    id.inode = quint64(st.st_ino);
    id.realPath = pathOfOpenFolder(dirFd);
    id.lastingInode = lastingIdsOf(dirFd).inodeLasts;
    return id;
}

FolderIdentity folderIdentityOf(const QString& path)
{
    if (path.isEmpty() || path.contains(QChar(u'\0')))
        return folderIdentityOfOpen(path, -1);
    const int folder = ::open(Platform::pathBytes(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    FolderIdentity id = folderIdentityOfOpen(path, folder);
    if (folder >= 0)
        ::close(folder);
    return id;
}

bool sameFolder(const FolderIdentity& listed, const FolderIdentity& now)
{
    if (!listed.known() || !now.known() || now.device != listed.device)
        return false;
    // Where inode numbers do not last, the real path alone tells the folder.
    if (!listed.lastingInode || !now.lastingInode)
        return !listed.realPath.isEmpty() && now.realPath == listed.realPath;
    return now.inode == listed.inode && (listed.realPath.isEmpty() || now.realPath == listed.realPath);
}

} // namespace Platform
