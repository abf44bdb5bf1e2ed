#pragma once
// What the running session says of its own programs on Linux: this
// program's ancestors and the servers of the display (from /proc and the
// environment, SessionPlaces_linux.cpp), the programs of the system's
// autostart entries for the current desktop and the user units bound to
// the graphical session (SessionStarts_linux.cpp). Every file is read
// through the bounded reader; nothing here runs a program.

#include "platform/ProcessProtection.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace Platform::SessionPlacesLinux {

// All of it, read now (procRoot: "/proc" or a test's stand-in; x11Folder:
// where the X11 display sockets lie, "/tmp/.X11-unix").
SessionPlaces read(const QByteArray& procRoot, const QByteArray& x11Folder);

// The process `from` and each of its ancestors, by pid and start time.
QList<ProcessStart> ancestry(const QByteArray& procRoot, qint32 from);

// The socket paths of the display servers of this session ("@" starts an
// abstract name, as /proc/net/unix shows it): the X11 socket of $DISPLAY
// (a local display only) and the Wayland socket of $WAYLAND_DISPLAY.
QList<QByteArray> displaySocketPaths(const QByteArray& x11Folder);

// The inodes of the listening stream sockets with one of these paths, from
// a /proc/net/unix text.
QSet<quint64> listeningSockets(const QByteArray& netUnix, const QList<QByteArray>& paths);

// Whether the process holds one of these sockets (its fd links read
// "socket:[inode]").
bool holdsSocket(const QByteArray& procRoot, qint32 pid, const QSet<quint64>& sockets);

// The program names the system's autostart entries ($XDG_CONFIG_DIRS,
// default /etc/xdg, each with /autostart) run on the current desktop
// ($XDG_CURRENT_DESKTOP against OnlyShowIn/NotShowIn); entries hidden or
// turned off, here or by the user's own entry of the same name, and
// entries that start through a shell or interpreter are left out.
QSet<QString> autostartPrograms();

// The user units bound to the graphical session, from the unit files of
// the user unit folders; empty where there are none (no systemd).
QSet<QString> graphicalSessionUnits();

// The user units ("foo.service", and "foo@.service" for an instance) a
// process runs in, from its cgroup paths: the service below the user
// manager's own cgroup (user@UID.service).
QStringList unitsOfCgroups(const QList<QByteArray>& paths);

} // namespace Platform::SessionPlacesLinux
