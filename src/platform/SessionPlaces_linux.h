#pragma once
// What the running session says of its own programs on Linux: this
// program's ancestors and the servers of the display (from /proc, the
// kernel's sock_diag and the environment, SessionPlaces_linux.cpp), the
// programs the system's autostart entries start in this session and the
// user units bound to the graphical session (SessionStarts_linux.cpp and
// the Session*_linux.cpp files beside it).
// Every file is read through the bounded reader; nothing here runs a
// program.

#include "platform/ProcessProtection.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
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
// lines that each parse whole, and no inode is on two lines (inode 0, a
// connection not yet accepted, may be on many).
QSet<quint64> listeningSocketsInNetUnix(const QByteArray& netUnix, const QList<QByteArray>& paths);

// Whether the process holds one of these sockets (its fd links read
// "socket:[inode]").
bool holdsSocket(const QByteArray& procRoot, qint32 pid, const QSet<quint64>& sockets);

// What the system's autostart entries ($XDG_CONFIG_DIRS, default /etc/xdg,
// each with /autostart; the first folder that holds a name wins) start in
// this session, from the entries that startsInThisSession() and that the
// user's own entry of the same name ($XDG_CONFIG_HOME/autostart) does not
// replace: their paths (what GLib's launch marks a process with), the
// units systemd's autostart generator runs them in, and the programs they
// start (AutostartStart). An entry gives a program only when it is there:
// an absolute path, or a name found on PATH. The launchers env, timeout,
// nice, ionice, firejail, systemd-run, dbus-launch, kstart5 and xterm -e
// are looked through to the program they start, and a launcher that stays
// (timeout, firejail, xterm) is a program of the entry too, with the whole
// command; an entry that starts a shell or an interpreter (sh -c, python3
// script, flatpak run, snap run) names no program of its own (snap with
// another command, such as "snap userd --autostart", is the program).
struct AutostartReading {
    QSet<QString> entries;
    QSet<QString> units;
    QList<AutostartStart> starts;
};
AutostartReading readAutostart();

// The words an entry's Exec= runs (field codes removed: %k is the entry's
// path, %i the --icon of its Icon), launchers included; none when it holds
// a code that cannot be known here, such as %c or a code inside a word.
QStringList execWordsOf(const QHash<QString, QString>& values, const QString& entryPath);

// The desktops of this session, from $XDG_CURRENT_DESKTOP (a
// colon-separated list).
QStringList currentDesktops();

// Whether an autostart entry would start in this session, the one answer
// the guard, the autostart list and the privacy check share, by the rules
// of what starts the entries on currentDesktops() (the table in
// SessionEntryConditions_linux.cpp): an application entry, not
// turnedOff(), shown here by OnlyShowIn and NotShowIn (on XFCE as
// xfce4-session reads them: "XFCE" in any case, OnlyShowIn lifted by
// X-XFCE-Autostart-Override=true), its TryExec present (an absolute path,
// or on PATH) and, where KDE starts the entries (a desktop named "KDE",
// through systemd's autostart generator), no X-GNOME-Autostart-Phase or
// X-systemd-skip=true, and its X-KDE-autostart-condition
// ("rcfile:group:key:default", the rc file read through KConfig's cascade
// of $XDG_CONFIG_DIRS and $XDG_CONFIG_HOME) true. An AutostartCondition
// (GSettings and the like, which need the settings database) counts as
// met.
bool startsInThisSession(const QHash<QString, QString>& values);
// Whether the entry is turned off: Hidden=true (or 1), or, only where the
// desktop's session reads it, its enabled key there and not true as GLib
// reads a boolean ("true" or "1"; gnome-session reads "false", "0" and a
// value that is no boolean alike): X-GNOME-Autostart-enabled, read by
// gnome-session and cinnamon-session. Plasma (systemd's generator),
// xfce4-session, lxqt-session, mate-session and sway read no such key:
// there the entry starts.
bool turnedOff(const QHash<QString, QString>& values);

// The unit systemd's autostart generator runs the entry of that file name
// in: "app-<name, escaped as a unit name>@autostart.service".
QString autostartUnitName(const QString& entryFileName);

// A process as the match reads it: its executable (exe: the device and
// inode /proc/PID/exe leads to; exePath: the link's text), its command
// line (argv, the program as started first), its pid and parent, the
// marks of GLib's launch in its environment (GIO_LAUNCHED_DESKTOP_FILE and
// GIO_LAUNCHED_DESKTOP_FILE_PID) and the user units it runs in
// (unitsOfCgroups).
struct ProcessProgram {
    std::optional<std::pair<quint64, quint64>> exe;
    QString exePath;
    QStringList argv;
    qint32 pid = 0;
    qint32 parent = 0;
    QString launchedEntry;
    qint32 launchedPid = 0;
    QStringList units;
};
// Reads another process (a parent) the same way; nullopt when it is gone
// or cannot be read.
using ProcessReader = std::function<std::optional<ProcessProgram>(qint32 pid)>;

// Whether a process is the very instance the session started of an
// autostart entry that starts here:
// - marked so by GLib's launch: the entry's path, with the process's own
//   pid (what a wrapper script exec's keeps both);
// - the first process of the entry's unit of systemd's generator;
// - for either mark, the program a marked launcher that stays runs as its
//   child;
// - or its command line is the entry's, exactly: the entry's program with
//   the entry's arguments and no others (a launcher that stays with the
//   entry's whole command), not merely a command line that begins so.
bool startedByAutostart(const SessionPlaces& places, const ProcessProgram& process, const ProcessReader& readProcess);

// The user units bound to the graphical session, from the unit files of
// the user unit folders; empty where there are none (no systemd).
QSet<QString> graphicalSessionUnits();

// The user units ("foo.service", and "foo@.service" for an instance) a
// process runs in, from its cgroup paths: the service below the user
// manager's own cgroup (user@UID.service).
QStringList unitsOfCgroups(const QList<QByteArray>& paths);

} // namespace Platform::SessionPlacesLinux
