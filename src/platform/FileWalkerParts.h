#pragma once
// The parts of the folder walker shared by its sources: the records a walk
// keeps per folder and the walker itself. FileWalkerSchedule.cpp runs the
// workers, FileWalkerList.cpp lists one folder, FileWalkerCollect.cpp puts
// the results back into walk order, FileWalker.cpp holds the entry points.
// Not for use outside the walker.

#include "platform/FileWalker.h"

#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

namespace Platform::FileWalker::detail {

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
    EntryIdentity identity; // with Options::identifyEntries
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
    int depth = 0;                  // levels below the root
    // With Options::identifyFoldersDepth: the folder's path and identity.
    std::unique_ptr<std::pair<std::string, EntryIdentity>> identified;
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

inline std::string joinPath(const std::string& folder, const char* name, size_t len, size_t* nameOffset)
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

// The listing failure tests asked for (setListingFailureForTesting), as it
// is when a walk starts.
std::function<bool(const QString&)> listingFailureHook();

class Walker {
public:
    // rootFd: the root is the folder it holds (not looked up by path); -1:
    // the root is opened by its path.
    Walker(const QString& root, const Options& options, const ScanStop& stop, int rootFd = -1);
    Result run();

private:
    void workerLoop(size_t index);
    // Called with the lock held. When no thread can be started the walk
    // goes on with the workers it has.
    void spawn();
    bool claim(const FileKey& key, Node* node);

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

    // With Options::identifyEntries: the identity of the entry `name` of
    // the folder fd, and st replaced by the same read. False when it can
    // no longer be read or is no longer the entry st describes.
    bool identify(int fd, const char* name, struct stat& st, EntryIdentity& identity) const;

    static bool underDeadFolder(const Node* node)
    {
        for (const Node* n = node; n; n = n->parent) {
            if (n->dead.load(std::memory_order_relaxed))
                return true;
        }
        return false;
    }

    void process(Task& task, std::deque<Node>& arena, std::vector<Task>& kids);
    void listEntries(DIR* dir, const Task& task, Node* node, std::deque<Node>& arena, std::vector<Task>& kids);
    // Puts everything back into the order of the sequential walk.
    Result collect(Node* root);

    static constexpr size_t ShardCount = 32;
    struct Shard {
        std::mutex mutex;
        std::unordered_map<FileKey, Node*, FileKeyHash> map;
    };

    const Options& m_options;
    const ScanStop m_stop;
    std::atomic<bool> m_stopped{false};
    std::string m_root;
    int m_rootFd = -1;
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

} // namespace Platform::FileWalker::detail
