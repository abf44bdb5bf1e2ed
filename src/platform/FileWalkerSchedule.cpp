// The workers of one walk: a shared stack of folders to list, as many
// threads as there is work for (up to the limit), and the end of the walk
// once every folder listed has been handed back.

#include "platform/FileWalkerParts.h"
#include "platform/PathBytes.h"

#include "platform/Mounts.h"

#include <QFile>

#include <algorithm>
#include <system_error>

#include <fcntl.h>

namespace Platform::FileWalker::detail {

// Paths are kept as bytes, so excluded folders and total slots compare with listed paths byte for
// byte; a threads option of zero or less means defaultThreads().
Walker::Walker(const QString& root, const Options& options, const ScanStop& stop, int rootFd)
    : m_options(options), m_stop(stop), m_root(Platform::pathBytes(root).toStdString()), m_rootFd(rootFd),
      m_failHook(listingFailureHook())
{
    for (const QString& path : options.excludedFolders)
        m_excluded.insert(Platform::pathBytes(path).toStdString());
    m_maxThreads = options.threads > 0 ? options.threads : defaultThreads();
    if (options.measureAllocated) {
        for (const QString& path : options.allocatedTotalsFor) {
            m_totalSlots.emplace(Platform::pathBytes(path).toStdString(), int(m_totalPaths.size()));
            m_totalPaths.append(path);
        }
    }
    // The root's mount id comes from the given descriptor, else from one opened and closed here;
    // if that open fails, m_rootMount stays as initialised.
    if (options.movableOnly && m_rootFd >= 0) {
        m_rootMount = mountIdAt(m_rootFd, QByteArray());
    } else if (options.movableOnly) {
        const int fd = ::open(m_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            m_rootMount = mountIdAt(fd, QByteArray());
            ::close(fd);
        }
    }
    // Folders kept open for their sub-folders, at most this many.
    m_fdBudget.store(std::max(16, m_maxThreads * 16));
}

// The calling thread is worker 0 with arena 0, and the other workers are spawned from within
// workerLoop; joining waits until worker 0 leaves its loop, which happens once no work is pending.
Result Walker::run()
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

void Walker::workerLoop(size_t index)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Each worker appends only to its own deque, whose growth never moves existing nodes.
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
        // After a stop, tasks are still taken but yield no kids, so pending drains to zero.
        if (m_stop.stopRequested())
            m_stopped.store(true, std::memory_order_relaxed);
        else
            process(task, arena, kids);
        task.parent.reset();

        lock.lock();
        // A folder with three sub-folders raises pending by 2 and a leaf lowers it by 1; at zero
        // all waiters wake, see an empty stack and leave.
        m_pending += int(kids.size()) - 1;
        for (Task& kid : kids)
            m_stack.push_back(std::move(kid));
        if (m_pending == 0) {
            m_wake.notify_all();
            continue;
        }
        if (!kids.empty()) {
            // Spawn only while more than one task waits and the threads, counting the caller, stay
            // below the limit.
            if (m_stack.size() > 1 && int(m_threads.size()) + 1 < m_maxThreads)
                spawn();
            const size_t wake = std::min(kids.size(), size_t(m_maxThreads));
            for (size_t i = 0; i < wake; ++i)
                m_wake.notify_one();
        }
    }
}

void Walker::spawn()
{
    m_arenas.push_back(std::make_unique<std::deque<Node>>());
    const size_t index = m_arenas.size() - 1;
    try {
        m_threads.emplace_back([this, index] { workerLoop(index); });
    } catch (const std::system_error&) {
        // If no thread can be created, the limit drops to the threads already running, so no spawn
        // is tried again.
        m_maxThreads = int(m_threads.size()) + 1;
    }
}

} // namespace Platform::FileWalker::detail
