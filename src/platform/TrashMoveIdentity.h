#pragma once
// What a scan saw of an entry and of its engine's folder, read from the
// file system, and the comparisons a move makes with it when it acts.

#include "model/IdentityRecords.h"

#include <QString>

#include <sys/stat.h>

namespace Platform {

// The identity of an entry from its own stat (a link as itself); the
// birth time only where stat carries it (macOS).
EntryIdentity entryIdentity(const struct stat& st);
// The identity of the entry `name` of the open folder dirFd (an empty name:
// dirFd itself), a link as itself, with its birth time where the file
// system keeps one; unknown when it cannot be read.
EntryIdentity entryIdentityAt(int dirFd, const QByteArray& name);
// The same for the entry at path itself (a link not followed).
EntryIdentity entryIdentityOf(const QString& path);

// Whether the entry found now is still the one listed. Always: the same
// device and inode, the same kind (folder or not), and the same birth time
// when both know one. A file (or link): also the same size, modification
// time and change time. A folder, whose times and size follow its
// contents: the birth time when both know one, else the change time. An
// unknown listed identity never matches.
bool matchesListed(const EntryIdentity& listed, const EntryIdentity& now);
// The same for the entry `st` (no birth time read on Linux).
bool matchesListed(const EntryIdentity& listed, const struct stat& st);
// The same for the entry `name` of the open folder dirFd, read there with
// its birth time; false when it cannot be read.
bool matchesListedAt(const EntryIdentity& listed, int dirFd, const QByteArray& name);
// Whether `renamed`, read right after the program's own rename of the
// item it held as `held`, is that item: a rename changes the item's change
// time, so that alone may differ.
bool sameAfterOwnRename(const EntryIdentity& held, const EntryIdentity& renamed);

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
