#pragma once
// Byte-for-byte copies in the home folder. Files are candidates when they
// share size and name, and are grouped by their full MD5. Only candidates
// are read: a block at the head, then one at the tail of those whose heads
// agree with another's; only files that agree with another at both ends are
// read in full (one of them hashed, the others compared with it byte for
// byte, equal bytes having equal digests). Each file is compared through
// one descriptor from start to end, and a file that changed while it was
// read (or whose path names another file by then) is not grouped. For each
// set of copies the path first in plain string order is kept and the
// others are listed, each with the identity of the version read and the
// copies of its group. The duplicates screen moves copies with
// moveToTrash, which never lets the last copy of a group go.

#include "engines/LargeFileScanner.h"
#include "model/FileRecords.h"

#include <QSet>
#include <QString>
#include <optional>

namespace DuplicateScanner {

// Files smaller than this are never compared (exactly 256 KiB is).
inline constexpr qint64 minHashSize = 262144;
// Most paths of one candidate key that are read.
inline constexpr int maxHashPerGroup = 100;
// Most groups reported.
inline constexpr int maxGroups = 500;
// Most copies listed for one group.
inline constexpr int maxItemsPerGroup = 50;
// The folders the walk never enters (LargeFileScanner::excludeDirs()).
QSet<QString> excludeDirs();

// Never throws; blocks for the whole walk and all reading. A stop request
// ends the walk and the reading early with the groups confirmed so far.
DuplicateScanResult scan(const Platform::ScanStop& stop = {});

// Moves 1 to LargeFileScanner::maxBatch copies to the Trash, checked as the
// large-file move checks them (its errors and texts), held to `listed`.
// Just before a copy goes, another copy of its group (listed.sets), one
// that is not moved (copies moved earlier in the same call are gone), must
// still be there as the scan read it; otherwise the copy stays, with the
// text "保留的副本在扫描后已变化，未移动：" + path. A path listed without its
// group stays too.
LargeFileScanner::MoveResult moveToTrash(const QStringList& paths, const AsListed& listed);

// The lower-case hexadecimal MD5 of a file's contents; nothing when it
// cannot be opened or a read fails.
std::optional<QString> md5OfFile(const QString& path);

} // namespace DuplicateScanner
