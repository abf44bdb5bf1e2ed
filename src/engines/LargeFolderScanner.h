#pragma once
// The folders that take the most space on the start-up volume, and the
// validated move of chosen folders to the Trash.
//
// With a file index (mdfind) the scan does not walk the disk: it asks the
// index for every file above fileMinBytes, adds each file's size to one
// key folder chosen from its path, then measures a fixed list of usually
// large folders with du for what the index misses. Without one (Linux) a
// single walk of home finds those files and, on the way, measures the
// fixed folders inside home as `du -sk -x` would (allocated blocks, each
// file once); a fixed folder the walk did not enter gets a walk of its
// own. Only du measurements can time out.

#include "engines/LargeFileScanner.h"
#include "model/FileRecords.h"

#include <QString>
#include <QStringList>

namespace LargeFolderScanner {

// Files above this many bytes are asked from the index.
inline constexpr qint64 fileMinBytes = 512000;
// Default time-out in seconds of each du measurement.
inline constexpr double timeoutPerDir = 60;
// Time-out in seconds of the index query.
inline constexpr double mdfindTimeout = 30;

using MoveResult = LargeFileScanner::MoveResult;

// The 9 folders measured with du, in order (built from the current home).
QStringList fallbackFolders();
// The key folder a file path counts toward (home is the home folder path).
// For a file in home the depths are counted from home's own depth, so a
// home at /root or /var/home/name gives the key folders of /home/name.
QString keyFolderFor(const QString& filePath, const QString& home);

// True when the move always refuses the folder, whatever it holds: it lies
// in a protected place, or is or holds a protected folder of home (as
// written or where it really lies), a user folder of home, home itself or
// the Trash, or lies in a user folder (ProtectedPaths::holdsProtected,
// ProtectedPaths::liesInUserFolder); judged on the path standardised as the
// move does and on the place it really lies in. The screen shows it
// protected.
bool isProtectedFolder(const QString& path);
// The same judgement of each path, with the places resolved once for all:
// the paths that are protected.
QStringList protectedAmong(const QStringList& paths);

// Folders of at least minMB MiB, classified and sorted largest first.
// Never throws. A stop request skips the folders not yet measured.
LargeFolderScanResult scan(int minMB, double timeoutPerDir = LargeFolderScanner::timeoutPerDir,
                           const Platform::ScanStop& stop = {});

// Moves 1 to LargeFileScanner::maxBatch folders strictly below the home
// folder to the Trash, checking each path again. Throws
// LargeFileServiceError only for an empty list or more than maxBatch paths.
// With listed in force, only folders listed there, in the home folder the
// scan looked at, are moved.
MoveResult moveToTrash(const QStringList& paths, const AsListed& listed = {});

} // namespace LargeFolderScanner
