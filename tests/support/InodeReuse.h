#pragma once
// Items made again on the inode of the item they replace, as a file system
// hands a freed inode to the next item made (ext4 and tmpfs do, at once).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTest>

#include <functional>

#include <ctime>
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

// Waits until the clock the file system stamps times from has passed the
// change time in `st`, so whatever is changed or made from now on carries
// a later one. A change time without a fraction of a second comes from a
// file system that keeps whole seconds (ext4 with 128-byte inodes, ext3):
// there the wait lasts until the next second begins.
inline bool waitPastChangeTime(const struct stat& st)
{
    const bool wholeSeconds = st.st_ctim.tv_nsec == 0;
    return QTest::qWaitFor([&st, wholeSeconds] {
        struct timespec now {};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        if (now.tv_sec != st.st_ctim.tv_sec)
            return now.tv_sec > st.st_ctim.tv_sec;
        return !wholeSeconds && now.tv_nsec > st.st_ctim.tv_nsec;
    }, 60000);
}

// The same for the item at path as it is now.
inline bool waitPastChangeTime(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && waitPastChangeTime(st);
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

// What making an item again gave.
enum class Remade {
    failed,         // the item could not be made again
    onAnotherInode, // made again, on another inode (another program took the old one)
    onSameInode,    // made again on its old inode
};

// When the item is made again.
enum class When {
    pastChangeTime, // once the file system's clock has passed its change time (waitPastChangeTime)
    atOnce,         // at once: within the same tick, or the same second where times are whole seconds
};

// Deletes the item at path and makes it again with make(), trying a few
// times to get its old inode back, then puts its old times back. An
// attempt that got another inode is kept aside until the end, so the next
// one takes the next free inode; the last attempt stays where it is, so
// the item is always made again, on whatever inode it got. By default the
// file system's clock first passes the item's change time, as between a
// scan and a later change; When::atOnce leaves the clock as it is, so that
// on a file system in whole seconds only the file system's handle can
// tell the items apart. Another program on the disk may take the freed
// inode first: callers check what holds either way and skip only the
// same-inode part when the inode did not come back.
inline Remade remakeItem(const QString& path, const std::function<bool()>& make, When when = When::pastChangeTime)
{
    struct stat before;
    if (::lstat(QFile::encodeName(path).constData(), &before) != 0)
        return Remade::failed;
    if (when == When::pastChangeTime && !waitPastChangeTime(before))
        return Remade::failed;
    if (!removeItem(path))
        return Remade::failed;
    constexpr int attempts = 16;
    QStringList aside;
    Remade result = Remade::failed;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (!make())
            break;
        struct stat now;
        if (::lstat(QFile::encodeName(path).constData(), &now) != 0)
            break;
        if (now.st_ino == before.st_ino && now.st_dev == before.st_dev) {
            result = Remade::onSameInode;
            break;
        }
        if (attempt == attempts - 1) {
            result = Remade::onAnotherInode;
            break;
        }
        aside.append(path + QStringLiteral(".aside-") + QString::number(attempt));
        if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside.last()).constData()) != 0)
            break;
    }
    for (const QString& other : aside)
        removeItem(other);
    if (result == Remade::failed || !putTimesBack(path, before))
        return Remade::failed;
    return result;
}

// The text a test skips with when the item came back on another inode.
inline const char* const notOnSameInode = "another program took the freed inode; the same-inode case was not reached";

// Rewrites the file at path in place with `content` (same inode), then
// puts its old times back.
inline bool rewriteInPlace(const QString& path, const QByteArray& content)
{
    struct stat before;
    if (::lstat(QFile::encodeName(path).constData(), &before) != 0)
        return false;
    if (!waitPastChangeTime(before))
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) || f.write(content) != content.size())
        return false;
    f.close();
    return putTimesBack(path, before);
}

} // namespace InodeReuse
