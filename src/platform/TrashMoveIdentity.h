#pragma once
// What a scan saw of an entry and of its engine's folder, read from the
// file system, and the comparisons a move makes with it when it acts.

#include "model/IdentityRecords.h"

#include <QString>

#include <sys/stat.h>

namespace Platform {

// The identity of an entry from its own stat (a link as itself): no
// handle, and the birth time only where stat carries it (macOS). For a
// comparison that must tell a remade item, read it with one of the forms
// below.
EntryIdentity entryIdentity(const struct stat& st);
// The identity of the item the descriptor fd holds (opened as itself, any
// way, O_PATH included): its stat, birth time where the file system keeps
// one and the file system's handle where that names the item for good
// (Platform::fileHandleOf: not on FUSE), all read from the descriptor. own receives the stat when given. Unknown (errno set) when
// it cannot be read.
EntryIdentity entryIdentityOfOpen(int fd, struct stat* own = nullptr);
// The identity of the entry `name` of the open folder dirFd (an empty
// name: dirFd itself), a link as itself: the entry is opened once without
// following a link and everything is read from that descriptor. own
// receives its stat when given. Unknown (errno set) when it cannot be read.
EntryIdentity entryIdentityAt(int dirFd, const QByteArray& name, struct stat* own = nullptr);
// The same for the entry at path itself (a link not followed).
EntryIdentity entryIdentityOf(const QString& path);

// The same incarnation of an inode, whatever it holds now: its handle and
// birth time where both sides have them (a file's contents may have gone
// in part, as in a removal cut short). By inode number on every file
// system: for the checks made within one removal or move, while the kernel
// still knows the item (a FUSE item forgotten meanwhile is refused, never
// taken for another).
bool sameIncarnation(const EntryIdentity& a, const EntryIdentity& b);

// Whether the entry found now is still the one listed. Always: the same
// device and the same kind (folder or not), and the same inode where inode
// numbers last (not on FUSE, where the entry is known by the name it is
// looked up by in its held folder and what it keeps below). Where both
// carry the file system's handle, the same handle (a folder is then the
// same folder whatever it holds). Else the same birth time when both know
// one; a folder without either: the same change time. A file (or link)
// also keeps its size, modification time and change time. An unknown
// listed identity never matches.
bool matchesListed(const EntryIdentity& listed, const EntryIdentity& now);
// The same for the entry `name` of the open folder dirFd, read there
// (entryIdentityAt); false when it cannot be read.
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
// inode, and the same real path when the scan could tell it. Where inode
// numbers do not last (FUSE): the same device and real path.
bool sameFolder(const FolderIdentity& listed, const FolderIdentity& now);

// The texts of the two refusals.
QString rootReplacedText(const QString& path);
QString changedSinceScanText(const QString& path);

} // namespace Platform
