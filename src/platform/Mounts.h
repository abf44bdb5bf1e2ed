#pragma once
// Which mounted file system a folder entry lies on, and where mounts are.
// A bind mount of a folder has the device number of the folder it shows,
// so the device alone cannot tell a crossing; the mount itself can.
//
// Linux: the mount id (statx STATX_MNT_ID, else the descriptor's fdinfo)
// and /proc/self/mountinfo. macOS: the file system id and getmntinfo.

#include <QByteArray>
#include <QString>
#include <optional>

namespace Platform {

// The mount of the entry `name` of the open folder dirFd, the entry itself
// (a link is not followed). An empty name asks about dirFd itself. Absent
// when it cannot be read.
std::optional<quint64> mountIdAt(int dirFd, const QByteArray& name);

// True when a file system is mounted on the real path or anywhere below
// it (the path written with every link resolved).
bool hasMountAtOrBelow(const QString& realPath);

// The real path of an open folder (every link resolved); empty when the
// system cannot tell.
QString pathOfOpenFolder(int dirFd);

// Opens the folder `name` below dirFd without following a link, for a
// descent one component at a time: -1 with errno ELOOP or ENOTDIR when it
// is a link or not a folder. The descriptor serves the *at calls (on
// Linux it does not need the right to list the folder, and cannot list it).
int openFolderNoFollow(int dirFd, const QByteArray& name);

} // namespace Platform
