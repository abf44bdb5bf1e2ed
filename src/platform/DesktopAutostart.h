#pragma once
// What starts by itself on a freedesktop desktop, as the autostart engine
// lists it there: autostart entries (~/.config/autostart/*.desktop and
// /etc/xdg/autostart/*.desktop) and enabled systemd units (the user's in
// ~/.config/systemd/user, the system's in /etc/systemd/system). On macOS
// every list is empty and every change fails: launchd and the login items
// are read by the engine itself.

#include "model/IdentityRecords.h"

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

// The user's autostart entries (by file name, every name ending in
// ".desktop", dot-named ones too), each enabled when it would start in
// this session (SessionPlacesLinux::startsInThisSession, the answer the
// process guard and the privacy check give), then the user's enabled
// units (by name, running ones enabled). A readable file without a
// "[Desktop Entry]" group is no autostart entry and is not listed.
QList<Entry> userEntries();
// The user's autostart entries alone (by file name), as userEntries()
// lists them, each with its enabled judgement.
QList<Entry> userAutostartFiles();
// The user's autostart entries that would start in this session, by file
// name: every name ending in ".desktop" (dot-named ones too: the desktop
// starts them), judged as the session's protection judges the system's
// entries (not hidden or turned off, shown on $XDG_CURRENT_DESKTOP, its
// TryExec there, its KDE condition true). An entry that leads nowhere (a
// dangling or looping link) starts nothing; one that cannot be read is
// counted, as it cannot be told off.
QStringList userEntriesStartingHere();
// /etc/xdg/autostart entries (under the test root when set) that the
// user's own do not replace, each enabled when it would start in this
// session.
QList<Entry> systemAgentEntries();
// Units enabled in /etc/systemd/system (under the test root when set).
QList<Entry> systemDaemonEntries();

struct Change {
    bool ok = false;
    QString failure;
};

// What a refused change says when the entry, or the folder it lies in, is
// no longer what the scan listed; `undone` names what therefore did not
// happen ("未禁用", "未移除").
inline QString entryChangedText(const QString& path, const QString& undone)
{
    return QStringLiteral("条目在扫描后已变化，") + undone + QStringLiteral("：") + path;
}
inline QString folderReplacedText(const QString& path, const QString& undone)
{
    return QStringLiteral("扫描后所在文件夹已被替换为其他文件夹，") + undone + QStringLiteral("：") + path;
}
inline const QString notDisabled = QStringLiteral("未禁用");
inline const QString notRemoved = QStringLiteral("未移除");
// Writes Hidden=true into an autostart entry; the file stays. Held to what
// the scan listed: the entry's folder (its identity, links followed) and
// the entry itself (as itself, a link not followed), compared on what is
// held just before writing; an unknown folder identity holds it to nothing.
// An entry without a "[Desktop Entry]" group is refused, and the new file
// is never readable by more users than the entry was (a link's: than the
// owner of what it leads to).
Change hideEntry(const QString& path, const FolderIdentity& listedFolder, const EntryIdentity& listedEntry);
// systemctl --user disable --now, its exit status checked.
Change disableUnit(const QString& name);

} // namespace Platform::DesktopAutostart
