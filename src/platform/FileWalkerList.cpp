// Listing one folder: opened relative to its parent's descriptor, claimed
// by (device, inode), and its entries sorted into sub-folders to walk and
// entries found. This is the walk's inner loop.

#include "platform/FileWalkerParts.h"
#include "platform/PathBytes.h"

#include "platform/FileTime.h"
#include "platform/Mounts.h"
#include "platform/TrashMoveIdentity.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>

namespace Platform::FileWalker::detail {

namespace {

// Walk order of two folders: an ancestor comes before its descendants;
// among the sub-folders of one folder the one listed last comes first.
bool precedes(const Node* a, const Node* b)
{
    // Ranks are gathered from the node up to the root, then reversed so they run from the root
    // down. Example: a with ranks [0, 2] precedes b with [0, 1], because it was listed later among
    // the same siblings; [0] precedes [0, 1] as its ancestor.
    std::vector<int> ra, rb;
    for (const Node* n = a; n->parent; n = n->parent)
        ra.push_back(n->rank);
    for (const Node* n = b; n->parent; n = n->parent)
        rb.push_back(n->rank);
    std::reverse(ra.begin(), ra.end());
    std::reverse(rb.begin(), rb.end());
    const size_t common = std::min(ra.size(), rb.size());
    for (size_t i = 0; i < common; ++i) {
        if (ra[i] != rb[i])
            return ra[i] > rb[i];
    }
    return ra.size() < rb.size();
}

} // namespace

bool Walker::claim(const FileKey& key, Node* node)
{
    // Each of the 32 shards locks only its own map, so workers claiming different folders seldom
    // wait on one another.
    Shard& shard = m_shards[FileKeyHash()(key) % ShardCount];
    std::lock_guard<std::mutex> lock(shard.mutex);
    auto [it, inserted] = shard.map.try_emplace(key, node);
    if (inserted)
        return true;
    Node* holder = it->second;
    // Whichever path comes first in walk order keeps the folder, whichever thread reached it
    // first. The loser is marked dead, which drops its subtree in collect and stops its pending
    // sub-folders in process.
    if (precedes(node, holder)) {
        holder->dead.store(true);
        it->second = node;
        return true;
    }
    return false;
}

void Walker::process(Task& task, std::deque<Node>& arena, std::vector<Task>& kids)
{
    Node* node = task.node;
    // A dead folder, or one under a dead folder, returns before anything is opened: it is neither
    // listed nor counted as unreadable.
    if (underDeadFolder(node))
        return;
    if (m_failHook && m_failHook(Platform::pathFromBytes(QByteArray::fromStdString(task.path)))) {
        node->unreadable = true;
        return;
    }

    const bool isRoot = node->parent == nullptr;
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    // O_NOFOLLOW makes the open fail on a link, so a folder replaced by a link since it was listed
    // is not entered; only the root may follow a link.
    if (!isRoot || !m_options.followRootLink)
        flags |= O_NOFOLLOW;
    int fd = -1;
    if (isRoot && m_rootFd >= 0) {
        // The folder held, opened again for listing through itself.
        fd = ::openat(m_rootFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } else if (task.parent) {
        // Opened relative to the parent's kept descriptor; when descriptors run out, the open is
        // retried by the full path.
        fd = ::openat(task.parent->fd(), task.path.c_str() + task.nameOffset, flags);
        if (fd < 0 && (errno == EMFILE || errno == ENFILE))
            fd = ::open(task.path.c_str(), flags);
    } else {
        fd = ::open(task.path.c_str(), flags);
    }
    if (fd < 0 && m_options.measureAllocated) {
        // A folder that cannot be listed still takes its own blocks.
        struct stat own;
        const int got = isRoot && m_rootFd >= 0 ? ::fstat(m_rootFd, &own)
            : task.parent ? ::fstatat(task.parent->fd(), task.path.c_str() + task.nameOffset, &own, AT_SYMLINK_NOFOLLOW)
                          : ::lstat(task.path.c_str(), &own);
        if (got == 0 && S_ISDIR(own.st_mode))
            addAllocated(node, own);
    }
    // Drops this task's share of the parent's OpenFolder; the last sub-folder to drop it closes
    // the parent and returns its descriptor to the budget.
    task.parent.reset();
    if (fd < 0) {
        node->unreadable = true;
        return;
    }
    struct stat self;
    if (::fstat(fd, &self) != 0) {
        ::close(fd);
        node->unreadable = true;
        return;
    }
    // Claimed by what was actually opened, so the key belongs to the folder listed and not to an
    // earlier look-up.
    if (!claim(FileKey{self.st_dev, self.st_ino}, node)) {
        ::close(fd);
        node->dead.store(true);
        return;
    }
    // Counted only after the claim, so a folder reached by two paths adds its blocks once.
    if (m_options.measureAllocated)
        addAllocated(node, self);
    // An identifyFoldersDepth of -1 leaves out even the root (depth 0); a value of 1 takes the
    // root and its direct sub-folders.
    if (node->depth <= m_options.identifyFoldersDepth)
        node->identified = std::make_unique<std::pair<std::string, EntryIdentity>>(task.path, entryIdentityOfOpen(fd));
    DIR* dir = ::fdopendir(fd);
    // On success the DIR owns fd; only on failure must fd be closed here.
    if (!dir) {
        ::close(fd);
        node->unreadable = true;
        return;
    }
    node->listed = true;
    listEntries(dir, task, node, arena, kids);

    // The folder stays open for its sub-folders only while the budget has a descriptor left. With
    // 1 left, fetch_sub returns 1 and the folder is kept. The next folder sees 0, gives its unit
    // back and closes, so its sub-folders open by full path.
    if (!kids.empty() && m_fdBudget.fetch_sub(1, std::memory_order_relaxed) > 0) {
        auto open = std::make_shared<OpenFolder>(dir, &m_fdBudget);
        for (Task& kid : kids)
            kid.parent = open;
    } else {
        if (!kids.empty())
            m_fdBudget.fetch_add(1, std::memory_order_relaxed);
        ::closedir(dir);
    }
}

bool Walker::identify(int fd, const char* name, struct stat& st, EntryIdentity& identity) const
{
    struct stat own;
    identity = entryIdentityAt(fd, QByteArray::fromRawData(name, qsizetype(std::strlen(name))), &own);
    // The entry must have the same device, inode and file type as the listing's read; otherwise it
    // was replaced in between and is dropped. On a match st becomes the identity's read, so size
    // and times agree with it.
    if (!identity.known() || own.st_dev != st.st_dev || own.st_ino != st.st_ino
        || (own.st_mode & S_IFMT) != (st.st_mode & S_IFMT))
        return false;
    st = own;
    return true;
}

void Walker::listEntries(DIR* dir, const Task& task, Node* node, std::deque<Node>& arena,
                 std::vector<Task>& kids)
{
    const Options& o = m_options;
    const int fd = ::dirfd(dir);
    while (struct dirent* de = ::readdir(dir)) {
        const char* name = de->d_name;
        const size_t len = std::strlen(name);
        if (name[0] == '.' && (len == 1 || (len == 2 && name[1] == '.')))
            continue;
        const bool hidden = name[0] == '.';
        unsigned char type = de->d_type;
        struct stat st;
        bool haveStat = false;
        // Some file systems leave the type unknown; lstat supplies it, and an entry gone by then
        // is skipped.
        if (type == DT_UNKNOWN) {
            if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            haveStat = true;
            type = IFTODT(st.st_mode);
        }

        // Only a real folder takes this branch: a link to a folder has DT_LNK and is handled with
        // the files below.
        if (type == DT_DIR) {
            // Another mount is another place: its items cannot go to
            // this Trash, nor be told apart from their other path.
            if (o.movableOnly && mountIdAt(fd, QByteArray::fromRawData(name, qsizetype(len))) != m_rootMount)
                continue;
            size_t nameOffset = 0;
            std::string full = joinPath(task.path, name, len, &nameOffset);
            if (o.folderVerdict
                && (!o.folderVerdictNameFilter || o.folderVerdictNameFilter(std::string_view(name, len)))) {
                const FolderVerdict verdict = o.folderVerdict(
                    Platform::pathFromBytes(QByteArray::fromRawData(full.data(), qsizetype(full.size()))),
                    Platform::pathFromBytes(QByteArray::fromRawData(name, qsizetype(len))));
                if (verdict == FolderVerdict::Skip)
                    continue;
                if (verdict == FolderVerdict::Item) {
                    if (!haveStat && ::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                        continue;
                    // The entry may have become something else since readdir; only a folder is
                    // kept as an item, and its size stays 0.
                    if (!S_ISDIR(st.st_mode))
                        continue;
                    if (o.collectEntries && !(o.movableOnly && full.size() >= PATH_MAX)) {
                        Found f;
                        if (o.identifyEntries && !identify(fd, name, st, f.identity))
                            continue;
                        f.path = std::move(full);
                        f.nameOffset = nameOffset;
                        f.mtimeMs = mtimeMs(st);
                        f.hasMtime = true;
                        f.dev = st.st_dev;
                        f.ino = st.st_ino;
                        f.nlink = st.st_nlink;
                        f.isFolder = true;
                        node->found.push_back(std::move(f));
                    }
                    continue;
                }
            }
            if (hidden && o.skipHiddenFolders)
                continue;
            if (!m_excluded.empty() && m_excluded.count(full))
                continue;
            // The arena is a deque, so growing it leaves earlier nodes in place and the parent and
            // child pointers stay valid.
            Node* child = &arena.emplace_back();
            child->parent = node;
            child->depth = node->depth + 1;
            child->totalSlot = slotOf(full);
            // The rank is the listing index; precedes and collect both treat the higher rank as
            // earlier.
            child->rank = int(node->children.size());
            node->children.push_back(child);
            Task kid;
            kid.node = child;
            kid.path = std::move(full);
            kid.nameOffset = nameOffset;
            kids.push_back(std::move(kid));
            continue;
        }

        // Anything else is a file: a regular file, a link to something
        // that is not a folder, a socket, a device.
        if (o.measureAllocated) {
            // Blocks are counted before the file rules below, so a file that those rules drop
            // still counts toward the allocated totals.
            if (!haveStat && ::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            haveStat = true;
            if (S_ISDIR(st.st_mode))
                continue; // replaced by a folder since it was listed
            addAllocated(node, st);
        }
        if (o.regularFilesOnly && type != DT_REG)
            continue;
        if (hidden && o.skipHiddenFiles)
            continue;
        ++node->files;
        if (o.fileNameFilter && !o.fileNameFilter(std::string_view(name, len)))
            continue;
        if (type == DT_LNK) {
            struct stat target;
            // Follows the link: one that leads nowhere, or leads to a folder, is skipped.
            if (::fstatat(fd, name, &target, 0) != 0 || S_ISDIR(target.st_mode))
                continue;
        }
        if (!haveStat && ::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            continue; // replaced by a folder since it was listed
        const bool regular = S_ISREG(st.st_mode);
        if (o.regularFilesOnly && !regular)
            continue;
        const qint64 size = qint64(st.st_size);
        if (size < o.minFileSize)
            continue;
        if (regular) {
            // A file with several links waits for collect, which adds its size once per (device,
            // inode) across the whole walk; a file with one link is added here.
            if (st.st_nlink > 1)
                node->linked.push_back(LinkedFile{FileKey{st.st_dev, st.st_ino}, size});
            else
                node->bytes += size;
        }
        if (o.collectEntries) {
            Found f;
            // The totals above are already taken, so a file dropped by the path-length or identity
            // test still counts in them.
            f.path = joinPath(task.path, name, len, &f.nameOffset);
            if (o.movableOnly && f.path.size() >= PATH_MAX)
                continue;
            if (o.identifyEntries && !identify(fd, name, st, f.identity))
                continue;
            // st_size is read again here because identify may have replaced st with a newer read.
            f.size = qint64(st.st_size);
            f.mtimeMs = mtimeMs(st);
            f.hasMtime = true;
            f.dev = st.st_dev;
            f.ino = st.st_ino;
            f.nlink = st.st_nlink;
            f.isRegular = regular;
            node->found.push_back(std::move(f));
        }
    }
}

} // namespace Platform::FileWalker::detail
