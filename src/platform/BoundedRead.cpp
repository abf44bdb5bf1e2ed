#include "platform/BoundedRead.h"
#include "platform/PathBytes.h"

#include <QFile>

#include <cerrno>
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
    // O_NOFOLLOW on a link; a FIFO without O_NONBLOCK never gets here.
    if (error == ELOOP || error == ENXIO)
        return failure(FileReadStatus::notRegular, error);
    return failure(FileReadStatus::failed, error);
}

int openFlags(const BoundedReadOptions& options)
{
    return O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (options.followLinks ? 0 : O_NOFOLLOW);
}

FileRead readAndClose(int fd, const BoundedReadOptions& options)
{
    if (fd < 0)
        return openFailure(errno);
    FileRead read = readBoundedFd(fd, options);
    ::close(fd);
    return read;
}

} // namespace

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
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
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
    return readAndClose(::open(nativePath.constData(), openFlags(options)), options);
}

FileRead readBoundedFile(const QString& path, const BoundedReadOptions& options)
{
    return readBoundedFile(Platform::pathBytes(path), options);
}

FileRead readBoundedFileAt(int dirFd, const QByteArray& name, const BoundedReadOptions& options)
{
    if (name.isEmpty())
        return failure(FileReadStatus::missing, ENOENT);
    return readAndClose(::openat(dirFd, name.constData(), openFlags(options)), options);
}

} // namespace Platform
