#pragma once
// Where the user's Trash lies. macOS: ~/.Trash. Linux: the freedesktop
// home Trash ($XDG_DATA_HOME/Trash, with XDG_DATA_HOME defaulting to
// ~/.local/share), whose files/ and info/ folders are created (mode 0700)
// before any move. Moves into it go through moveToTrashBelow (TrashMove.h).

#include <QString>

namespace Platform {

// One name per folder of the Trash, each read afresh on every call:
// the Trash itself (macOS ~/.Trash, Linux $XDG_DATA_HOME/Trash), which
// holds everything below;
QString trashFolder();
// the folder of its entries, which the Trash screen lists (macOS ~/.Trash,
// Linux .../Trash/files);
QString trashFilesPath();
// the folder of the entries' .trashinfo files (Linux .../Trash/info;
// macOS: empty).
QString trashInfoPath();
// Creates the Trash folders when missing. False when they cannot be made.
bool ensureTrashFolders();

// Linux: the .trashinfo file that belongs to an entry of the Trash folder
// (empty on macOS).
QString trashInfoFileFor(const QString& entryPath);

} // namespace Platform
