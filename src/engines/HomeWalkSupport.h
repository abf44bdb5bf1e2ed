#pragma once
// Small pieces shared by the home-walk engines (large files, duplicates,
// installers): date texts, the kept count and sort, and the checks a move repeats
// just before it acts.

#include "engines/LargeFileScanner.h"
#include "platform/FileWalker.h"
#include "platform/TrashMove.h"
#include "safety/ProtectedPaths.h"

#include <QString>
#include <functional>

namespace HomeWalk {

// "yyyy-MM-dd" of the modification time; of today when there is none.
QString dateText(qint64 mtimeMs, bool hasMtime);
// "yyyy-MM-dd" of a path's modification time read now (the item itself,
// not a link's target); today when it cannot be read.
QString dateTextOf(const QString& path);

// The folders the home walks never enter: the protected folders of a
// home move (protectedFolders(), as the scan resolved them once) and the
// platform's Trash folders wherever they lie (on Linux XDG_DATA_HOME may
// put the Trash outside ~/.local/share).
QSet<QString> walkExcludedFolders(const ProtectedPaths::Resolved& protectedNow);
// The entries a home walk found that it may offer: none lies in a
// protected folder as written or where it really lies (a file may be the
// real place of a link in a key folder).
void dropProtected(QList<Platform::FileWalker::Entry>& entries, const ProtectedPaths::Resolved& protectedNow);

// The kept count for a limit: a negative limit keeps nothing.
qsizetype keptCount(qsizetype available, qint64 limit);

// Stable sort by size, largest first (entries arrive in walk order, so
// equal sizes keep it).
void sortBySizeDescending(QList<Platform::FileWalker::Entry>& entries);

// The folders whose insides a home move never touches: the excluded
// folders of the large-file engine and the protected folders of home, each
// as written and where it really lies (ProtectedPaths::resolve).
ProtectedPaths::Resolved protectedFolders();

// The same rule for the real folder of a standardised path (its parent
// with links resolved, the last component kept).
bool realFolderIsProtected(const QString& standardizedPath, const ProtectedPaths::Resolved& protectedFolders);

// True for a regular file, or a link to one: never a pipe, socket or
// device, whatever its name.
bool isMovableFile(const QString& path);

// The validated move shared by the large-file and installer engines.
// Throws LargeFileServiceError for an empty list or more than maxBatch
// paths. allowFolders: folders are moved too (sized by Platform::sizeOfEntry);
// otherwise a folder is refused as not a regular file.
// listed: when in force, only the entries listed there, in the home
// folder the scan walked, are moved (see Platform::expectAsListed).
// alsoCheck: the engine's own last check of the held item (the path as
// passed, and standardised); a text refuses it with that text.
using HeldCheck = std::function<QString(const QString& path, const QString& standardized, const Platform::HeldItem& held)>;
LargeFileScanner::MoveResult moveHomeItems(const QStringList& paths, bool allowFolders, const AsListed& listed = {},
                                           const HeldCheck& alsoCheck = {});

} // namespace HomeWalk
