#include "engines/DuplicateScanner.h"

#include "engines/FolderEngineSupport.h"
#include "engines/HomeWalkSupport.h"
#include "platform/FileWalker.h"
#include "platform/PathUtils.h"
#include "platform/Platform.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DuplicateScanner {

namespace {

constexpr qint64 headBlock = 65536;
constexpr qint64 readChunk = 1048576;
constexpr int readerThreads = 8;

// Opens a regular file for reading; -1 for anything else (a pipe or a
// device put in a file's place would never end).
int openRegular(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads up to `want` bytes from the current position, going on after short
// and interrupted reads; the count read (less only at the end of the file),
// or -1 on a read error.
qint64 readUpTo(int fd, char* into, qint64 want)
{
    qint64 got = 0;
    while (got < want) {
        const ssize_t n = ::read(fd, into + got, size_t(want - got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

// A fingerprint of up to `size` bytes at the start (length included);
// nothing on a read error. Equal heads give equal fingerprints; a rare
// collision only costs a full read.
std::optional<size_t> headFingerprint(const QString& path, qint64 size, QByteArray& buffer)
{
    const int fd = openRegular(path);
    if (fd < 0)
        return std::nullopt;
    buffer.resize(qsizetype(size));
    const qint64 got = readUpTo(fd, buffer.data(), size);
    ::close(fd);
    if (got < 0)
        return std::nullopt;
    return qHashBits(buffer.constData(), size_t(got), size_t(got));
}

// One candidate key: the paths to read (walk order, at most
// maxHashPerGroup) and, once read, the digest groups in order of first
// appearance, each with its paths in reading order.
struct KeyJob {
    qint64 size = 0;
    QList<QString> paths;
    qint64 firstOrder = 0;
    QList<QPair<QString, QList<QString>>> digests;
};

void readKey(KeyJob& job)
{
    // Heads first: a file whose head matches no other's cannot be a copy.
    const qint64 headSize = std::min(job.size, headBlock);
    QByteArray buffer;
    std::vector<std::optional<size_t>> heads;
    heads.reserve(size_t(job.paths.size()));
    QHash<size_t, int> headCount;
    for (const QString& path : job.paths) {
        heads.push_back(headFingerprint(path, headSize, buffer));
        if (heads.back())
            ++headCount[*heads.back()];
    }
    for (qsizetype i = 0; i < job.paths.size(); ++i) {
        const std::optional<size_t>& head = heads[size_t(i)];
        if (!head || headCount.value(*head) < 2)
            continue;
        const std::optional<QString> digest = md5OfFile(job.paths.at(i));
        if (!digest)
            continue;
        auto it = std::find_if(job.digests.begin(), job.digests.end(),
                               [&](const QPair<QString, QList<QString>>& d) { return d.first == *digest; });
        if (it == job.digests.end())
            job.digests.append({*digest, {job.paths.at(i)}});
        else
            it->second.append(job.paths.at(i));
    }
}

// Reads keys on a few threads at once, in key order; the caller takes the
// results in that order and may stop the rest.
class KeyReader {
public:
    explicit KeyReader(std::vector<KeyJob>& jobs) : m_jobs(jobs), m_done(jobs.size(), 0)
    {
        const int threads = int(std::min<size_t>(readerThreads, jobs.size()));
        try {
            for (int i = 0; i < threads; ++i)
                m_threads.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            // Fewer readers; with none at all the caller's thread reads.
        }
        if (m_threads.empty())
            work();
    }
    ~KeyReader()
    {
        m_stop.store(true);
        for (std::thread& t : m_threads)
            t.join();
    }
    // Blocks until job i has been read.
    void waitFor(size_t i)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait(lock, [&] { return m_done[i] != 0; });
    }

private:
    void work()
    {
        for (;;) {
            if (m_stop.load())
                return;
            const size_t i = m_next.fetch_add(1);
            if (i >= m_jobs.size())
                return;
            readKey(m_jobs[i]);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_done[i] = 1;
            }
            m_cv.notify_all();
        }
    }

    std::vector<KeyJob>& m_jobs;
    std::vector<char> m_done;
    std::atomic<size_t> m_next{0};
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::thread> m_threads;
};

} // namespace

QSet<QString> excludeDirs()
{
    return LargeFileScanner::excludeDirs();
}

std::optional<QString> md5OfFile(const QString& path)
{
    const int fd = openRegular(path);
    if (fd < 0)
        return std::nullopt;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    QCryptographicHash md5(QCryptographicHash::Md5);
    QByteArray buffer(qsizetype(readChunk), Qt::Uninitialized);
    for (;;) {
        const qint64 n = readUpTo(fd, buffer.data(), readChunk);
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        md5.addData(QByteArrayView(buffer.constData(), qsizetype(n)));
    }
    ::close(fd);
    return QString::fromLatin1(md5.result().toHex());
}

DuplicateScanResult scan()
{
    QElapsedTimer timer;
    timer.start();
    const QString home = Platform::homePath();

    Platform::FileWalker::Options options;
    options.skipHiddenFolders = true;
    options.excludedFolders = HomeWalk::walkExcludedFolders();
    options.minFileSize = minHashSize;
    // Two paths of one file are one file: the first found takes part.
    options.oneEntryPerFile = true;
    const Platform::FileWalker::Result walked = Platform::FileWalker::walk(home, options);
    if (walked.rootUnreadable)
        return DuplicateScanResult(0, 0, 0, 0, true, 1, {});

    // Candidate keys: size and name, paths in walk order.
    std::vector<KeyJob> jobs;
    QHash<QPair<qint64, QString>, size_t> keyIndex;
    for (const Platform::FileWalker::Entry& e : walked.entries) {
        const QPair<qint64, QString> key(e.size, e.name);
        auto it = keyIndex.find(key);
        if (it == keyIndex.end()) {
            it = keyIndex.insert(key, jobs.size());
            KeyJob job;
            job.size = e.size;
            job.firstOrder = e.order;
            jobs.push_back(std::move(job));
        }
        KeyJob& job = jobs[*it];
        if (job.paths.size() < maxHashPerGroup)
            job.paths.append(e.path);
    }
    jobs.erase(std::remove_if(jobs.begin(), jobs.end(), [](const KeyJob& j) { return j.paths.size() < 2; }),
               jobs.end());
    // Largest keys first, so the group cap keeps the groups worth most.
    std::stable_sort(jobs.begin(), jobs.end(), [](const KeyJob& a, const KeyJob& b) {
        if (a.size != b.size)
            return a.size > b.size;
        return a.firstOrder < b.firstOrder;
    });

    QList<DuplicateItem> items;
    qint64 groups = 0;
    {
        KeyReader reader(jobs);
        for (size_t i = 0; i < jobs.size() && groups < maxGroups; ++i) {
            reader.waitFor(i);
            const KeyJob& job = jobs[i];
            for (const auto& [digest, digestPaths] : job.digests) {
                if (digestPaths.size() < 2)
                    continue;
                QList<QString> sorted = digestPaths;
                std::sort(sorted.begin(), sorted.end());
                const QString shortHash = digest.left(8);
                const qsizetype last = std::min<qsizetype>(sorted.size(), 1 + maxItemsPerGroup);
                for (qsizetype k = 1; k < last; ++k) {
                    const QString& path = sorted.at(k);
                    items.append(DuplicateItem(path, Platform::lastPathComponent(path), job.size,
                                               HomeWalk::dateTextOf(path), FolderEngineSupport::displayPath(path, home),
                                               shortHash));
                }
                if (++groups >= maxGroups)
                    break;
            }
        }
    }

    qint64 total = 0;
    for (const DuplicateItem& item : items)
        total += item.size;
    std::stable_sort(items.begin(), items.end(),
                     [](const DuplicateItem& a, const DuplicateItem& b) { return a.size > b.size; });
    const double elapsed = double(timer.nsecsElapsed()) / 1e9;
    const qint64 count = items.size();
    return DuplicateScanResult(groups, count, total, elapsed, false, walked.unreadableFolders, std::move(items));
}

} // namespace DuplicateScanner
