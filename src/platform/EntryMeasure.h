#pragma once
// An entry a scan lists, identified and measured as one item: it is opened
// once as itself, its identity is read from that descriptor, and its size
// is measured through the same descriptor (a folder is walked from it,
// never looked up again by path). Whatever the name holds meanwhile, the
// size shown and the identity a move is held to belong to one item, and
// the entry is read with one stat.

#include "model/IdentityRecords.h"
#include "platform/ScanStop.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

#include <sys/stat.h>

namespace Platform {

struct MeasuredEntry {
    struct stat own {};     // the entry itself (a link as itself)
    EntryIdentity identity; // read from the descriptor it was measured through
    // What the entry frees when it goes: a link its own length (it goes as
    // itself), a folder the sum of its regular files (dirSize), anything
    // else its own size.
    qint64 size = 0;

    bool isFolder() const { return S_ISDIR(own.st_mode); }
    bool isLink() const { return S_ISLNK(own.st_mode); }
};

// The entry `name` of the open folder dirFd; path names it. Nothing when
// nothing can be read there.
std::optional<MeasuredEntry> measureEntryAt(int dirFd, const QByteArray& name, const QString& path,
                                            const ScanStop& stop = {});
// The entry at path itself (a link not followed).
std::optional<MeasuredEntry> measureEntry(const QString& path, const ScanStop& stop = {});

// The same size rule for an entry already read (own, a link as itself),
// measured by path: for what a move frees, measured where it went. The
// one size rule of every engine.
qint64 sizeOfEntry(const QString& path, const struct stat& own);

// Sum of the sizes of the regular files below a folder. Hidden entries
// (names beginning with ".") and everything below them are skipped, links
// are not followed, and packages below the folder (.app, .bundle, ... ) are
// not entered. 0 when the folder cannot be opened. A stop request ends the
// walk early with the sum so far.
qint64 dirSize(const QString& path, const ScanStop& stop = {});
// The same for the folder the descriptor folderFd holds (never looked up
// again by path; path names it). The descriptor stays open.
qint64 dirSizeOfOpen(int folderFd, const QString& path, const ScanStop& stop = {});

// Folder extensions (lower case) that count as packages for dirSize.
bool isPackageExtension(const QString& lowerCaseExtension);

// Tests: called with the entry's path after its identity is read and
// before it is measured. An empty function removes the hook.
void setBetweenIdentityAndSizeForTesting(std::function<void(const QString& path)> hook);

} // namespace Platform
