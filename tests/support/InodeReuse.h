#pragma once
// Items made again on the inode of the item they replace, as a file system
// hands a freed inode to the next item made (ext4 and tmpfs do, at once).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QThread>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace InodeReuse {

// Puts back the access and modification times `from` onto path (a link as
// itself), as `touch -r` does.
inline bool putTimesBack(const QString& path, const struct stat& from)
{
    const struct timespec times[2] = {from.st_atim, from.st_mtim};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

inline bool removeItem(const QString& path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return true;
    if (S_ISDIR(st.st_mode))
        return QDir(path).removeRecursively();
    return ::unlink(QFile::encodeName(path).constData()) == 0;
}

// Deletes the item at path and makes it again with make() until it lies on
// its old inode, then puts its old times back. An attempt that got another
// inode is kept aside until the end, so the next one takes the next free
// inode. A moment passes first, as between a scan and a later change.
// False when the inode never came back.
inline bool remakeOnSameInode(const QString& path, const std::function<bool()>& make)
{
    struct stat before;
    if (::lstat(QFile::encodeName(path).constData(), &before) != 0)
        return false;
    QThread::msleep(20);
    if (!removeItem(path))
        return false;
    QStringList aside;
    bool found = false;
    for (int attempt = 0; attempt < 16 && !found; ++attempt) {
        if (!make())
            break;
        struct stat now;
        found = ::lstat(QFile::encodeName(path).constData(), &now) == 0 && now.st_ino == before.st_ino
            && now.st_dev == before.st_dev;
        if (!found) {
            aside.append(path + QStringLiteral(".aside-") + QString::number(attempt));
            if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside.last()).constData()) != 0)
                break;
        }
    }
    for (const QString& other : aside)
        removeItem(other);
    return found && putTimesBack(path, before);
}

// Rewrites the file at path in place with `content` (same inode), then
// puts its old times back.
inline bool rewriteInPlace(const QString& path, const QByteArray& content)
{
    struct stat before;
    if (::lstat(QFile::encodeName(path).constData(), &before) != 0)
        return false;
    QThread::msleep(20);
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) || f.write(content) != content.size())
        return false;
    f.close();
    return putTimesBack(path, before);
}

} // namespace InodeReuse
