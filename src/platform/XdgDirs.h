#pragma once
// The freedesktop base folders, read afresh on every call from the
// environment (a value that is not an absolute path is ignored, as the
// base-directory rules say) with the home folder as it is now. Values are
// read as bytes (PathBytes.h): a folder whose name is not text is that
// folder, never a look-alike.

#include <QString>
#include <QStringList>

namespace Platform::XdgDirs {

// $XDG_CACHE_HOME, else ~/.cache.
QString cacheHome();
// $XDG_CONFIG_HOME, else ~/.config.
QString configHome();
// $XDG_DATA_HOME, else ~/.local/share.
QString dataHome();
// $XDG_STATE_HOME, else ~/.local/state.
QString stateHome();
// $XDG_DATA_DIRS (absolute entries in order), else /usr/local/share and
// /usr/share.
QStringList dataDirs();

// dataHome() first, then dataDirs(), each with "/applications" appended;
// duplicates left out.
QStringList applicationFolders();

} // namespace Platform::XdgDirs
