#include "platform/FileOps.h"

#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace Platform {

bool renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    return renameAtNoReplace(AT_FDCWD, from, AT_FDCWD, to);
}

std::optional<QStringList> listFolderNames(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    auto names = listFolderNamesAt(fd);
    ::close(fd);
    return names;
}

std::optional<QStringList> listFolderNamesAt(int folderFd)
{
    const int listFd = ::dup(folderFd);
    if (listFd < 0)
        return std::nullopt;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return std::nullopt;
    }
    ::rewinddir(dir);
    QStringList names;
    bool failed = false;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            failed = errno != 0;
            break;
        }
        const char* n = entry->d_name;
        if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')))
            continue;
        const QString name = QFile::decodeName(n);
        if (QFile::encodeName(name) != QByteArray(n))
            continue;
        names.append(name);
    }
    ::closedir(dir);
    if (failed)
        return std::nullopt;
    return names;
}

} // namespace Platform
