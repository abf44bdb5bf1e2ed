#pragma once
// How the Trash engine removes one entry for good, and what it does with an
// entry a removal left half done. An entry is first taken out of its name
// (renamed to a hidden name of its own in the Trash folder, its .trashinfo
// along with it), so an item that takes the name meanwhile is never
// touched; a folder is then held open and emptied through that descriptor,
// so a watcher that exchanges the hidden name for another entry cannot
// lead the removal into that entry.

#include "model/IdentityRecords.h"
#include "platform/TreeRemoval.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

#include "platform/BoundedRead.h"

namespace TrashRemoval {

// The path text of the entry `name` of the Trash folder root.
QString pathIn(const QString& root, const QByteArray& name);
// Why `name` in the open folder cannot be looked at (a link as itself):
// 0 when something lies there, ENOENT when nothing does, else the error
// (no permission to enter the folder, say), which tells nothing of the entry.
int lookupError(int folderFd, const QByteArray& name);
// The one judgement of "gone" in the Trash: whether a lookup's error
// (lookupError) says that nothing lies under the name: ENOENT, or
// ENAMETOOLONG (a name longer than the file system holds names nothing).
// Every other error (EACCES, ENOTDIR, EIO, ...) tells nothing of the
// entry, which is then never gone.
bool meansGone(int lookupError);
// Something may lie under `name` in the open folder: !meansGone of its
// lookup (errno is left at the lookup's error).
bool exists(int folderFd, const QByteArray& name);

// How a .trashinfo is read: a plain file, never through a link, its first
// 64 KiB at most.
inline constexpr Platform::BoundedReadOptions infoReadOptions{.cap = 65536, .followLinks = false, .truncate = true};

// The last component of the Path= line of a .trashinfo's text: the name
// the entry had where it was trashed from, as bytes, and as path text
// (TrashServiceNames.h). Empty when there is none.
QByteArray originalNameBytesOf(const QByteArray& trashInfo);
QString originalNameOf(const QByteArray& trashInfo);

// The line for a removal that left something behind, with why: the
// program's own findings (a mount met, the entry exchanged, new content),
// else the system's error in Chinese.
QString failureText(const Platform::TreeRemoval& removal, const QString& path);

// The line for an entry no longer what was listed or looked at.
QString changedText(const QString& path);

// The line for a listed entry no longer in the Trash (another program
// removed it): neither a change nor a failure.
QString goneText(const QString& path);

// Removes the entry `name` of the open Trash folder (shown as root) for
// good, but only when it is still `held` (read just before). infoFd is the
// open info folder or -1; path is the entry as the lines name it. The
// entry's name is recorded beside the hidden name, in a record the removal
// keeps locked until it ends. Empty when the entry and its .trashinfo are
// gone; else why not, with the entry (or what is left of it) back under
// its name, or the line says where it lies (the first free form of its
// name, or the hidden name). Only the very item it renamed goes back: the
// same incarnation (Platform::sameIncarnation). An entry no longer there:
// goneText.
QString removeAsJudged(int folderFd, int infoFd, const QString& root, const QByteArray& name,
                       const EntryIdentity& held, const QString& path);

// Puts back every hidden entry among `names` (the Trash folder's names,
// as just listed) that no removal holds (TrashServiceNames.h gives the
// forms). A removal holds a lock on its record for as long as it
// runs: an entry is left alone only while its record is a plain file of
// this user, found locked. Every other hidden entry goes back under the
// name its record holds (a record the program can read), else the name its
// own .trashinfo gives, else "未删除完的条目-" and the random part of its
// hidden name (or the first free form of the name), with its .trashinfo;
// a record of the program's then goes. Nothing else in the Trash is
// renamed. False when `names` held no hidden name nor record: nothing was
// looked at, and the names still stand.
bool restoreLeftovers(int folderFd, int infoFd, const QList<QByteArray>& names);

// Whether `name` is a hidden entry or a record of a removal that runs now
// (its record a plain file of this user, found locked): on its way out,
// not listed. Every other name is listed.
bool isHeld(int folderFd, const QByteArray& name);

// Tests: called with the hidden path right before the entry is removed
// (once it was renamed and judged under that name; a folder once it is
// also held open).
void setBeforeRemovingForTesting(std::function<void(const QString& hiddenPath)> hook);
// Tests: called with the hidden path of a folder once it was emptied and
// found still under that name, right before the name itself is removed.
void setBeforeRemovingNameForTesting(std::function<void(const QString& hiddenPath)> hook);
// Tests: called with the hidden path when a removal failed, right before
// the entry is put back under its name.
void setBeforePuttingBackForTesting(std::function<void(const QString& hiddenPath)> hook);

} // namespace TrashRemoval
