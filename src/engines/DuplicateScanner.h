#pragma once
// Byte-for-byte copies in the home folder. Files are candidates when they
// share size and name; only candidates are read: a head block first, the
// full MD5 only for files whose heads agree. For each set of copies the
// path first in plain string order is kept and the others are listed.
// The duplicates screen moves copies with LargeFileScanner::moveToTrash.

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

// The lower-case hexadecimal MD5 of a file's contents; nothing when it
// cannot be opened or a read fails.
std::optional<QString> md5OfFile(const QString& path);

} // namespace DuplicateScanner
