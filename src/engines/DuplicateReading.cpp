#include "engines/DuplicateReading.h"
#include "platform/PathBytes.h"

#include "platform/BoundedRead.h"
#include "platform/FileTime.h"
#include "platform/TrashMoveIdentity.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DuplicateScanner::Reading {

namespace {

// The cheap checks before a full read: a block at the head of each
// candidate, then one at its tail. Small blocks keep them cheap when many
// files agree at their ends (measured on 20,000 such files of 512 KiB).
constexpr qint64 headBlock = 16384;
constexpr qint64 tailBlock = 16384;
constexpr qint64 readChunk = 1048576;
constexpr int readerThreads = 8;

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

// A fingerprint of up to `length` bytes at `offset` (the count read
// included); nothing when the file cannot be opened or a read fails. Equal
// blocks give equal fingerprints; a rare collision only costs a full read.
std::optional<size_t> blockFingerprint(const QString& path, qint64 offset, qint64 length, QByteArray& buffer)
{
    const int fd = Platform::openRegularFd(path);
    if (fd < 0)
        return std::nullopt;
    // Only this block is wanted: no read-ahead past it.
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
    buffer.resize(qsizetype(length));
    qint64 got = -1;
    if (::lseek(fd, off_t(offset), SEEK_SET) == off_t(offset))
        got = readUpTo(fd, buffer.data(), length);
    ::close(fd);
    if (got < 0)
        return std::nullopt;
    return qHashBits(buffer.constData(), size_t(got), size_t(got));
}

// A file still in the running: its index in the key's paths and the mix of
// the fingerprints of its blocks read so far.
struct Candidate {
    qsizetype index = 0;
    size_t blocks = 0;
};

// Reads one more block of each candidate and keeps those whose blocks so
// far agree with another's: a file that matches no other's cannot be a
// copy. A file whose block cannot be read drops out.
template<typename BlockOf>
void narrow(std::vector<Candidate>& candidates, BlockOf blockOf)
{
    QHash<size_t, int> count;
    std::vector<char> readable(candidates.size(), 0);
    for (size_t i = 0; i < candidates.size(); ++i) {
        const std::optional<size_t> block = blockOf(candidates[i].index);
        if (!block)
            continue;
        readable[i] = 1;
        candidates[i].blocks = qHashMulti(0, candidates[i].blocks, *block);
        ++count[candidates[i].blocks];
    }
    size_t kept = 0;
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (readable[i] && count.value(candidates[i].blocks) >= 2)
            candidates[kept++] = candidates[i];
    }
    candidates.resize(kept);
}

// A file held open for a whole read or comparison, and what it was when
// opened. Everything read through it is one version of the file, however
// the path is renamed over meanwhile.
class HeldFile {
public:
    explicit HeldFile(const QString& path) : m_path(path), m_fd(Platform::openRegularFd(path))
    {
        // What it is (with the file system's handle) read from the descriptor held.
        if (m_fd >= 0 && !(m_identity = Platform::entryIdentityOfOpen(m_fd, &m_at)).known()) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~HeldFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    bool valid() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    const EntryIdentity& identity() const { return m_identity; }

    // True when the file did not change while it was read (size, times)
    // and its path still names it: what was read is what the path holds.
    bool unchangedSinceOpened() const
    {
        struct stat now;
        struct stat named;
        return m_fd >= 0 && ::fstat(m_fd, &now) == 0 && sameVersion(now)
            && ::lstat(Platform::pathBytes(m_path).constData(), &named) == 0 && sameVersion(named);
    }

private:
    bool sameVersion(const struct stat& st) const
    {
        return st.st_dev == m_at.st_dev && st.st_ino == m_at.st_ino && st.st_size == m_at.st_size
            && Platform::mtimeNs(st) == Platform::mtimeNs(m_at) && Platform::ctimeNs(st) == Platform::ctimeNs(m_at);
    }

    QString m_path;
    int m_fd = -1;
    struct stat m_at {};
    EntryIdentity m_identity;
};

// The most of `others` held open at once beside the first file; more are
// compared in further passes over the first.
constexpr qsizetype maxHeldOthers = 16;

} // namespace

// The MD5 of a file read once through one descriptor, and its identity;
// nothing when it cannot be read or changed while it was read.
std::optional<QString> md5OfHeld(const QString& path, EntryIdentity& identity)
{
    const HeldFile file(path);
    if (!file.valid())
        return std::nullopt;
    ::posix_fadvise(file.fd(), 0, 0, POSIX_FADV_SEQUENTIAL);
    QCryptographicHash md5(QCryptographicHash::Md5);
    QByteArray buffer(qsizetype(readChunk), Qt::Uninitialized);
    for (;;) {
        const qint64 n = readUpTo(file.fd(), buffer.data(), readChunk);
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        md5.addData(QByteArrayView(buffer.constData(), qsizetype(n)));
    }
    if (!file.unchangedSinceOpened())
        return std::nullopt;
    identity = file.identity();
    return QString::fromLatin1(md5.result().toHex());
}

namespace {

// The MD5 of `first`, read in pieces, each piece compared on the way with
// the same piece of every one of `others` still equal so far; `same`
// tells, for each of `others`, whether it held the same bytes to the end.
// Every file is read through one descriptor from start to end, and counts
// only when it did not change meanwhile (a file being saved is neither
// hashed nor grouped). The identities are those of the versions read.
// Nothing (and `same` all false) when `first` cannot be read.
std::optional<QString> hashAndCompare(const QString& first, const QList<QString>& others, std::vector<char>& same,
                                      EntryIdentity& firstIdentity, std::vector<EntryIdentity>& otherIdentities,
                                      QByteArray& buffer, QByteArray& otherBuffer)
{
    same.assign(size_t(others.size()), 0);
    otherIdentities.assign(size_t(others.size()), EntryIdentity());
    std::optional<QString> digest;
    buffer.resize(qsizetype(readChunk));
    otherBuffer.resize(qsizetype(readChunk));
    for (qsizetype from = 0; from == 0 || from < others.size(); from += maxHeldOthers) {
        const HeldFile file(first);
        if (!file.valid() || (digest && !(file.identity() == firstIdentity))) {
            std::fill(same.begin(), same.end(), 0);
            return std::nullopt;
        }
        ::posix_fadvise(file.fd(), 0, 0, POSIX_FADV_SEQUENTIAL);
        const qsizetype to = std::min(others.size(), from + maxHeldOthers);
        std::vector<std::unique_ptr<HeldFile>> held;
        for (qsizetype k = from; k < to; ++k) {
            held.push_back(std::make_unique<HeldFile>(others.at(k)));
            same[size_t(k)] = held.back()->valid() ? 1 : 0;
        }
        QCryptographicHash md5(QCryptographicHash::Md5);
        bool readable = true;
        for (;;) {
            const qint64 n = readUpTo(file.fd(), buffer.data(), readChunk);
            if (n < 0) {
                readable = false;
                break;
            }
            md5.addData(QByteArrayView(buffer.constData(), qsizetype(n)));
            for (qsizetype k = from; k < to; ++k) {
                if (!same[size_t(k)])
                    continue;
                // Equal lengths of the last (short) piece mean both ended.
                const qint64 got = readUpTo(held[size_t(k - from)]->fd(), otherBuffer.data(), readChunk);
                same[size_t(k)] = got == n && std::memcmp(otherBuffer.constData(), buffer.constData(), size_t(n)) == 0;
            }
            if (n < readChunk)
                break;
        }
        if (!readable || !file.unchangedSinceOpened()) {
            std::fill(same.begin(), same.end(), 0);
            return std::nullopt;
        }
        const QString passDigest = QString::fromLatin1(md5.result().toHex());
        if (digest && passDigest != *digest) {
            std::fill(same.begin(), same.end(), 0);
            return std::nullopt;
        }
        digest = passDigest;
        firstIdentity = file.identity();
        for (qsizetype k = from; k < to; ++k) {
            const HeldFile& other = *held[size_t(k - from)];
            if (same[size_t(k)] && !other.unchangedSinceOpened())
                same[size_t(k)] = 0;
            if (same[size_t(k)])
                otherIdentities[size_t(k)] = other.identity();
        }
    }
    return digest;
}

// A digest of one candidate and the identity of the version read.
struct Digest {
    QString md5;
    EntryIdentity identity;
};

// The digests of the candidates, in their order; nothing for a file that
// cannot be read or changed while it was read. Files with equal blocks
// are read side by side: the first is hashed and each of the others
// compared with it piece by piece, taking its digest when all their bytes
// agree (equal bytes, equal MD5). One that differs is hashed on its own,
// so the grouping stays that of the full MD5 while most copies cost a
// comparison instead of a digest.
std::vector<std::optional<Digest>> digestsOf(const QList<QString>& paths, const std::vector<Candidate>& candidates,
                                             QByteArray& buffer)
{
    QHash<size_t, std::vector<size_t>> classes;
    std::vector<size_t> classOrder;
    for (size_t i = 0; i < candidates.size(); ++i) {
        std::vector<size_t>& members = classes[candidates[i].blocks];
        if (members.empty())
            classOrder.push_back(candidates[i].blocks);
        members.push_back(i);
    }
    std::vector<std::optional<Digest>> digests(candidates.size());
    QByteArray otherBuffer;
    std::vector<char> same;
    std::vector<EntryIdentity> otherIdentities;
    for (const size_t blocks : classOrder) {
        const std::vector<size_t>& members = *classes.constFind(blocks);
        QList<QString> others;
        for (size_t k = 1; k < members.size(); ++k)
            others.append(paths.at(candidates[members[k]].index));
        EntryIdentity firstIdentity;
        const std::optional<QString> first = hashAndCompare(paths.at(candidates[members[0]].index), others, same,
                                                            firstIdentity, otherIdentities, buffer, otherBuffer);
        if (first)
            digests[members[0]] = Digest{*first, firstIdentity};
        for (size_t k = 1; k < members.size(); ++k) {
            if (first && same[k - 1]) {
                digests[members[k]] = Digest{*first, otherIdentities[k - 1]};
                continue;
            }
            EntryIdentity identity;
            if (const std::optional<QString> own = md5OfHeld(others.at(qsizetype(k - 1)), identity))
                digests[members[k]] = Digest{*own, identity};
        }
    }
    return digests;
}

void readKey(KeyJob& job)
{
    std::vector<Candidate> candidates;
    candidates.reserve(size_t(job.paths.size()));
    for (qsizetype i = 0; i < job.paths.size(); ++i)
        candidates.push_back({.index = i, .blocks = 0});

    // Heads first, then tails of the files whose heads agree; only files
    // that agree at both ends are read in full.
    QByteArray buffer;
    const qint64 headSize = std::min(job.size, headBlock);
    narrow(candidates, [&](qsizetype i) { return blockFingerprint(job.paths.at(i), 0, headSize, buffer); });
    if (job.size > headBlock) {
        const qint64 tailStart = std::max(headBlock, job.size - tailBlock);
        narrow(candidates, [&](qsizetype i) {
            return blockFingerprint(job.paths.at(i), tailStart, job.size - tailStart, buffer);
        });
    }

    const std::vector<std::optional<Digest>> read = digestsOf(job.paths, candidates, buffer);
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (!read[i])
            continue;
        const QString* digest = &read[i]->md5;
        const QString& path = job.paths.at(candidates[i].index);
        job.identities.insert(path, read[i]->identity);
        auto it = std::find_if(job.digests.begin(), job.digests.end(),
                               [&](const QPair<QString, QList<QString>>& d) { return d.first == *digest; });
        if (it == job.digests.end())
            job.digests.append({*digest, {path}});
        else
            it->second.append(path);
    }
}

} // namespace

KeyReader::KeyReader(std::vector<KeyJob>& jobs) : m_jobs(jobs), m_done(jobs.size(), 0)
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

KeyReader::~KeyReader()
{
    m_stop.store(true);
    for (std::thread& t : m_threads)
        t.join();
}

void KeyReader::waitFor(size_t i)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cv.wait(lock, [&] { return m_done[i] != 0; });
}

void KeyReader::work()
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

} // namespace DuplicateScanner::Reading
