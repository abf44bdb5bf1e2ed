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
#include <QString>

#include <functional>

#include "platform/BoundedRead.h"

namespace TrashRemoval {

// How a .trashinfo is read: a plain file, never through a link, its first
// 64 KiB at most.
inline constexpr Platform::BoundedReadOptions infoReadOptions{.cap = 65536, .followLinks = false, .truncate = true};

// The last component of the Path= line of a .trashinfo's text: the name
// the entry had where it was trashed from. Empty when there is none.
QString originalNameOf(const QByteArray& trashInfo);

// Why a removal failed, as a Chinese reason ("没有权限", ...).
QString reasonText(int code);
// The line for a removal that left something behind.
QString failureText(const Platform::TreeRemoval& removal, const QString& path);

// Removes the entry `name` of the open Trash folder (shown as root) for
// good, but only when it is still `held` (read just before). infoFd is the
// open info folder or -1. Empty when the entry and its .trashinfo are gone;
// else why not, with the entry (or what is left of it) back under its name
// when that is still its own, or where it lies.
QString removeAsJudged(int folderFd, int infoFd, const QString& root, const QByteArray& name,
                       const EntryIdentity& held, const QString& path);

// An entry a removal took out of its name but did not finish (the program
// ended meanwhile) is put back under the name its .trashinfo gives, with
// that .trashinfo; one without gets a visible name of its own. Entries a
// removal running now holds are left alone. Called before a listing.
void restoreLeftovers(int folderFd, int infoFd);

// Whether `name` is one of the hidden names removals use.
bool isRemovalName(const QByteArray& name);

// Tests: called with the hidden path right before the entry is removed
// (once it was renamed and judged under that name; a folder once it is
// also held open).
void setBeforeRemovingForTesting(std::function<void(const QString& hiddenPath)> hook);

} // namespace TrashRemoval
