// The no-replace rename, the stat with a birth time and the file handle on
// Linux: renameat2, statx and name_to_handle_at where the C library and the
// file system offer them, else a test followed by a plain rename, fstatat
// without a birth time, and no handle. A handle is taken only on the file
// systems known to keep it for good.

#include "platform/FileOps.h"

#include <cstddef>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

namespace Platform {

bool renameAtNoReplace(int fromFd, const QByteArray& from, int toFd, const QByteArray& to)
{
#if defined(RENAME_NOREPLACE)
    if (::renameat2(fromFd, from.constData(), toFd, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
#endif
    // A file system without no-replace renames: test, then rename.
    struct stat st;
    if (::fstatat(toFd, to.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::renameat(fromFd, from.constData(), toFd, to.constData()) == 0;
}

bool statEntryAt(int dirFd, const QByteArray& name, struct stat& st, std::optional<qint64>& birthNs)
{
    birthNs.reset();
    const int flags = AT_SYMLINK_NOFOLLOW | (name.isEmpty() ? AT_EMPTY_PATH : 0);
#if defined(STATX_BTIME)
    struct statx sx {};
    if (::statx(dirFd, name.constData(), flags, STATX_BASIC_STATS | STATX_BTIME, &sx) == 0) {
        st = {};
        st.st_dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
        st.st_ino = ino_t(sx.stx_ino);
        st.st_mode = mode_t(sx.stx_mode);
        st.st_nlink = nlink_t(sx.stx_nlink);
        st.st_uid = uid_t(sx.stx_uid);
        st.st_gid = gid_t(sx.stx_gid);
        st.st_rdev = makedev(sx.stx_rdev_major, sx.stx_rdev_minor);
        st.st_size = off_t(sx.stx_size);
        st.st_blksize = blksize_t(sx.stx_blksize);
        st.st_blocks = blkcnt_t(sx.stx_blocks);
        st.st_atim = {time_t(sx.stx_atime.tv_sec), long(sx.stx_atime.tv_nsec)};
        st.st_mtim = {time_t(sx.stx_mtime.tv_sec), long(sx.stx_mtime.tv_nsec)};
        st.st_ctim = {time_t(sx.stx_ctime.tv_sec), long(sx.stx_ctime.tv_nsec)};
        if (sx.stx_mask & STATX_BTIME)
            birthNs = qint64(sx.stx_btime.tv_sec) * 1000000000 + qint64(sx.stx_btime.tv_nsec);
        return true;
    }
    if (errno != ENOSYS)
        return false;
#endif
    return ::fstatat(dirFd, name.constData(), &st, flags) == 0;
}

int openEntryAt(int dirFd, const QByteArray& name)
{
    if (name.isEmpty() || name.contains('\0')) {
        errno = ENOENT;
        return -1;
    }
    return ::openat(dirFd, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
}

bool fileSystemKeepsHandles(quint32 type)
{
    // A handle names an item only where the file system builds it from
    // what it keeps with the item for the item's whole life (on disk, or
    // for tmpfs in memory): its inode or object number and generation.
    // FUSE (sshfs, rclone, gocryptfs, bindfs, virtiofs) does not: its
    // handle holds the node id the daemon handed the kernel, and the daemon
    // hands out another once the kernel has forgotten the inode, so an
    // unchanged item would be refused, and whether a number handed out
    // again could name another item is the daemon's affair. The list names
    // the file systems known to keep their handles rather than leaving out
    // those known not to: a file system not known here is compared by
    // birth time or change time, which holds on every file system and
    // costs only the case of an item made again within the time's grain.
    static constexpr quint32 keeping[] = {
        0xEF53u,     // ext2, ext3, ext4
        0x58465342u, // XFS
        0x9123683Eu, // btrfs
        0x01021994u, // tmpfs
        0x6969u,     // NFS (the server's handle)
        0xF2F52010u, // f2fs
        0x794C7630u, // overlayfs: gives handles only with nfs_export, which makes them lasting
        0x2FC12FC1u, // ZFS
        0xCA451A4Eu, // bcachefs
        0x3153464Au, // JFS
        0x52654973u, // ReiserFS
    };
    for (const quint32 known : keeping) {
        if (type == known)
            return true;
    }
    return false;
}

namespace {

// FUSE and fuseblk share one magic number.
constexpr quint32 fuseMagic = 0x65735546u;

// The handle of the open item fd on a file system of the given type.
bool handleOn(int fd, quint32 fsType, int& type, QByteArray& bytes)
{
    type = 0;
    bytes.clear();
    if (fd < 0 || !fileSystemKeepsHandles(fsType))
        return false;
    alignas(struct file_handle) unsigned char room[sizeof(struct file_handle) + MAX_HANDLE_SZ] = {};
    auto* handle = reinterpret_cast<struct file_handle*>(room);
    handle->handle_bytes = MAX_HANDLE_SZ;
    int mountId = 0;
    if (::name_to_handle_at(fd, "", handle, &mountId, AT_EMPTY_PATH) != 0 || handle->handle_bytes == 0
        || handle->handle_bytes > MAX_HANDLE_SZ)
        return false;
    type = handle->handle_type;
    bytes = QByteArray(reinterpret_cast<const char*>(room + offsetof(struct file_handle, f_handle)), int(handle->handle_bytes));
    return true;
}

} // namespace

bool fileHandleOf(int fd, int& type, QByteArray& bytes)
{
    struct statfs fs {};
    if (fd < 0 || ::fstatfs(fd, &fs) != 0) {
        type = 0;
        bytes.clear();
        return false;
    }
    return handleOn(fd, quint32(fs.f_type), type, bytes);
}

bool inodeNumbersLast(quint32 type)
{
    return type != fuseMagic;
}

LastingIds lastingIdsOf(int fd)
{
    LastingIds ids;
    struct statfs fs {};
    if (fd < 0 || ::fstatfs(fd, &fs) != 0)
        return ids;
    ids.inodeLasts = inodeNumbersLast(quint32(fs.f_type));
    handleOn(fd, quint32(fs.f_type), ids.handleType, ids.handle);
    return ids;
}

} // namespace Platform
