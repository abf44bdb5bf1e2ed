#pragma once
// What a scan saw of an entry and of its engine's folder, read from the
// file system, and the comparisons a move makes with it when it acts.

#include "model/IdentityRecords.h"

#include <QString>

#include <sys/stat.h>

namespace Platform {

// The identity of an entry from its own stat (a link as itself).
EntryIdentity entryIdentity(const struct stat& st);
// The identity of the entry at path itself (a link not followed); unknown
// when it cannot be read.
EntryIdentity entryIdentityOf(const QString& path);
// Whether the entry `st` is still the one listed: same device and inode,
// and for anything but a folder the same size and modification time.
bool matchesListed(const EntryIdentity& listed, const struct stat& st);

// The folder at path (links followed, as a scan walks it): device, inode
// and real path; unknown when it cannot be opened.
FolderIdentity folderIdentityOf(const QString& path);
// The same read from an open folder.
FolderIdentity folderIdentityOfOpen(const QString& path, int dirFd);

// The folder found now is the one the scan found: the same device and
// inode, and the same real path when the scan could tell it.
bool sameFolder(const FolderIdentity& listed, const FolderIdentity& now);

// The texts of the two refusals.
QString rootReplacedText(const QString& path);
QString changedSinceScanText(const QString& path);

} // namespace Platform
