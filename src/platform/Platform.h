#pragma once
// The one place that answers questions whose answer depends on the
// operating system. Engines call these functions and never test the
// platform themselves. Every value is read afresh on each call, so tests
// can point HOME (and the test overrides below) at fixtures.

#include <QString>
#include <optional>

namespace Platform {

// The user's home folder as the system reports it ($HOME, read as bytes:
// a home whose name is not text is that folder, never its look-alike;
// QDir::homePath() when HOME is empty), without a trailing "/" and not
// standardised.
QString homePath();

// A real path (every link resolved) at or below the real home folder,
// written under homePath() instead, so that the rules written for the home
// folder as the system reports it apply to it; any other path unchanged.
QString homeFormOf(const QString& realPath);

// The application's own bundle: the .app folder on macOS, the running
// executable file elsewhere. Tests may replace it.
QString ownBundlePath();
void setOwnBundlePathForTesting(const std::optional<QString>& path);

enum class Tool { Mdfind, Ps, Lsof, Du, Launchctl, Osascript, Systemctl };
// Absolute path of a system tool. The macOS-only tools keep their macOS
// path on Linux, where they cannot start. Tests may point a tool at a
// script of their own.
QString toolPath(Tool tool);
void setToolPathForTesting(Tool tool, const std::optional<QString>& path);

enum class SystemFolder {
    Applications, SystemApplications, LibraryLaunchAgents, LibraryLaunchDaemons,
    XdgAutostart, SystemdSystem, FlatpakApps
};
// "/Applications", "/System/Applications", "/Library/LaunchAgents",
// "/Library/LaunchDaemons", "/etc/xdg/autostart", "/etc/systemd/system",
// "/var/lib/flatpak/app"; under the test root when one is set
// (root + "/Applications", ...).
QString systemFolder(SystemFolder folder);
void setSystemRootForTesting(const std::optional<QString>& root);

// The Downloads folder (macOS: ~/Downloads; Linux: the desktop's download
// folder as user-dirs.dirs names it, home itself where it is disabled,
// else ~/Downloads; follows HOME). The file is read by the program's own
// bounded reader and kept until it changes (platform/UserFoldersFile.h).
QString downloadsPath();

// The folder the Downloads scan lists and its move admits: downloadsPath(),
// but never the home folder or a folder above it. A desktop setting that
// names one (xdg-user-dirs writes "$HOME/" once ~/Downloads is gone) gives
// ~/Downloads, whether or not it exists.
QString downloadsScanRoot();

// The application's build number (CFBundleVersion on macOS).
int buildNumber();

// The name of the system the program runs on, as the status bar shows it:
// "macOS" or "Linux".
QString systemName();

} // namespace Platform
