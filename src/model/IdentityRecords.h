#pragma once
// What a scan saw of an entry and of the folder it walked, so that a move
// acts only on what was listed. A file system hands a freed inode to the
// next item made, so device and inode alone name nothing. An entry is
// named by the file system's own handle where that names it for good
// (inode and generation: an item made again on a freed inode gets
// another; not FUSE, whose handles follow the daemon's node ids); else by
// what no program can put back, its birth time where the file system keeps
// one, else its change time. A file also keeps its size, modification and
// change time (its contents must not change); a folder is the same folder
// while its handle (or birth time) is, whatever it holds. The engine's
// folder is compared by device, inode and real path.
//
// Where inode numbers do not last (FUSE: sshfs hands out its node ids as
// inode numbers, and new ones once the kernel has forgotten an item),
// the inode number names nothing across time: an entry is the one listed
// when, looked up by its name in its held folder, it lies on the same
// device with the same kind, permissions, owner, birth time where both
// know one, and (a file) size, modification and change time, (a folder)
// change time; the
// engine's folder is the same device and real path. Plain values; an
// all-zero identity is unknown and never matches anything.

#include <QHash>
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

struct EntryIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 mtimeMs = 0;     // modification time, ms since the epoch
    bool folder = false;    // a folder: its size and times follow its contents (see below)
    qint64 ctimeNs = 0;     // status-change time, ns since the epoch (no program can set it)
    std::optional<qint64> birthNs; // birth time, ns since the epoch, where the file system keeps one
    int handleType = 0;     // the file system's handle for the item (empty where it gives none)
    QByteArray handle;
    bool lastingInode = true; // the inode number stays with the item (not on FUSE)
    quint32 mode = 0;       // type and permission bits
    quint32 owner = 0;      // the owner's user id

    bool hasHandle() const { return !handle.isEmpty(); }

    bool known() const { return device != 0 || inode != 0; }
    bool operator==(const EntryIdentity&) const = default;
};

// A folder an engine walked or listed: `path` as the engine names its root.
struct FolderIdentity {
    QString path;
    quint64 device = 0;
    quint64 inode = 0;
    QString realPath;       // every link resolved
    bool lastingInode = true; // the inode number stays with the folder (not on FUSE)

    bool known() const { return device != 0 || inode != 0; }
    bool operator==(const FolderIdentity&) const = default;
};

// An entry as a scan listed it.
struct ListedEntry {
    QString path;
    EntryIdentity identity;

    bool operator==(const ListedEntry&) const = default;
};

// The expectation a move is held to: the roots the scan walked and each
// listed entry by its path as listed. Without roots nothing is expected
// (moves called with a bare path list). With roots, a move refuses a root
// that is not one of them (or is another folder now) and an entry that is
// not listed or has changed.
struct AsListed {
    QList<FolderIdentity> roots;
    QHash<QString, EntryIdentity> entries;
    // For an entry that is one copy of a set of equal files (duplicates):
    // every copy of its set as the scan read it, the kept one included.
    QHash<QString, QList<ListedEntry>> sets;

    bool inForce() const { return !roots.isEmpty(); }

    std::optional<FolderIdentity> rootFor(const QString& root) const
    {
        for (const FolderIdentity& r : roots) {
            if (r.path == root)
                return r;
        }
        return std::nullopt;
    }
    // The entry listed at `path`, or else at `standardized`.
    std::optional<EntryIdentity> entryFor(const QString& path, const QString& standardized = QString()) const
    {
        if (const auto it = entries.constFind(path); it != entries.cend())
            return *it;
        if (!standardized.isEmpty()) {
            if (const auto it = entries.constFind(standardized); it != entries.cend())
                return *it;
        }
        return std::nullopt;
    }

    // Listed items of a scan result (records with `path` and `identity`,
    // and `copies` where an item is one of a set) with the result's roots.
    template <typename Item>
    static AsListed of(const QList<FolderIdentity>& roots, const QList<Item>& items)
    {
        AsListed listed;
        listed.roots = roots;
        for (const Item& item : items) {
            listed.entries.insert(item.path, item.identity);
            if constexpr (requires { item.copies; }) {
                if (!item.copies.isEmpty())
                    listed.sets.insert(item.path, item.copies);
            }
        }
        return listed;
    }
};
