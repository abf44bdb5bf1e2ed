#pragma once
// What the running session says of its own programs on Linux: this
// program's ancestors and the servers of the display (from /proc, the
// kernel's sock_diag and the environment, SessionPlaces_linux.cpp), the
// programs the system's autostart entries start in this session and the
// user units bound to the graphical session (SessionStarts_linux.cpp).
// Every file is read through the bounded reader; nothing here runs a
// program.

#include "platform/ProcessProtection.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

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

// The inodes of the listening Unix sockets with one of these paths, read
// from the kernel through sock_diag netlink (each name comes with its
// length, so no name can pass for another socket's line); only where the
// kernel offers no such reading, from procRoot's net/unix text
// (listeningSocketsInNetUnix).
QSet<quint64> listeningSockets(const QByteArray& procRoot, const QList<QByteArray>& paths);

// The sock_diag reading alone: nullopt when the kernel does not answer it.
std::optional<QSet<quint64>> listeningSocketsByNetlink(const QList<QByteArray>& paths);

// The same from a /proc/net/unix text. That text prints names unescaped:
// a name holding a newline could write a line of its own. The whole text
// is refused (nothing found) unless it is the kernel's header followed by
// lines that each parse whole, and no inode is on two lines.
QSet<quint64> listeningSocketsInNetUnix(const QByteArray& netUnix, const QList<QByteArray>& paths);

// Whether the process holds one of these sockets (its fd links read
// "socket:[inode]").
bool holdsSocket(const QByteArray& procRoot, qint32 pid, const QSet<quint64>& sockets);

// What the system's autostart entries ($XDG_CONFIG_DIRS, default /etc/xdg,
// each with /autostart; the first folder that holds a name wins) start in
// this session: one program each, from the entries that
// startsInThisSession() and that the user's own entry of the same name
// ($XDG_CONFIG_HOME/autostart) does not replace. An entry counts only when
// its program is there: an absolute path, or a name found on PATH. The
// launchers env, timeout, nice, ionice, firejail, systemd-run,
// dbus-launch, kstart5 and xterm -e are looked through to the program they
// start; an entry that starts a shell or an interpreter (sh -c, python3
// script, flatpak run) names no program of its own and counts for none.
QList<AutostartStart> autostartStarts();

// The program and arguments an autostart entry's Exec= starts, launchers
// looked through and field codes removed (%k is the entry's path, %i the
// --icon of its Icon; the arguments stop at a code that cannot be known
// here, such as %c); empty when it names no program of its own.
QStringList startedWords(const QHash<QString, QString>& values, const QString& entryPath);

// Whether an autostart entry would start in this session: an application
// entry, not Hidden, not X-GNOME-Autostart-enabled=false, shown on
// $XDG_CURRENT_DESKTOP (a colon-separated list) by OnlyShowIn and
// NotShowIn, its TryExec present (an absolute path, or on PATH), and its
// X-KDE-autostart-condition ("rcfile:group:key:default", the rc file read
// from $XDG_CONFIG_HOME through the bounded reader) true. An
// AutostartCondition (GSettings and the like, which need the settings
// database) counts as met.
bool startsInThisSession(const QHash<QString, QString>& values);
// Whether the entry is turned off: Hidden=true, or
// X-GNOME-Autostart-enabled=false.
bool turnedOff(const QHash<QString, QString>& values);

// Whether a process is one of the programs an autostart entry starts,
// from its executable (exe: the device and inode /proc/PID/exe leads to;
// exePath: the link's text) and its command line (argv, the program as
// started first): the executable is the entry's file and the entry's
// arguments begin the rest of the command line; for a script's entry, an
// interpreter runs that file (its first or second argument) with the
// entry's arguments after it.
struct ProcessProgram {
    std::optional<std::pair<quint64, quint64>> exe;
    QString exePath;
    QStringList argv;
};
bool startedByAutostart(const QList<AutostartStart>& starts, const ProcessProgram& process);

// The user units bound to the graphical session, from the unit files of
// the user unit folders; empty where there are none (no systemd).
QSet<QString> graphicalSessionUnits();

// The user units ("foo.service", and "foo@.service" for an instance) a
// process runs in, from its cgroup paths: the service below the user
// manager's own cgroup (user@UID.service).
QStringList unitsOfCgroups(const QList<QByteArray>& paths);

} // namespace Platform::SessionPlacesLinux
