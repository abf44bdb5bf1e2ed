#pragma once
// The pieces the session readers share among their files: the folder
// lists of the environment, files by identity, the KDE rc files as KConfig
// cascades them, and the launchers an autostart Exec= may put in front of
// its program.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace Platform::SessionPlacesLinux::Parts {

// The absolute folders of a colon-separated variable (fallback when it is
// unset or empty), trailing slashes removed, each once, in order.
QStringList absoluteList(const QByteArray& variable, const QString& fallback);

QString fileNameOf(const QString& word);

// The system's autostart entries the session reads, by path: each
// $XDG_CONFIG_DIRS folder (default /etc/xdg) in turn, its autostart folder
// given by folderOf, names ending in ".desktop" in sorted order; the first
// folder that holds a name wins over the later ones, and the user's own
// entry of that name ($XDG_CONFIG_HOME/autostart) replaces it. The guard
// and the autostart list both take their system entries from here.
QStringList systemAutostartPaths(const std::function<QString(const QString& base)>& folderOf);

// The device and inode of the regular file at path (links followed);
// `executable` tells whether anyone may run it.
std::optional<std::pair<quint64, quint64>> fileId(const QString& path, bool* executable = nullptr);

// The value of `key` in `[group]` of the KDE rc file `name`, as KConfig
// reads it through its cascade: each $XDG_CONFIG_DIRS folder (default
// /etc/xdg), least important first, then $XDG_CONFIG_HOME; a later file's
// line wins unless an earlier one locked the key ("key[$i]") or its group
// ("[group][$i]"). nullopt when no file holds the key.
std::optional<QString> rcValue(const QString& name, const QString& group, const QString& key);

// KConfig's reading of a boolean: everything but false, no, off and 0.
bool kconfigTrue(const QString& value);

// Where the program of the Exec= words stands once every launcher in front
// is looked through (0 when there is none); -1 when a launcher starts no
// program, or one that cannot be told.
qsizetype programIndex(const QStringList& words);

// Whether the program of that name is one of the launchers looked through
// (timeout, firejail, xterm, ...).
bool isLaunchingName(const QString& name);

} // namespace Platform::SessionPlacesLinux::Parts
