#pragma once
// The running applications of the user, as the desktop knows them, and
// the polite request to quit one.
//
// macOS: the workspace's list of running applications.
// Linux: the user's own processes that are applications, by the first
// rule that holds (see RunningApplications.cpp for the details):
//   1. the executable lies in an application bundle
//      (".../Name.app/Contents/MacOS/..."): identifier and name from the
//      bundle's Info.plist, icon = the bundle;
//   2. the process was started from a desktop entry (the launcher put the
//      entry's path in GIO_LAUNCHED_DESKTOP_FILE or BAMF_DESKTOP_FILE_HINT);
//   3. the executable is the program of an application desktop entry of
//      the XDG data folders; where several entries start it, the one whose
//      arguments begin the process's command line (the most of them), and
//      never one whose arguments the process does not have over one
//      without (mousepad is Mousepad, not "mousepad --preferences").
// For rules 2 and 3 the identifier is the desktop file id without its
// ".desktop" ending, the name the entry's Chinese (zh_CN) Name, the icon its
// Icon. The launch date is the process start time; quitting sends SIGTERM.
// An application whose process the platform never lets be ended
// (Platform::processGuard: a session program such as an X server started
// from a desktop entry) is marked isProtected.
//
// Tests install a provider of their own with setInstance().

#include "model/ActivationPolicy.h"
#include "platform/ProcessProtection.h"
#include "platform/Processes.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace Platform {

struct RunningApplication {
    qint32 pid = 0;
    std::optional<QString> bundleIdentifier;
    std::optional<QString> localizedName;
    // The application bundle (.app folder) the process runs from, if any.
    std::optional<QString> bundlePath;
    // The executable file of the process, if known.
    std::optional<QString> executablePath;
    // Icon source: a bundle, an image file or an icon name.
    std::optional<QString> icon;
    std::optional<QDateTime> launchDate;
    ActivationPolicy activationPolicy = ActivationPolicy::regular;
    // The process must never be ended (as the processes list shows it).
    bool isProtected = false;
    // Who the process was when it was listed; every signal is checked
    // against it.
    ProcessIdentity identity;
};

class RunningApplications {
public:
    virtual ~RunningApplications() = default;

    // All running applications, in the system's order.
    virtual QList<RunningApplication> list() = 0;
    // The same, judged on this reading of the session (read once per
    // action). By default, list().
    virtual QList<RunningApplication> listWith(const LoginSessions& sessions);
    // The running application with this pid now, judged on this reading of
    // the session (Platform::readLoginSessions, read once per action);
    // absent when the pid is not (or no longer) a running application.
    virtual std::optional<RunningApplication> find(qint32 pid, const LoginSessions& sessions) = 0;
    // The same for several pids at once (one answer per pid, in order): the
    // processes are read once for them all. By default, find() for each.
    virtual QList<std::optional<RunningApplication>> findEach(const QList<qint32>& pids,
                                                              const LoginSessions& sessions);
    // The same with the session read now.
    std::optional<RunningApplication> find(qint32 pid) { return find(pid, readLoginSessions()); }
    // Asks the application to quit. Sent only while the pid still belongs to
    // the listed process. True when the request was accepted.
    virtual bool requestQuit(const RunningApplication& app) = 0;

    // The installed provider (the system's own until a test replaces it).
    static RunningApplications& instance();
    // Does not take ownership; nullptr returns to the system's provider.
    static void setInstance(RunningApplications* provider);
};

// The provider of this system (what instance() gives by default).
RunningApplications& systemRunningApplications();

} // namespace Platform
