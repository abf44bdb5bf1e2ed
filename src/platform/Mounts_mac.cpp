#include "platform/Mounts.h"
#include "platform/PathBytes.h"

#include "platform/PathUtils.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/param.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

std::optional<quint64> mountIdAt(int dirFd, const QByteArray& name)
{
    // No bind mounts here: the file system id tells mounts apart.
    const int fd = name.isEmpty() ? ::dup(dirFd)
                                  : ::openat(dirFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct statfs fs {};
    const bool ok = ::fstatfs(fd, &fs) == 0;
    ::close(fd);
    if (!ok)
        return std::nullopt;
    return (quint64(quint32(fs.f_fsid.val[0])) << 32) | quint32(fs.f_fsid.val[1]);
}

bool hasMountAtOrBelow(const QString& realPath)
{
    const QByteArray base = Platform::pathBytes(withoutTrailingSlash(realPath));
    struct statfs* mounts = nullptr;
    const int count = ::getmntinfo(&mounts, MNT_NOWAIT);
    if (count <= 0)
        return true; // cannot tell: assume the worst
    for (int i = 0; i < count; ++i) {
        const QByteArray point(mounts[i].f_mntonname);
        if (point == base || (base == "/" ? point.startsWith('/') : point.startsWith(base + '/')))
            return true;
    }
    return false;
}

QString pathOfOpenFolder(int dirFd)
{
    char buffer[MAXPATHLEN];
    if (::fcntl(dirFd, F_GETPATH, buffer) != 0)
        return QString();
    return Platform::pathFromBytes(buffer);
}

int openFolderNoFollow(int dirFd, const QByteArray& name)
{
    return ::openat(dirFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

} // namespace Platform
