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
    // itself), a folder the sum of its regular files (FileUtils::dirSize),
    // anything else its own size.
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
// measured by path: for what a move frees, measured where it went.
qint64 sizeOfEntry(const QString& path, const struct stat& own);

// Tests: called with the entry's path after its identity is read and
// before it is measured. An empty function removes the hook.
void setBetweenIdentityAndSizeForTesting(std::function<void(const QString& path)> hook);

} // namespace Platform
