#pragma once
// A move into the Trash that acts on what it checked. The item's folder is
// reached from the caller's root one component at a time without following
// any link, the item is judged through that folder's descriptor, and it is
// renamed from there into the Trash without replacing anything. A folder
// swapped for a link between a scan and the move can therefore not lead
// the move anywhere else, and the result says what really happened.

#include "model/IdentityRecords.h"
#include "model/ProtectedPlaceRecords.h"
#include "platform/TrashMoveIdentity.h"

#include <QString>
#include <functional>
#include <optional>

#include <sys/stat.h>

namespace Platform {

enum class TrashMoveStatus {
    moved,      // the item now lies in the Trash, at trashedPath
    missing,    // nothing at the path, or a folder on the way is missing
    leavesRoot, // a folder on the way down from the root is a link (or not a folder)
    refused,    // the caller's check or the Trash's own rules said no (error says why)
    holdsMount, // a file system is mounted on the item or somewhere below it
    failed,     // nothing moved (error says why, errnum when the system said no)
    replaced,   // the item was swapped after the check and the other one
                // moved; it lies at trashedPath (error says so)
};

// The item as the checks see it, read through its folder's descriptor.
struct HeldItem {
    QString name;
    struct stat own {};                 // the entry itself (a link as a link)
    std::optional<struct stat> target;  // what it leads to; absent for a link that leads nowhere
    QString realPath;                   // its real place: the held folder's real path + "/" + name
    QString homeFormPath;               // realPath written under the home folder as the system
                                        // reports it, when it lies in the real home folder
};

struct TrashMoveRequest {
    // The engine's folder. It is opened following links, but a root inside
    // the home folder must really lie there too; where else it leads is
    // judged by check() through HeldItem::homeFormPath.
    QString root;
    // Held to what the scan listed (see expectAsListed): the folder opened
    // at root must be listedRoot (device, inode and real path), and the
    // item must be listedEntry. An unknown identity never matches. Either
    // refusal moves nothing (status refused, a Chinese text).
    bool asListed = false;
    FolderIdentity listedRoot;
    EntryIdentity listedEntry;
    QString listedPath; // the path as the caller passed it: what the refusals name
    // Absolute and standardised, strictly below root.
    QString path;
    // Asked once the item is held, before anything moves: an empty text
    // lets the move go on, any other text refuses it with that text.
    std::function<QString(const HeldItem& item)> check;
    // The n-th name tried in the Trash for an item name (n = 0, 1, ...).
    // Unset: the platform's own ("name", then "name-0001", ...).
    std::function<QString(const QString& name, int n)> candidateName;
    // The protected places the item is judged against
    // (Platform::resolveProtectedPlaces), shared by a batch of moves: as the
    // caller resolved them, or resolved by the first move and kept for the
    // rest. Unset: resolved for this move alone.
    std::optional<ResolvedPlaces>* batchPlaces = nullptr;
};

struct CheckedTrashMove {
    TrashMoveStatus status = TrashMoveStatus::failed;
    QString trashedPath;  // moved and replaced: where the moved item lies
    QString error;        // every status but moved: why, in Chinese
    int errnum = 0;       // the system's error number behind error, 0 when the move's own rule stopped it
    bool ok() const { return status == TrashMoveStatus::moved; }
};

CheckedTrashMove moveToTrashBelow(const TrashMoveRequest& request);

// Holds the request (root already set) to `listed` when that is in force:
// the root's identity from its roots, the entry's from its entries by
// `pathAsPassed` (or else the request's path).
void expectAsListed(TrashMoveRequest& request, const AsListed& listed, const QString& pathAsPassed);

// The refusal a move held to `listed` would give now for the entry at
// path below root (the root opened following links, the entry not): empty
// when it is as listed, when it is gone, or when listed is not in force. For a check before
// anything irreversible (such as quitting an application); the move checks
// again when it acts.
QString asListedRefusal(const QString& root, const QString& path, const AsListed& listed,
                        const QString& pathAsPassed);

// The n-th name (n = 0, 1, ...) the Trash gives an entry named `name`: the
// name itself when it fits (its .trashinfo must fit the name limit too),
// then a cut form with "-0001", "-0002", ...
QString trashEntryName(const QString& name, int n);

// The text shown for an item that holds a mounted file system.
QString holdsMountText(const QString& path);

} // namespace Platform
