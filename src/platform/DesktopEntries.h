#pragma once
// Desktop entries (.desktop files) of the freedesktop desktops: reading the
// main group and the installed application ids.

#include "platform/BoundedRead.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace Platform::DesktopEntries {

// The most bytes a desktop entry may have.
inline constexpr qint64 maxEntrySize = 256 * 1024;

// The bytes of a desktop entry through the bounded reader: a regular file
// (links followed) of at most maxEntrySize bytes, opened without blocking.
FileRead readEntryFile(const QString& path);

// The keys of the "[Desktop Entry]" group of an entry's bytes with their
// values unescaped (the first occurrence of a key wins; a line ends at its
// first NUL byte). Absent when there is no such group: then it is no
// desktop entry.
std::optional<QHash<QString, QString>> parseMainGroup(const QByteArray& data);

// The same read from the file (readEntryFile), empty when it has no main
// group. Absent when the file is not a readable regular file of
// reasonable size.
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

} // namespace Platform::DesktopEntries
