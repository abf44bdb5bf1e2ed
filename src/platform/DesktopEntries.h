#pragma once
// Desktop entries (.desktop files) of the freedesktop desktops: reading the
// main group, the installed application ids, and hiding an autostart entry
// without removing its file.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace Platform::DesktopEntries {

// The keys of the "[Desktop Entry]" group with their values unescaped (the
// first occurrence of a key wins; a line ends at its first NUL byte). Absent when the file is not a readable
// regular file of reasonable size.
std::optional<QHash<QString, QString>> readMainGroup(const QString& path);

// Name[zh_CN], else Name[zh], else Name; empty when none is set.
QString localizedName(const QHash<QString, QString>& values);

// True when the key holds "true" (any case).
bool isTrue(const QHash<QString, QString>& values, const QString& key);

// The desktop file id of an entry below one of the folders: its path below
// the folder with "/" turned into "-", without ".desktop".
QString desktopId(const QString& path, const QStringList& folders);

// Ids of the installed applications: every .desktop entry of the
// applications folders (XDG data folders, the user's first; an entry of a
// sub-folder under its desktop id and under its own file name) and every
// Flatpak of the system and user installations (/var/lib/flatpak/app,
// ~/.local/share/flatpak/app).
QSet<QString> installedApplicationIds();

// Writes Hidden=true into the main group of the entry, replacing the file
// at that path (a link there is replaced by a file of its own; the file it
// pointed to stays as it was). False with the system's text on failure.
bool setHidden(const QString& path, QString* error);

} // namespace Platform::DesktopEntries
