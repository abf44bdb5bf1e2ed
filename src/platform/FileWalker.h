#pragma once
// The one folder walker behind the home walks (large files, duplicates,
// installers) and folder sizes.
//
// The walk is depth first from a stack: a folder is listed, its
// sub-folders are pushed in listing order, and the one pushed last is
// walked next. The output is exactly that order (every found entry carries
// its position in it), however many threads did the work: folders are
// listed in parallel relative to their parent's descriptor, and the
// results are put back into walk order at the end.
//
// Rules that always hold:
// - A symbolic link to a folder is never entered and never listed; a link
//   to anything else is an entry of its own (its own attributes, not its
//   target's); a link that leads nowhere is skipped.
// - Every folder entered is remembered by (device, inode): a folder met
//   again (a bind mount, a loop) is not walked twice; the first place in
//   walk order keeps it.
// - A folder that cannot be listed is counted and skipped.
// - A stop request is checked before each folder is listed: once it is
//   made, no further folder is listed and the walk returns what it found
//   so far (in walk order, marked stopped).

#include "model/IdentityRecords.h"
#include "platform/ScanStop.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <string_view>

namespace Platform::FileWalker {

enum class FolderVerdict {
    Continue, // the hidden and excluded rules decide; then it is entered
    Skip,     // neither entered nor listed
    Item,     // listed as a found entry, not entered
};

struct Options {
    // Folders whose name begins with "." are not entered.
    bool skipHiddenFolders = false;
    // Files whose name begins with "." are not looked at.
    bool skipHiddenFiles = false;
    // Only regular files are looked at (links, sockets, devices are not).
    bool regularFilesOnly = false;
    // Exact full paths of folders that are never entered.
    QSet<QString> excludedFolders;
    // Asked for every real folder before the hidden and excluded rules.
    std::function<FolderVerdict(const QString& path, const QString& name)> folderVerdict;
    // When set, folderVerdict is asked only for folders whose name (as
    // bytes) passes; the others go on as Continue. Saves building texts
    // for every folder.
    std::function<bool(std::string_view name)> folderVerdictNameFilter;
    // Files whose name (as bytes) fails are dropped before their
    // attributes are read.
    std::function<bool(std::string_view name)> fileNameFilter;
    // Files smaller than this are dropped (folders listed as items are not
    // measured here).
    qint64 minFileSize = 0;
    // false: no entries are kept, only the totals.
    bool collectEntries = true;
    // Two paths of one file (same device and inode, a hard link) give one
    // entry: the one met first in walk order.
    bool oneEntryPerFile = false;
    // false: a root that is itself a symbolic link is not entered.
    bool followRootLink = true;
    // Folders on another mount than the root (another disk, a bind mount
    // of a folder) are neither entered nor listed, and entries whose path
    // is longer than the system takes are not kept: what is found can be
    // acted on by path.
    bool movableOnly = false;
    // Every entry kept carries its identity (Entry::identity), read when
    // the walk reads it: the entry is opened as itself through its
    // folder's descriptor and its attributes and the file system's handle
    // are read from that descriptor; what the entry records (size, times)
    // is that same read.
    bool identifyEntries = false;
    // Folders entered at most this many levels below the root (the root
    // is 0) carry their identity, read from the descriptor the walk lists
    // them through, in Result::folderIdentities; -1: none.
    int identifyFoldersDepth = -1;
    // Worker threads at most; 0 picks a default for this machine.
    int threads = 0;
    // Allocated sizes the way `du -sk -x` adds them up: the blocks
    // (st_blocks x 512) of every entry in the folders walked, the folders
    // themselves and links and other files included whatever the file
    // rules above drop, a file with several names counted once. Totalled
    // for the root (Result::allocatedBytes) and for each folder of
    // allocatedTotalsFor the walk enters (Result::allocatedTotals).
    bool measureAllocated = false;
    QSet<QString> allocatedTotalsFor;
};

struct Entry {
    QString path;           // folder path + "/" + name
    QString name;           // the name as listed
    qint64 size = 0;        // own size attribute (of a link: the link's)
    qint64 mtimeMs = 0;     // modification time, ms since the epoch
    bool hasMtime = false;
    quint64 device = 0;
    quint64 inode = 0;
    quint64 linkCount = 1;
    bool isFolder = false;  // a folder listed by FolderVerdict::Item
    bool isRegular = false; // a regular file
    qint64 order = 0;       // position in walk order (0, 1, 2, ...)
    EntryIdentity identity; // with Options::identifyEntries
};

struct Result {
    bool rootUnreadable = false; // the root itself could not be listed
    qint64 unreadableFolders = 0;  // folders below the root that could not be listed
    QList<Entry> entries;        // in walk order
    // Sum of the sizes of the regular files looked at (after the hidden,
    // name and size rules), each (device, inode) counted once.
    qint64 regularFileBytes = 0;
    qint64 filesSeen = 0;        // files looked at (after the hidden rule)
    qint64 foldersEntered = 0;   // folders listed, the root included
    bool stopped = false;        // a stop request ended the walk early
    // With Options::measureAllocated: bytes allocated below the root, and
    // below each folder of allocatedTotalsFor that was entered (by path).
    qint64 allocatedBytes = 0;
    QHash<QString, qint64> allocatedTotals;
    // With Options::identifyFoldersDepth: each folder entered that deep or
    // less, by path, as the walk held it while listing it.
    QHash<QString, EntryIdentity> folderIdentities;
};

Result walk(const QString& root, const Options& options = Options(), const ScanStop& stop = {});
// The same walk from the folder the descriptor rootFd holds (opened any
// way, O_PATH included), never looked up again by its path: what is walked
// is the folder held, whatever the path names meanwhile. rootPath names it
// in the entries found. The descriptor stays open.
Result walkOpen(int rootFd, const QString& rootPath, const Options& options = Options(), const ScanStop& stop = {});

// The default number of worker threads.
int defaultThreads();

// The path with every link resolved (realpath); empty when it cannot be
// resolved.
QString realPath(const QString& path);

// The path with its parent folder's links resolved (the last component
// kept as it is); empty when the parent cannot be resolved.
QString realParentPath(const QString& path);

// Tests: make the listing of chosen folders fail as if it were refused.
// An empty function restores normal listing.
void setListingFailureForTesting(std::function<bool(const QString& folderPath)> fails);

} // namespace Platform::FileWalker
