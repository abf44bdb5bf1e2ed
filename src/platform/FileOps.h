#pragma once
// Small file operations the engines need beyond what Qt offers.

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

#include <cerrno>
#include <dirent.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

// Writes all of `data` to fd, going on after an interrupted write: 0 when
// everything was written, else the system's error number.
int writeAll(int fd, QByteArrayView data);

// Renames from to to between two open folders (AT_FDCWD for the working
// folder), never replacing an item already at to: on success true;
// otherwise false with errno set (EEXIST when to is taken). Uses the
// system's no-replace rename where the file system offers one, else a
// test followed by a plain rename.
bool renameAtNoReplace(int fromFd, const QByteArray& from, int toFd, const QByteArray& to);

// The entry `name` of the open folder dirFd as itself (a link is not
// followed; an empty name asks about dirFd itself), with its birth time in
// nanoseconds since the epoch where the file system keeps one (else
// absent). False with errno set when it cannot be read.
bool statEntryAt(int dirFd, const QByteArray& name, struct stat& st, std::optional<qint64>& birthNs);

// Opens the entry `name` of the open folder dirFd as itself, to read its
// attributes and (for a folder) to open what lies in it, never its
// contents: a link is not followed, a FIFO or device is not opened for
// reading (O_PATH on Linux). -1 with errno set when it cannot be opened.
int openEntryAt(int dirFd, const QByteArray& name);

// The file system's own handle for the open item fd: its type and bytes
// (on Linux the inode and its generation, as NFS uses; an item made again
// on a freed inode gets another one). Taken only where the file system
// keeps an item's handle for as long as the item lives
// (fileSystemKeepsHandles of its type, read from fd); false elsewhere,
// where the file system gives none, and always on macOS.
bool fileHandleOf(int fd, int& type, QByteArray& bytes);

// Whether the inode numbers of a file system of this type (statfs's
// f_type) stay with their items for as long as they live. Not on FUSE
// (sshfs, rclone, gocryptfs, bindfs, ntfs-3g ...): its inode numbers are
// whatever the daemon hands the kernel (sshfs: its node ids), and an
// unchanged item may get another once the kernel has forgotten it; a
// number met again may be another item. Every other type answers true
// (always true on macOS, where FUSE is told by its name: see lastingIdsOf).
bool inodeNumbersLast(quint32 type);

// What the file system of the open item fd gives that names the item for
// good, read with one look at the file system: whether its inode number
// stays with it (inodeNumbersLast; true where the file system cannot be
// read) and its handle (fileHandleOf).
struct LastingIds {
    bool inodeLasts = true;
    int handleType = 0;
    QByteArray handle;
};
LastingIds lastingIdsOf(int fd);

// Whether a handle of the file system of this type (statfs's f_type, the
// file system's magic number) names one item for as long as it lives.
// Only the types known to do so answer true; FUSE and every type not known
// answer false (always false on macOS).
bool fileSystemKeepsHandles(quint32 type);

// Calls each(name, type) for every entry of the open folder folderFd, read
// from its start, "." and ".." left out, names as the file system gives
// them (type is the dirent's d_type, DT_UNKNOWN where the file system does
// not say). The descriptor stays open. False when the folder cannot be
// read to the end (errno set).
template <typename Each>
bool forEachEntryAt(int folderFd, Each&& each)
{
    const int listFd = ::dup(folderFd);
    DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!dir) {
        const int code = errno;
        if (listFd >= 0)
            ::close(listFd);
        errno = code;
        return false;
    }
    ::rewinddir(dir);
    int failure = 0;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            failure = errno;
            break;
        }
        const char* n = entry->d_name;
        if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')))
            continue;
        each(n, entry->d_type);
    }
    ::closedir(dir);
    errno = failure;
    return failure == 0;
}

// The names of a folder's entries in the order the file system gives them
// ("." and ".." left out, hidden names kept). A name that does not read back
// as itself (invalid bytes become U+FFFD) could name another item and is
// left out. Absent when the folder cannot be opened or read to the end.
// The At form reads an open folder from its start and leaves the
// descriptor open.
std::optional<QStringList> listFolderNames(const QString& path);
std::optional<QStringList> listFolderNamesAt(int folderFd);

} // namespace Platform
