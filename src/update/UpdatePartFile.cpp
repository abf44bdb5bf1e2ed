#include "update/UpdatePartFile.h"
#include "platform/BoundedRead.h"
#include "platform/PathBytes.h"

#include "platform/SystemErrorText.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace UpdateManager::PartFile {

namespace {

const QString prefix = QStringLiteral("Sweepbarrow_update.");
const QString suffix = QStringLiteral(".part");
constexpr int randomLetters = 6;
// A name taken by another copy between its making and its locking is
// given up for a new one; this many times at most.
constexpr int createAttempts = 8;

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether `name` in the folder `dirFd` is the very file open as `fd`.
bool namesFileAt(int dirFd, const char* name, int fd)
{
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::fstatat(dirFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(held, named);
}

// One leftover: removed only when no one holds it and the name still
// names the file locked. The lock goes with the descriptor.
void removeIfUnheld(int dirFd, const char* name)
{
    // Only a regular file is opened: a FIFO of that name and its writer
    // are left alone.
    const int fd = Platform::openRegularAt(dirFd, name, false);
    if (fd < 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
        && namesFileAt(dirFd, name, fd))
        ::unlinkat(dirFd, name, 0);
    ::close(fd);
}

// "Sweepbarrow_update." + six letters or digits + ".part".
bool isPartName(const QString& name)
{
    if (name.size() != prefix.size() + randomLetters + suffix.size() || !name.startsWith(prefix) || !name.endsWith(suffix))
        return false;
    for (qsizetype i = prefix.size(); i < prefix.size() + randomLetters; ++i) {
        const QChar c = name.at(i);
        if (!(c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))))
            return false;
    }
    return true;
}

} // namespace

int create(const QString& folder, QString* path)
{
    for (int attempt = 0; attempt < createAttempts; ++attempt) {
        QByteArray pattern = Platform::pathBytes(folder + QLatin1Char('/') + prefix + QStringLiteral("XXXXXX") + suffix);
        const int fd = ::mkostemps(pattern.data(), int(suffix.size()), O_CLOEXEC);
        if (fd < 0)
            return -1;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            // Another copy's clean-up opened it first and removes it.
            if (errno == EWOULDBLOCK) {
                ::close(fd);
                continue;
            }
            // A file system without locks: no clean-up can lock it
            // either, so none removes it while it is written.
        } else if (!namesFileAt(AT_FDCWD, pattern.constData(), fd)) {
            // Removed by another copy's clean-up before it was locked.
            ::close(fd);
            continue;
        }
        *path = Platform::pathFromBytes(pattern);
        return fd;
    }
    errno = EAGAIN;
    return -1;
}

bool namesFile(const QString& path, int fd)
{
    return namesFileAt(AT_FDCWD, Platform::pathBytes(path).constData(), fd);
}

void removeLeftovers(const QString& folder)
{
    if (folder.isEmpty())
        return;
    const int dirFd = ::open(Platform::pathBytes(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    // The listing has a descriptor of its own; removals go through dirFd.
    const int listFd = ::dup(dirFd);
    DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!dir) {
        if (listFd >= 0)
            ::close(listFd);
        ::close(dirFd);
        return;
    }
    while (const struct dirent* entry = ::readdir(dir)) {
        if (isPartName(Platform::pathFromBytes(entry->d_name)))
            removeIfUnheld(dirFd, entry->d_name);
    }
    ::closedir(dir);
    ::close(dirFd);
}

QString saveFailureText(int error)
{
    const QString base = QStringLiteral("无法保存安装包：");
    // Opening the image's name that a folder holds fails as "is a folder".
    if (error == EISDIR)
        return base + QStringLiteral("同名的文件夹占用了该位置");
    return base + Platform::systemErrorText(error);
}

} // namespace UpdateManager::PartFile
