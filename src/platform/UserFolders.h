#pragma once
// Where the user's caches, application data, applications and autostart
// items live on this system, and which services stand in for the macOS
// ones. Engines ask here and never test the system themselves; every
// answer is read afresh (tests point HOME and the XDG variables at
// fixtures, or set an answer with the hooks below).
//
//                      macOS                          Linux
// caches folder        ~/Library/Caches               $XDG_CACHE_HOME, else ~/.cache
// leftover folders     ~/Library/Application Support  ~/.var/app; the application-id
//                                                     entries of ~/.config and ~/.local/share
// installed ids        (bundles, read by the engine)  .desktop ids and Flatpaks
// applications         .app bundles                   .app bundles and ~/Applications/*.AppImage
// autostart            launchd and login items        XDG autostart and systemd units
// large-file index     Spotlight (mdfind)             our own walk of home

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace Platform {

// The folder whose top entries the cache engine lists. On Linux a setting
// that names the home folder or a folder above it is not taken.
QString userCachesFolder();

// The one answer every screen that offers folders gives for the
// desktop's user folders of home (homeUserFolders: Desktop, Downloads,
// Templates, the public share, ... wherever user-dirs.dirs puts them below
// home): a folder that is one of them, or holds one, is never offered or
// moved. `path` is absolute and standardised; judge it as written and as
// it really lies (links resolved).
bool holdsUserFolder(const QString& path);

// True for a top entry of the caches folder that must stay whatever the
// user ticks: this program's own cache, a folder holding the Trash, and on
// Linux what the desktop keeps there (ibus, obexd, doc, wallpaper,
// gnome-control-center, evolution).
bool isKeptCacheEntry(const QString& entryPath);

struct LeftoverFolder {
    QString path;
    // Only entries named like an application id (at least three labels
    // separated by dots, as org.example.Editor) are candidates.
    bool applicationIdsOnly = false;
};
QList<LeftoverFolder> leftoverFolders();

// True when the name has at least three non-empty dot-separated labels of
// letters, digits, "-" and "_", beginning with a letter.
bool isApplicationId(const QString& name);

// Ids of the installed applications besides the bundles of the
// application folders (Linux: desktop file ids and Flatpaks).
QSet<QString> installedApplicationIds();

// macOS: a missing application folder counts as unreadable; Linux: it is
// simply empty.
bool missingApplicationFolderIsUnreadable();

// The folder whose "*.AppImage" files are installed applications; empty
// where there are none (macOS).
QString appImagesFolder();

// The Trash folders the home walks never enter (macOS ~/.Trash; Linux the
// freedesktop home Trash, wherever XDG_DATA_HOME puts it), with their real
// places.
QStringList trashFolders();

// True where the system keeps an index of files by size (Spotlight).
bool hasSearchIndex();

enum class AutostartStyle { launchd, freedesktop };
AutostartStyle autostartStyle();

// Test hooks; std::nullopt returns to the system's answer. A folder given
// as "~/..." lies in the home folder of the moment.
void setUserCachesFolderForTesting(const std::optional<QString>& folder);
void setLeftoverFoldersForTesting(const std::optional<QList<LeftoverFolder>>& folders);
void setSearchIndexForTesting(std::optional<bool> hasIndex);
void setAutostartStyleForTesting(std::optional<AutostartStyle> style);
void setMissingApplicationFolderIsUnreadableForTesting(std::optional<bool> unreadable);
void setInstalledApplicationIdsForTesting(const std::optional<QSet<QString>>& ids);

namespace native {
// The system's own answers (one source file per system).
QString userCachesFolder();
bool isKeptCacheEntry(const QString& entryPath);
QList<LeftoverFolder> leftoverFolders();
QSet<QString> installedApplicationIds();
bool missingApplicationFolderIsUnreadable();
QString appImagesFolder();
QStringList trashFolders();
bool hasSearchIndex();
AutostartStyle autostartStyle();
} // namespace native

} // namespace Platform
