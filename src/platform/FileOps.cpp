#include "platform/FileOps.h"
#include "platform/PathBytes.h"

#include <QFile>

#include <fcntl.h>

namespace Platform {

int writeAll(int fd, QByteArrayView data)
{
    while (!data.isEmpty()) {
        const ssize_t n = ::write(fd, data.data(), size_t(data.size()));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        data = data.sliced(n);
    }
    return 0;
}

std::optional<QStringList> listFolderNames(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    const int fd = ::open(Platform::pathBytes(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    auto names = listFolderNamesAt(fd);
    ::close(fd);
    return names;
}

std::optional<QStringList> listFolderNamesAt(int folderFd)
{
    QStringList names;
    const bool read = forEachEntryAt(folderFd, [&names](const char* n, unsigned char) {
        const QString name = Platform::pathFromBytes(n);
        if (Platform::pathBytes(name) == QByteArray(n))
            names.append(name);
    });
    if (!read)
        return std::nullopt;
    return names;
}

} // namespace Platform
