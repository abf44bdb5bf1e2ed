#pragma once
// What starts by itself on a freedesktop desktop, as the autostart engine
// lists it there: autostart entries (~/.config/autostart/*.desktop and
// /etc/xdg/autostart/*.desktop) and enabled systemd units (the user's in
// ~/.config/systemd/user, the system's in /etc/systemd/system). On macOS
// every list is empty and every change fails: launchd and the login items
// are read by the engine itself.

#include <QList>
#include <QString>

namespace Platform::DesktopAutostart {

enum class Kind { autostartFile, userUnit, systemFile, systemUnit };

struct Entry {
    QString name;    // Name[zh_CN], else Name, else the file name; a unit's name
    QString label;   // the file name without ".desktop"; a unit's name
    QString path;    // the autostart file; the unit file or its enabling link
    QString detail;  // the command it starts
    Kind kind = Kind::autostartFile;
    bool enabled = true;
};

// ~/.config/autostart (XDG_CONFIG_HOME followed) and ~/.config/systemd/user.
QString userAutostartFolder();
QString userUnitFolder();

// The user's autostart entries (by file name), then the user's enabled
// units (by name, running ones enabled).
QList<Entry> userEntries();
// /etc/xdg/autostart entries (under the test root when set), all enabled.
QList<Entry> systemAgentEntries();
// Units enabled in /etc/systemd/system (under the test root when set).
QList<Entry> systemDaemonEntries();

struct Change {
    bool ok = false;
    QString failure;
};
// Writes Hidden=true into an autostart entry; the file stays.
Change hideEntry(const QString& path);
// systemctl --user disable --now, its exit status checked.
Change disableUnit(const QString& name);

} // namespace Platform::DesktopAutostart
