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
// systemd --user and its helper), the user's systemd --user itself, and
// the session-critical programs of sessionProcessNames()
// (SessionPrograms_linux.cpp: init and systemd with its helpers, login and
// display managers, display servers, compositors and window managers,
// session managers, desktop shells and panels, keyrings and wallets, ssh
// and gpg agents, polkit and its authentication agents, global shortcuts,
// the message buses, accessibility and input-method daemons, portals and
// the permission store, gvfs, settings daemons, power and activities,
// file indexers, notification daemons, tray proxies, network applets,
// sound servers, udisks, NetworkManager).
// macOS: nothing beyond the monitor's own names.

#include "platform/Processes.h"

#include <QHash>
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

// The login sessions as processGuard reads them (on Linux the leaders
// logind names; nullopt when it names none). A listing reads them once
// for all its processes.
struct LoginSessions {
    std::optional<QList<qint32>> leaders;
};
LoginSessions readLoginSessions();

// Read now; a process that cannot be read (gone, or hidden from us) is
// protected.
ProcessGuard processGuard(qint32 pid);
// The same, with the login sessions the listing read.
ProcessGuard processGuard(qint32 pid, const LoginSessions& sessions);

// Tests: read the files of each process (stat, comm, cmdline, exe,
// cgroup) from a folder laid out as /proc; nullopt returns to /proc. The
// owner of a process is still read from the system.
void setProcRootForTesting(const std::optional<QString>& root);
// Tests: read logind's session files from this folder in place of
// /run/systemd/sessions; nullopt returns to it.
void setLoginSessionsFolderForTesting(const std::optional<QString>& folder);

// The session-critical names (one table per system, in
// SessionPrograms_<system>.cpp); an entry ending in "*" is a prefix.
const QStringList& sessionProcessNames();
bool isSessionProcessName(const QString& name);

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
