#include "platform/Mounts.h"
#include "platform/PathBytes.h"

#include "platform/PathUtils.h"
#include "platform/Processes.h"

#include <QFile>
#include <QList>

#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Platform {

namespace {

// The "mnt_id:" line of the descriptor's fdinfo (kernels before statx
// could report the mount).
std::optional<quint64> mountIdFromFdinfo(int fd)
{
    const QByteArray info = readProcFile("/proc/self/fdinfo/" + QByteArray::number(fd), 4096);
    for (const QByteArray& line : info.split('\n')) {
        if (line.startsWith("mnt_id:")) {
            bool ok = false;
            const quint64 id = line.mid(7).trimmed().toULongLong(&ok);
            if (ok)
                return id;
        }
    }
    return std::nullopt;
}

// A mount point path of mountinfo, its octal escapes (\040 for a blank,
// \011, \012, \134) turned back into bytes.
QByteArray unescapeMountPath(const QByteArray& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == '\\' && i + 3 < text.size()) {
            const QByteArray digits = text.mid(i + 1, 3);
            bool ok = false;
            const int value = digits.toInt(&ok, 8);
            if (ok && digits.size() == 3) {
                out.append(char(value));
                i += 3;
                continue;
            }
        }
        out.append(text.at(i));
    }
    return out;
}

} // namespace

std::optional<quint64> mountIdAt(int dirFd, const QByteArray& name)
{
#if defined(STATX_MNT_ID)
    struct statx sx {};
    const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (name.isEmpty() ? AT_EMPTY_PATH : 0);
    if (::statx(dirFd, name.constData(), flags, STATX_MNT_ID, &sx) == 0 && (sx.stx_mask & STATX_MNT_ID))
        return quint64(sx.stx_mnt_id);
#endif
    if (name.isEmpty())
        return mountIdFromFdinfo(dirFd);
    const int fd = ::openat(dirFd, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    const auto id = mountIdFromFdinfo(fd);
    ::close(fd);
    return id;
}

bool hasMountAtOrBelow(const QString& realPath)
{
    const QByteArray base = Platform::pathBytes(withoutTrailingSlash(realPath));
    const QByteArray table = readProcFile("/proc/self/mountinfo", qsizetype(64) << 20);
    if (table.isEmpty())
        return true; // cannot tell: assume the worst
    for (const QByteArray& line : table.split('\n')) {
        // id parent major:minor root mount-point options ...
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 5)
            continue;
        const QByteArray point = unescapeMountPath(fields.at(4));
        if (point == base || (base == "/" ? point.startsWith('/') : point.startsWith(base + '/')))
            return true;
    }
    return false;
}

QString pathOfOpenFolder(int dirFd)
{
    char buffer[8192];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(dirFd);
    const ssize_t n = ::readlink(link.constData(), buffer, sizeof buffer);
    if (n <= 0 || size_t(n) >= sizeof buffer || buffer[0] != '/')
        return QString();
    const QByteArray path(buffer, qsizetype(n));
    // Whether the folder was removed is told by the folder itself, never by
    // its name: a removed folder has no links left. The system appends
    // " (deleted)" to a removed folder's path, but a real folder may carry
    // that very name; such a text stands only when it still names this
    // folder.
    struct stat self;
    if (::fstat(dirFd, &self) != 0 || self.st_nlink == 0)
        return QString();
    if (path.endsWith(" (deleted)")) {
        struct stat named;
        if (::stat(path.constData(), &named) != 0 || named.st_dev != self.st_dev || named.st_ino != self.st_ino)
            return QString();
    }
    return Platform::pathFromBytes(path);
}

int openFolderNoFollow(int dirFd, const QByteArray& name)
{
#if defined(SYS_openat2)
    open_how how {};
    how.flags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS | RESOLVE_BENEATH;
    const int fd = int(::syscall(SYS_openat2, dirFd, name.constData(), &how, sizeof how));
    if (fd >= 0 || (errno != ENOSYS && errno != EPERM && errno != EINVAL && errno != EAGAIN))
        return fd;
#endif
    return ::openat(dirFd, name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

} // namespace Platform
