// The no-replace rename on macOS: renameatx_np with RENAME_EXCL; the
// birth time is part of stat there, and the identity of an item rests on
// it (no file handle is read).

#include "platform/FileOps.h"
#include "platform/FileTime.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>

namespace Platform {

bool renameAtNoReplace(int fromFd, const QByteArray& from, int toFd, const QByteArray& to)
{
#if defined(RENAME_EXCL)
    return ::renameatx_np(fromFd, from.constData(), toFd, to.constData(), RENAME_EXCL) == 0;
#else
    // A system without no-replace renames: test, then rename.
    struct stat st;
    if (::fstatat(toFd, to.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::renameat(fromFd, from.constData(), toFd, to.constData()) == 0;
#endif
}

bool statEntryAt(int dirFd, const QByteArray& name, struct stat& st, std::optional<qint64>& birthNs)
{
    birthNs.reset();
    const int code = name.isEmpty() ? ::fstat(dirFd, &st) : ::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW);
    if (code != 0)
        return false;
    birthNs = birthNsOf(st);
    return true;
}

int openEntryAt(int dirFd, const QByteArray& name)
{
    if (name.isEmpty() || name.contains('\0')) {
        errno = ENOENT;
        return -1;
    }
    // O_SYMLINK opens a link as itself; O_NONBLOCK keeps a FIFO from
    // waiting for a writer. Nothing is read through the descriptor.
    return ::openat(dirFd, name.constData(), O_RDONLY | O_NONBLOCK | O_SYMLINK | O_CLOEXEC);
}

bool fileHandleOf(int, int& type, QByteArray& bytes)
{
    type = 0;
    bytes.clear();
    return false;
}

bool fileSystemKeepsHandles(quint32)
{
    return false;
}

bool inodeNumbersLast(quint32)
{
    return true;
}

LastingIds lastingIdsOf(int fd)
{
    // macFUSE mounts name their file system "macfuse" (formerly "osxfuse").
    LastingIds ids;
    struct statfs fs {};
    if (fd >= 0 && ::fstatfs(fd, &fs) == 0) {
        const QByteArray name(fs.f_fstypename);
        ids.inodeLasts = !name.contains("fuse");
    }
    return ids;
}

} // namespace Platform
