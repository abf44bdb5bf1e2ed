#pragma once
// Which processes of the system must never be ended, beyond the names the
// process monitor keeps itself, and facts about processes that only the
// system can give.
//
// Linux: pid 1, kernel threads, processes of another user than the one
// running this program, zombies (already ended: nothing is left to end),
// the leader of a login session (the one logind names as a session's
// LEADER in /run/systemd/sessions; where logind names none, the first
// process of an audit session: /proc/PID/sessionid set and not its
// parent's), processes that the user manager runs in its session.slice
// or that live in an init.scope (the system's init, the user's
// systemd --user and its helper), the user's systemd --user itself, the
// session-critical programs of sessionProcessNames() and
// sessionProgramArguments() (SessionPrograms_linux.cpp), and what the
// session says of itself (SessionPlaces): this program's own ancestors,
// the servers of the display, the very instances the desktop's own
// autostart started (the entry's command line exactly, or marked as the
// entry's by the session's launch; a launcher that stays in front of one
// with it), where the entry starts in this session, and the user services
// bound to the graphical session.
// macOS: nothing beyond the monitor's own names.

#include "platform/Processes.h"

#include <QHash>
#include <QSet>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

namespace Platform {

struct ProcessGuard {
    bool isProtected = false;
    // A thread of the kernel: it has no program; its name is shown whole.
    bool isKernelThread = false;
};

// A process by its pid and its start time (a pid alone is handed to the
// next process once this one has ended).
struct ProcessStart {
    qint32 pid = 0;
    quint64 startTime = 0;
    bool operator==(const ProcessStart&) const = default;
};

// One program that an autostart entry starts: a process is that program's
// instance when its executable is this file (its device and inode, taken
// when the session was read) and its arguments are exactly these; for a
// script, when an interpreter runs this file with exactly them.
struct AutostartStart {
    QString entry;          // the entry's file
    QString program;        // the real path of the file Exec= names (links resolved)
    QString name;           // the file name Exec= gives it
    quint64 device = 0;
    quint64 inode = 0;
    // The file's name differs from the name Exec= gives it (a link to a
    // program of several names, such as busybox): the process must also
    // go by that name (its first argument's file name).
    bool byName = false;
    // The file is a script ("#!"): an interpreter runs it.
    bool script = false;
    // The arguments Exec= gives it (field codes removed), in order.
    QStringList arguments;
    bool operator==(const AutostartStart&) const = default;
};

// What the running session says of its own programs, whatever their names
// (Linux; empty on macOS):
struct SessionPlaces {
    // This program and each of its ancestors up to init: the terminal, the
    // shell, the window manager it was started from.
    QList<ProcessStart> ancestors;
    // The inodes of the sockets the display servers listen on: the X11
    // socket of $DISPLAY (/tmp/.X11-unix/X<n>, and the abstract one of the
    // same name) and the Wayland socket of $WAYLAND_DISPLAY.
    QSet<quint64> displaySockets;
    // What the system's autostart entries start in this session: each
    // entry's program, and a launcher that stays in front of it
    // (SessionEntryConditions_linux.cpp says which entries count).
    QList<AutostartStart> autostart;
    // The same entries by their paths (what GLib's launch marks a process
    // with) and by the units systemd's autostart generator runs them in.
    QSet<QString> autostartEntries;
    QSet<QString> autostartUnits;
    // The user units bound to the graphical session ("foo.service"): the
    // ones graphical-session.target wants or requires, and the ones that
    // say they are PartOf, BindsTo or Requisite of it.
    QSet<QString> graphicalUnits;
};

// The session's picture as processGuard judges on it: the login sessions
// (on Linux the leaders logind names; nullopt when it names none) and what
// the session says of itself. It is read once per listing and once per
// action (ending the rows a user ticked, quitting the applications of a
// move), never once per process: reading it costs the autostart entries, the user's
// unit files and the listening sockets.
struct LoginSessions {
    std::optional<QList<qint32>> leaders;
    SessionPlaces session;
};
LoginSessions readLoginSessions();

// Whether the process may never be ended, read now against the session's
// picture; a process that cannot be read (gone, or hidden from us) is
// protected.
ProcessGuard processGuard(qint32 pid, const LoginSessions& sessions);

// Tests: read the files of each process (stat, comm, cmdline, exe,
// cgroup, fd) and net/unix (read only where the kernel gives no sock_diag
// reading) from a folder laid out as /proc; nullopt returns to /proc. The
// owner of a process is still read from the system.
void setProcRootForTesting(const std::optional<QString>& root);
// Tests: read logind's session files from this folder in place of
// /run/systemd/sessions; nullopt returns to it.
void setLoginSessionsFolderForTesting(const std::optional<QString>& folder);
// Tests: look for the X11 display sockets (X<n>) in this folder in place of
// /tmp/.X11-unix (the abstract socket keeps its name); nullopt returns to it.
void setDisplaySocketFolderForTesting(const std::optional<QString>& folder);

// The session-critical names (one table per system, in
// SessionPrograms_<system>.cpp); an entry ending in "*" is a prefix.
const QStringList& sessionProcessNames();
bool isSessionProcessName(const QString& name);

// A program with two jobs: the session's only when started with this
// argument (pcmanfm-qt --desktop draws the desktop; pcmanfm-qt alone is a
// file manager window).
struct SessionProgramArgument {
    QString name;
    QString argument;
};
const QList<SessionProgramArgument>& sessionProgramArguments();

// Whether a process that goes by these names (its executable's, command
// name, first argument's) and runs with these arguments (the ones after
// the first) is a session program of the two tables.
bool isSessionProgram(const QStringList& names, const QStringList& arguments);

// The user's own live processes whose executable is this file.
QList<ProcessIdentity> processesOfExecutable(const QString& path);

// The recent CPU share of every process, as top shows it: the CPU time
// used between two readings about recentCpuIntervalMs apart, in percent of
// one processor. Where ps already gives a recent share (macOS) the map
// stays empty and ps's figure stands.
inline constexpr int recentCpuIntervalMs = 250;
struct CpuReading {
    std::chrono::steady_clock::time_point at;
    QHash<qint32, quint64> ticks;
};
CpuReading readCpuTimes();
// Waits until the interval has passed since `first`, reads again and
// returns the shares of the processes seen both times.
QHash<qint32, double> recentCpuShares(const CpuReading& first);

} // namespace Platform
