#pragma once
// Small file operations the engines need beyond what Qt offers.

#include <QByteArray>
#include <QStringList>
#include <optional>

namespace Platform {

// Renames from to to, never replacing an item already at to: on success
// true; otherwise false with errno set (EEXIST when to is taken). Uses the
// system's no-replace rename where the file system offers one, else a
// test followed by a plain rename.
bool renameNoReplace(const QByteArray& from, const QByteArray& to);
// The same between two open folders (AT_FDCWD for the working folder).
bool renameAtNoReplace(int fromFd, const QByteArray& from, int toFd, const QByteArray& to);

// The names of a folder's entries in the order the file system gives them
// ("." and ".." left out, hidden names kept). A name that does not read back
// as itself (invalid bytes become U+FFFD) could name another item and is
// left out. Absent when the folder cannot be opened or read to the end.
// The At form reads an open folder from its start and leaves the
// descriptor open.
std::optional<QStringList> listFolderNames(const QString& path);
std::optional<QStringList> listFolderNamesAt(int folderFd);

} // namespace Platform
