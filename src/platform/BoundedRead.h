#pragma once
// The one way the program reads a file it did not write itself: only a
// regular file is opened and read (never a device, a socket or a FIFO: what
// is at the path is looked at before it is opened, so a FIFO's writer is
// never let through and no device's driver hears of it), and never more
// than a cap, whatever the file's size says (files in /proc report 0, a
// file may grow while it is read).

#include <QByteArray>
#include <QFile>
#include <QString>

namespace Platform {

enum class FileReadStatus {
    ok,         // data holds the file (or its first `cap` bytes, with truncate)
    missing,    // nothing at the path, or a folder on the way is missing
    notRegular, // a folder, FIFO, device, socket (or a link, with noFollow)
    tooLarge,   // more than `cap` bytes, with refuse
    failed,     // the open or a read failed (error holds errno)
};

struct BoundedReadOptions {
    qint64 cap = 1 << 20;       // the most bytes ever read
    bool followLinks = true;    // false: a link at the last component is not read
    bool truncate = false;      // true: the first `cap` bytes of a longer file are ok
};

struct FileRead {
    FileReadStatus status = FileReadStatus::failed;
    QByteArray data;
    int error = 0;
    bool ok() const { return status == FileReadStatus::ok; }
};

FileRead readBoundedFile(const QString& path, const BoundedReadOptions& options);
FileRead readBoundedFile(const QByteArray& nativePath, const BoundedReadOptions& options);
// The same for `name` in an open folder (openat relative to dirFd).
FileRead readBoundedFileAt(int dirFd, const QByteArray& name, const BoundedReadOptions& options);
// The same for a descriptor the caller opened (it stays open).
FileRead readBoundedFd(int fd, const BoundedReadOptions& options);

// Opens a regular file (links followed) for a reader that streams it and
// bounds what it takes itself, such as an image or PDF decoder: the open
// never waits on a FIFO and never reaches a device. The descriptor is
// non-blocking; -1 for anything but a regular file. The caller closes it.
int openRegularFd(const QString& path);

// Opens `name` (relative to `dirFd`; links at its last component followed
// or not) to read, non-blocking, only when it is a regular file, found so
// without opening anything else: a FIFO's waiting writer is never let
// through, a device never opened. -1 with errno set (ELOOP for a link not
// followed, ENXIO for anything but a regular file). The caller closes it.
int openRegularAt(int dirFd, const char* name, bool followLinks);

} // namespace Platform
