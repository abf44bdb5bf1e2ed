#include "platform/FileWalker.h"

#include "platform/FileTime.h"
#include "platform/Mounts.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform::FileWalker {

namespace {

std::mutex g_hookMutex;
std::function<bool(const QString&)> g_listingFailure;

struct FileKey {
    dev_t dev;
    ino_t ino;
    bool operator==(const FileKey&) const = default;
};

struct FileKeyHash {
    size_t operator()(const FileKey& k) const noexcept
    {
        const quint64 h = (quint64(k.ino) * 0x9E3779B97F4A7C15ULL) ^ (quint64(k.dev) + 0x632BE59BD9B4E019ULL);
        return size_t(h ^ (h >> 29));
    }
};

// One entry kept by a folder, in listing order.
struct Found {
    std::string path;
    size_t nameOffset = 0;
    qint64 size = 0;
    qint64 mtimeMs = 0;
    bool hasMtime = false;
    dev_t dev = 0;
    ino_t ino = 0;
    nlink_t nlink = 1;
    bool isFolder = false;
    bool isRegular = false;
};

struct LinkedFile {
    FileKey key;
    qint64 size;
};

// One folder of the walk. Only the worker that lists a folder writes to its
// node; the final pass reads every node after all workers have ended.
struct Node {
    Node* parent = nullptr;
    int rank = 0;                   // index among the parent's sub-folders
    std::vector<Node*> children;    // sub-folders to enter, listing order
    std::vector<Found> found;
    std::vector<LinkedFile> linked; // regular files with more than one link
    qint64 bytes = 0;               // regular files with one link
    qint64 files = 0;
    // With measureAllocated: blocks of the folder and of its entries with
    // one name, and the entries with several names.
    qint64 allocated = 0;
    std::vector<LinkedFile> linkedAllocated;
    int totalSlot = -1;             // index in allocatedTotalsFor, or -1
    bool unreadable = false;
    bool listed = false;
    std::atomic<bool> dead{false};  // another path of this folder comes first
};

// A listed folder kept open so that its sub-folders open relative to it.
struct OpenFolder {
    DIR* dir;
    std::atomic<int>* budget;
    OpenFolder(DIR* d, std::atomic<int>* b) : dir(d), budget(b) {}
    ~OpenFolder()
    {
        ::closedir(dir);
        budget->fetch_add(1, std::memory_order_relaxed);
    }
    int fd() const { return ::dirfd(dir); }
};

struct Task {
    Node* node = nullptr;
    std::string path;
    size_t nameOffset = 0;                 // where the last component starts
    std::shared_ptr<OpenFolder> parent;    // null: open by full path
};

std::string joinPath(const std::string& folder, const char* name, size_t len, size_t* nameOffset)
{
    std::string full;
    full.reserve(folder.size() + 1 + len);
    full.append(folder);
    if (full.empty() || full.back() != '/')
        full.push_back('/');
    *nameOffset = full.size();
    full.append(name, len);
    return full;
}

// Walk order of two folders: an ancestor comes before its descendants;
// among the sub-folders of one folder the one listed last comes first.
bool precedes(const Node* a, const Node* b)
{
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

class Walker {
public:
    Walker(const QString& root, const Options& options, const ScanStop& stop)
        : m_options(options), m_stop(stop), m_root(QFile::encodeName(root).toStdString())
    {
        {
            std::lock_guard<std::mutex> lock(g_hookMutex);
            m_failHook = g_listingFailure;
        }
        for (const QString& path : options.excludedFolders)
            m_excluded.insert(QFile::encodeName(path).toStdString());
        m_maxThreads = options.threads > 0 ? options.threads : defaultThreads();
        if (options.measureAllocated) {
            for (const QString& path : options.allocatedTotalsFor) {
                m_totalSlots.emplace(QFile::encodeName(path).toStdString(), int(m_totalPaths.size()));
                m_totalPaths.append(path);
            }
        }
        if (options.movableOnly) {
            const int fd = ::open(m_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd >= 0) {
                m_rootMount = mountIdAt(fd, QByteArray());
                ::close(fd);
            }
        }
        // Folders kept open for their sub-folders, at most this many.
        m_fdBudget.store(std::max(16, m_maxThreads * 16));
    }

    Result run()
    {
        m_arenas.push_back(std::make_unique<std::deque<Node>>());
        Node* root = &m_arenas[0]->emplace_back();
        root->totalSlot = slotOf(m_root);
        Task first;
        first.node = root;
        first.path = m_root;
        first.nameOffset = m_root.size();
        m_stack.push_back(std::move(first));
        m_pending = 1;
        workerLoop(0);
        for (std::thread& t : m_threads)
            t.join();
        return collect(root);
    }

private:
    void workerLoop(size_t index)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        std::deque<Node>& arena = *m_arenas[index];
        std::vector<Task> kids;
        for (;;) {
            while (m_stack.empty() && m_pending > 0)
                m_wake.wait(lock);
            if (m_stack.empty())
                break;
            Task task = std::move(m_stack.back());
            m_stack.pop_back();
            lock.unlock();

            kids.clear();
            if (m_stop.stopRequested())
                m_stopped.store(true, std::memory_order_relaxed);
            else
                process(task, arena, kids);
            task.parent.reset();

            lock.lock();
            m_pending += int(kids.size()) - 1;
            for (Task& kid : kids)
                m_stack.push_back(std::move(kid));
            if (m_pending == 0) {
                m_wake.notify_all();
                continue;
            }
            if (!kids.empty()) {
                if (m_stack.size() > 1 && int(m_threads.size()) + 1 < m_maxThreads)
                    spawn();
                const size_t wake = std::min(kids.size(), size_t(m_maxThreads));
                for (size_t i = 0; i < wake; ++i)
                    m_wake.notify_one();
            }
        }
    }

    // Called with the lock held. When no thread can be started the walk
    // goes on with the workers it has.
    void spawn()
    {
        m_arenas.push_back(std::make_unique<std::deque<Node>>());
        const size_t index = m_arenas.size() - 1;
        try {
            m_threads.emplace_back([this, index] { workerLoop(index); });
        } catch (const std::system_error&) {
            m_maxThreads = int(m_threads.size()) + 1;
        }
    }

    bool claim(const FileKey& key, Node* node)
    {
        Shard& shard = m_shards[FileKeyHash()(key) % ShardCount];
        std::lock_guard<std::mutex> lock(shard.mutex);
        auto [it, inserted] = shard.map.try_emplace(key, node);
        if (inserted)
            return true;
        Node* holder = it->second;
        if (precedes(node, holder)) {
            holder->dead.store(true);
            it->second = node;
            return true;
        }
        return false;
    }

    int slotOf(const std::string& path) const
    {
        if (m_totalSlots.empty())
            return -1;
        const auto it = m_totalSlots.find(path);
        return it == m_totalSlots.end() ? -1 : it->second;
    }

    // Counts the blocks of one entry toward its folder.
    static void addAllocated(Node* node, const struct stat& st)
    {
        const qint64 bytes = qint64(st.st_blocks) * 512;
        if (!S_ISDIR(st.st_mode) && st.st_nlink > 1)
            node->linkedAllocated.push_back(LinkedFile{FileKey{st.st_dev, st.st_ino}, bytes});
        else
            node->allocated += bytes;
    }

    static bool underDeadFolder(const Node* node)
    {
        for (const Node* n = node; n; n = n->parent) {
            if (n->dead.load(std::memory_order_relaxed))
                return true;
        }
        return false;
    }

    void process(Task& task, std::deque<Node>& arena, std::vector<Task>& kids)
    {
        Node* node = task.node;
        if (underDeadFolder(node))
            return;
        if (m_failHook && m_failHook(QFile::decodeName(QByteArray::fromStdString(task.path)))) {
            node->unreadable = true;
            return;
        }

        const bool isRoot = node->parent == nullptr;
        int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
        if (!isRoot || !m_options.followRootLink)
            flags |= O_NOFOLLOW;
        int fd = -1;
        if (task.parent) {
            fd = ::openat(task.parent->fd(), task.path.c_str() + task.nameOffset, flags);
            if (fd < 0 && (errno == EMFILE || errno == ENFILE))
                fd = ::open(task.path.c_str(), flags);
        } else {
            fd = ::open(task.path.c_str(), flags);
        }
        if (fd < 0 && m_options.measureAllocated) {
            // A folder that cannot be listed still takes its own blocks.
            struct stat own;
            const int got = task.parent ? ::fstatat(task.parent->fd(), task.path.c_str() + task.nameOffset, &own,
                                                    AT_SYMLINK_NOFOLLOW)
                                        : ::lstat(task.path.c_str(), &own);
            if (got == 0 && S_ISDIR(own.st_mode))
                addAllocated(node, own);
        }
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
        if (!claim(FileKey{self.st_dev, self.st_ino}, node)) {
            ::close(fd);
            node->dead.store(true);
            return;
        }
        if (m_options.measureAllocated)
            addAllocated(node, self);
        DIR* dir = ::fdopendir(fd);
        if (!dir) {
            ::close(fd);
            node->unreadable = true;
            return;
        }
        node->listed = true;
        listEntries(dir, task, node, arena, kids);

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

    void listEntries(DIR* dir, const Task& task, Node* node, std::deque<Node>& arena,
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
            if (type == DT_UNKNOWN) {
                if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                haveStat = true;
                type = IFTODT(st.st_mode);
            }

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
                        QFile::decodeName(QByteArray::fromRawData(full.data(), qsizetype(full.size()))),
                        QFile::decodeName(QByteArray::fromRawData(name, qsizetype(len))));
                    if (verdict == FolderVerdict::Skip)
                        continue;
                    if (verdict == FolderVerdict::Item) {
                        if (!haveStat && ::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                            continue;
                        if (!S_ISDIR(st.st_mode))
                            continue;
                        if (o.collectEntries && !(o.movableOnly && full.size() >= PATH_MAX)) {
                            Found f;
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
                Node* child = &arena.emplace_back();
                child->parent = node;
                child->totalSlot = slotOf(full);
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
                if (st.st_nlink > 1)
                    node->linked.push_back(LinkedFile{FileKey{st.st_dev, st.st_ino}, size});
                else
                    node->bytes += size;
            }
            if (o.collectEntries) {
                Found f;
                f.path = joinPath(task.path, name, len, &f.nameOffset);
                if (o.movableOnly && f.path.size() >= PATH_MAX)
                    continue;
                f.size = size;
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

    // Puts everything back into the order of the sequential walk.
    Result collect(Node* root)
    {
        Result result;
        result.rootUnreadable = root->unreadable;
        result.stopped = m_stopped.load(std::memory_order_relaxed);
        std::unordered_set<FileKey, FileKeyHash> linkedSeen;
        std::unordered_set<FileKey, FileKeyHash> entrySeen;
        // Allocated blocks: slot 0 is the root, slot i + 1 the folder i of
        // allocatedTotalsFor.
        const size_t slotCount = m_options.measureAllocated ? size_t(m_totalPaths.size()) + 1 : 0;
        std::vector<qint64> allocated(slotCount, 0);
        std::vector<bool> entered(slotCount, false);
        std::vector<std::unordered_set<FileKey, FileKeyHash>> allocatedSeen(slotCount);
        std::vector<size_t> chain;
        std::vector<Node*> stack{root};
        qint64 order = 0;
        while (!stack.empty()) {
            Node* node = stack.back();
            stack.pop_back();
            if (node->dead.load())
                continue;
            if (node != root && node->unreadable)
                ++result.unreadableFolders;
            if (node->listed)
                ++result.foldersEntered;
            result.filesSeen += node->files;
            result.regularFileBytes += node->bytes;
            for (const LinkedFile& linked : node->linked) {
                if (linkedSeen.insert(linked.key).second)
                    result.regularFileBytes += linked.size;
            }
            if (slotCount > 0) {
                chain.assign(1, 0);
                for (const Node* n = node; n; n = n->parent) {
                    if (n->totalSlot >= 0)
                        chain.push_back(size_t(n->totalSlot) + 1);
                }
                if (node->totalSlot >= 0 && node->listed)
                    entered[size_t(node->totalSlot) + 1] = true;
                for (const size_t slot : chain) {
                    allocated[slot] += node->allocated;
                    for (const LinkedFile& linked : node->linkedAllocated) {
                        if (allocatedSeen[slot].insert(linked.key).second)
                            allocated[slot] += linked.size;
                    }
                }
            }
            for (Found& f : node->found) {
                if (m_options.oneEntryPerFile && !f.isFolder
                    && !entrySeen.insert(FileKey{f.dev, f.ino}).second)
                    continue;
                Entry e;
                const QByteArray rawPath = QByteArray::fromRawData(f.path.data(), qsizetype(f.path.size()));
                e.path = QFile::decodeName(rawPath);
                // A path that does not read back as itself (bytes invalid in
                // the file-name encoding become U+FFFD) could name another
                // item when it is acted on: left out.
                if (QFile::encodeName(e.path) != rawPath)
                    continue;
                e.name = QFile::decodeName(QByteArray::fromRawData(f.path.data() + f.nameOffset,
                                                                   qsizetype(f.path.size() - f.nameOffset)));
                e.size = f.size;
                e.mtimeMs = f.mtimeMs;
                e.hasMtime = f.hasMtime;
                e.device = quint64(f.dev);
                e.inode = quint64(f.ino);
                e.linkCount = quint64(f.nlink);
                e.isFolder = f.isFolder;
                e.isRegular = f.isRegular;
                e.order = order++;
                result.entries.append(std::move(e));
            }
            std::vector<Found>().swap(node->found);
            for (Node* child : node->children)
                stack.push_back(child);
        }
        if (slotCount > 0) {
            result.allocatedBytes = allocated[0];
            for (size_t i = 1; i < slotCount; ++i) {
                if (entered[i])
                    result.allocatedTotals.insert(m_totalPaths.at(qsizetype(i - 1)), allocated[i]);
            }
        }
        return result;
    }

    static constexpr size_t ShardCount = 32;
    struct Shard {
        std::mutex mutex;
        std::unordered_map<FileKey, Node*, FileKeyHash> map;
    };

    const Options& m_options;
    const ScanStop m_stop;
    std::atomic<bool> m_stopped{false};
    std::string m_root;
    std::function<bool(const QString&)> m_failHook;
    std::unordered_set<std::string> m_excluded;
    QStringList m_totalPaths;
    std::unordered_map<std::string, int> m_totalSlots;
    std::optional<quint64> m_rootMount;
    int m_maxThreads = 1;
    std::atomic<int> m_fdBudget{0};

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Task> m_stack;
    int m_pending = 0;
    std::vector<std::thread> m_threads;
    std::vector<std::unique_ptr<std::deque<Node>>> m_arenas;
    Shard m_shards[ShardCount];
};

} // namespace

int defaultThreads()
{
    const unsigned hw = std::thread::hardware_concurrency();
    return int(std::clamp(hw == 0 ? 8u : 2 * hw, 4u, 32u));
}

Result walk(const QString& root, const Options& options, const ScanStop& stop)
{
    if (root.isEmpty()) {
        Result result;
        result.rootUnreadable = true;
        return result;
    }
    Walker walker(root, options, stop);
    return walker.run();
}

QString realPath(const QString& path)
{
    if (path.isEmpty())
        return QString();
    char* resolved = ::realpath(QFile::encodeName(path).constData(), nullptr);
    if (!resolved)
        return QString();
    const QString real = QFile::decodeName(resolved);
    std::free(resolved);
    return real;
}

QString realParentPath(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    const QString parent = slash == 0 ? QStringLiteral("/") : path.left(slash);
    const QString name = path.mid(slash + 1);
    const QString real = realPath(parent);
    if (real.isEmpty())
        return QString();
    if (real.endsWith(QLatin1Char('/')))
        return real + name;
    return real + QLatin1Char('/') + name;
}

void setListingFailureForTesting(std::function<bool(const QString& folderPath)> fails)
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_listingFailure = std::move(fails);
}

} // namespace Platform::FileWalker
