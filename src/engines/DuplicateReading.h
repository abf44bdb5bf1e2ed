#pragma once
// How the duplicate scan reads its candidates: one candidate key (files of
// one size and name) at a time, heads first, then tails of the files whose
// heads agree, and only files that agree at both ends in full, each
// through one descriptor from start to end. Keys are read on a few threads
// at once.

#include "model/IdentityRecords.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace DuplicateScanner::Reading {

// One candidate key: the paths to read (walk order, at most
// maxHashPerGroup) and, once read, the digest groups in order of first
// appearance, each with its paths in reading order.
struct KeyJob {
    qint64 size = 0;
    QList<QString> paths;
    qint64 firstOrder = 0;
    QList<QPair<QString, QList<QString>>> digests;
    // The identity of each path grouped, as it was when read.
    QHash<QString, EntryIdentity> identities;
};

// Reads keys on a few threads at once, in key order; the caller takes the
// results in that order and may stop the rest.
class KeyReader {
public:
    explicit KeyReader(std::vector<KeyJob>& jobs);
    ~KeyReader();
    KeyReader(const KeyReader&) = delete;
    KeyReader& operator=(const KeyReader&) = delete;
    // Blocks until job i has been read.
    void waitFor(size_t i);

private:
    void work();

    std::vector<KeyJob>& m_jobs;
    std::vector<char> m_done;
    std::atomic<size_t> m_next{0};
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::thread> m_threads;
};

// The MD5 of a file read once through one descriptor, and its identity;
// nothing when it cannot be read or changed while it was read.
std::optional<QString> md5OfHeld(const QString& path, EntryIdentity& identity);

} // namespace DuplicateScanner::Reading
