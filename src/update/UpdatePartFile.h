#pragma once
// The temporary file of a download, "Sweepbarrow_update.XXXXXX.part", and
// the clean-up of the ones a crash left behind.
//
// Several copies of the program may run at once, and each removes the
// leftovers it finds when it starts. A download therefore holds an
// exclusive lock (flock) on its temporary file for as long as it runs; the
// clean-up removes a file only when it can take that lock itself, and only
// while the name still names the very file it locked.

#include <QString>

namespace UpdateManager::PartFile {

// Makes a new temporary file in `folder`, open for reading and writing and
// locked for as long as the descriptor stays open. Returns the descriptor
// and sets `path`; -1 with errno set when it cannot be made.
int create(const QString& folder, QString* path);

// Whether `path` still names the file open as `fd` (same device and inode;
// a link of that name does not count).
bool namesFile(const QString& path, int fd);

// Removes the temporary files in `folder` that no running download holds:
// regular files of the temporary name only, each the very file locked.
void removeLeftovers(const QString& folder);

// Why the image could not be written, moved into place or kept, from the
// system's error number, as the user reads it.
QString saveFailureText(int error);

} // namespace UpdateManager::PartFile
