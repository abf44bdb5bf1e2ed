#pragma once
// The user's Trash. macOS: ~/.Trash and the system's own move to the
// Trash. Linux: the freedesktop home Trash ($XDG_DATA_HOME/Trash, with
// XDG_DATA_HOME defaulting to ~/.local/share), whose files/ and info/
// folders are created (mode 0700) before any move.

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

struct TrashMoveResult {
    bool ok = false;
    QString trashedPath;   // where the item now lies (inside the Trash)
    QString error;         // the system's text on failure
};
// Moves one file or folder (a link as itself) to the Trash: the entry its
// folder holds under the last name, through moveToTrashBelow with that
// folder as the root. Succeeds only when that very item now lies in the
// Trash.
TrashMoveResult moveToTrash(const QString& path);

// Linux: the .trashinfo file that belongs to an entry of the Trash folder
// (empty on macOS).
QString trashInfoFileFor(const QString& entryPath);

} // namespace Platform
