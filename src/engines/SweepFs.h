#pragma once
// Small file-system helpers shared by the cache, leftover, privacy and
// autostart engines. Paths are plain strings; nothing here follows a link
// unless its name says so.

#include "engines/BatchMoveResult.h"
#include "engines/EngineError.h"
#include "model/CacheRecords.h"
#include "model/IdentityRecords.h"
#include "safety/ProtectedPaths.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace WhiteListStore {
class Snapshot;
}

namespace SweepFs {

// Why an entry the caches or leftovers pane lists is protected, in the order
// the panes explain it: by the engine's own rule for its name (`ownName`),
// by the whitelist, as a user folder (or a folder holding one), as kept for
// the desktop or this program (`kept`), as the very place a protected
// folder really lies in (its name as written in `protectedFolder`, when
// given), or as a folder holding such a place. `forms`: the path as listed
// and as it really lies.
ProtectedBecause protectedBecause(bool ownName, bool kept, const QString& path, const QStringList& forms,
                                  const WhiteListStore::Snapshot& whitelist, const ProtectedPaths::Resolved& places,
                                  QString* protectedFolder = nullptr);

// The names of a folder's entries ("." and ".." left out, hidden names
// kept), sorted by character code. Absent when the folder cannot be listed.
std::optional<QStringList> listNames(const QString& folder);

// Whether something exists at the path, following links (a dangling link
// does not exist).
bool existsFollowing(const QString& path);
// Whether something exists at the path itself (a dangling link exists).
bool existsNoFollow(const QString& path);
// Whether the path is a folder, following links.
bool isDirFollowing(const QString& path);

struct Entry {
    bool isLink = false;
    bool isDir = false;       // the entry itself (a link is never a folder)
    qint64 size = 0;          // the entry's own size (a link: its own length)
    std::optional<QDateTime> modified;
};
// The entry itself, without following a link. Absent when it cannot be read.
std::optional<Entry> entryInfo(const QString& path);

// Whether the folder at the path itself (never through a link) can be
// listed and searched: one that cannot has no size to show and would not
// move whole, so the scans list it as unreadable, never as cleanable.
bool isReadableFolder(const QString& path);

// Permission bits (mode & 07777) of the path, following links.
std::optional<uint> permissions(const QString& path);

// True when every component of path below root, except the last, is a real
// folder and not a link, so that a string that lies under root also lies
// under it on disk. path must begin with root + "/".
bool parentsAreRealFolders(const QString& root, const QString& path);

// The size the engines report for an entry they move
// (Platform::measureEntry): a folder's total, a file's size, a link's own
// size (a link is moved as itself, so its target is never counted).
qint64 entrySize(const QString& path);

// How the top of a folder that a scan lists could be read.
enum class TopListing {
    missing,   // nothing at the folder's path
    denied,    // its names cannot be listed
    failed,    // a second listing failed after the first succeeded
    listed     // names holds its entries, as listNames gives them
};
TopListing listTop(const QString& root, QStringList& names);

// Why one path of a rooted move was refused or failed.
enum class MoveFault { outsideRoot, protectedEntry, notExists, moveFailed };

// A move of entries that must lie strictly inside one folder.
struct RootedMove {
    QString root;
    // True for an entry name that must never be moved.
    std::function<bool(const QString& name)> isProtectedName;
    // The bytes an entry frees, measured before the move.
    std::function<qint64(const QString& path)> sizeOf;
    // The caller's text for a fault (payload: the path as passed, or the
    // reason of a failed move).
    std::function<QString(MoveFault, const QString& payload)> describe;
    // When in force: only entries listed there, in the root the scan
    // listed, are moved (Platform::expectAsListed).
    AsListed listed{};
    // The protected places as the caller resolved them once for its whole
    // batch; unset: resolved once here.
    std::optional<ProtectedPaths::Resolved> places{};
};

// Checks each path again and moves it to the Trash, one line per path in
// the order passed: refused when empty, outside root + "/" (as text or
// through a link on the way down), protected by name or by the whitelist,
// or missing; a failed move, or an entry still present after it, is a
// moveFailed line. The whole-batch checks stay with the caller.
BatchMoveResult moveUnderRoot(const QStringList& paths, const RootedMove& how);

} // namespace SweepFs
