#include "platform/BoundedRead.h"
#include "platform/PathBytes.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

FileRead failure(FileReadStatus status, int error = 0)
{
    FileRead read;
    read.status = status;
    read.error = error;
    return read;
}

FileRead openFailure(int error)
{
    if (error == ENOENT || error == ENOTDIR)
        return failure(FileReadStatus::missing, error);
    // A link not followed, or anything but a regular file.
    if (error == ELOOP || error == ENXIO)
        return failure(FileReadStatus::notRegular, error);
    return failure(FileReadStatus::failed, error);
}

constexpr int readFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

FileRead readAndClose(int fd, const BoundedReadOptions& options)
{
    if (fd < 0)
        return openFailure(errno);
    FileRead read = readBoundedFd(fd, options);
    ::close(fd);
    return read;
}

} // namespace

// Opens `name` (relative to `dirFd`) to read only once it is known to be a
// regular file: what is there is first taken hold of without being opened
// (O_PATH), so that a FIFO's writer waiting for a reader is never let
// through (it would be ended by SIGPIPE at its next write once we close)
// and a device's driver never hears of it (a serial line resets what is
// on it when opened); then that same file is opened through its
// descriptor in /proc. Without /proc it is opened by its name, still
// without waiting. -1 with errno set: ELOOP for a link not followed, ENXIO
// for anything but a regular file.
int openRegularAt(int dirFd, const char* name, bool followLinks)
{
    const int nofollow = followLinks ? 0 : O_NOFOLLOW;
    const int held = ::openat(dirFd, name, O_PATH | O_CLOEXEC | nofollow);
    if (held < 0)
        return -1;
    struct stat st {};
    int fd = -1;
    if (::fstat(held, &st) != 0) {
        fd = -1;
    } else if (!S_ISREG(st.st_mode)) {
        errno = S_ISLNK(st.st_mode) ? ELOOP : ENXIO;
    } else {
        char self[48];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", held);
        fd = ::open(self, readFlags);
        if (fd < 0 && errno == ENOENT)
            fd = ::openat(dirFd, name, readFlags | nofollow);
    }
    const int error = errno;
    ::close(held);
    errno = error;
    return fd;
}


FileRead readBoundedFd(int fd, const BoundedReadOptions& options)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return failure(FileReadStatus::failed, errno);
    if (!S_ISREG(st.st_mode))
        return failure(FileReadStatus::notRegular);
    const qint64 cap = qMax<qint64>(0, options.cap);
    if (!options.truncate && st.st_size > cap)
        return failure(FileReadStatus::tooLarge);

    // One byte beyond the cap tells a file that grew since the size check
    // (or one whose size the system does not report, as in /proc).
    const qint64 limit = options.truncate ? cap : cap + 1;
    FileRead read;
    qint64 reserve = qMin<qint64>(qMax<qint64>(st.st_size + 1, 4096), limit);
    read.data.resize(qsizetype(reserve));
    qint64 total = 0;
    while (total < limit) {
        if (total == read.data.size())
            read.data.resize(qsizetype(qMin<qint64>(limit, read.data.size() * 2)));
        const ssize_t n = ::read(fd, read.data.data() + total, size_t(read.data.size() - total));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return failure(FileReadStatus::failed, errno);
        }
        if (n == 0)
            break;
        total += n;
    }
    if (!options.truncate && total > cap)
        return failure(FileReadStatus::tooLarge);
    read.data.truncate(qsizetype(total));
    read.status = FileReadStatus::ok;
    return read;
}

int openRegularFd(const QString& path)
{
    const QByteArray native = Platform::pathBytes(path);
    if (native.isEmpty())
        return -1;
    const int fd = openRegularAt(AT_FDCWD, native.constData(), true);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

FileRead readBoundedFile(const QByteArray& nativePath, const BoundedReadOptions& options)
{
    if (nativePath.isEmpty())
        return failure(FileReadStatus::missing, ENOENT);
    return readAndClose(openRegularAt(AT_FDCWD, nativePath.constData(), options.followLinks), options);
}

FileRead readBoundedFile(const QString& path, const BoundedReadOptions& options)
{
    return readBoundedFile(Platform::pathBytes(path), options);
}

FileRead readBoundedFileAt(int dirFd, const QByteArray& name, const BoundedReadOptions& options)
{
    if (name.isEmpty())
        return failure(FileReadStatus::missing, ENOENT);
    return readAndClose(openRegularAt(dirFd, name.constData(), options.followLinks), options);
}

} // namespace Platform
