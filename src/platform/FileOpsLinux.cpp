// The no-replace rename on Linux: renameat2 where the C library and the
// file system offer it, else a test followed by a plain rename.

#include "platform/FileOps.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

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

} // namespace Platform
