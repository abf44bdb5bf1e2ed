#include "engines/DuplicateScanner.h"

#include "engines/DuplicateReading.h"
#include "engines/FolderEngineSupport.h"
#include "engines/HomeWalkSupport.h"
#include "engines/LargestFirst.h"
#include "platform/FileWalker.h"
#include "platform/PathUtils.h"
#include "platform/Platform.h"
#include "platform/TrashMove.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <vector>

#include <sys/stat.h>

namespace DuplicateScanner {

using Reading::KeyJob;
using Reading::KeyReader;

QSet<QString> excludeDirs()
{
    return LargeFileScanner::excludeDirs();
}

LargeFileScanner::MoveResult moveToTrash(const QStringList& paths, const AsListed& listed)
{
    const auto keptCopyRemains = [&listed](const QString& path, const QString& standardized,
                                           const Platform::HeldItem& held) {
        const QList<ListedEntry> copies = listed.sets.value(path, listed.sets.value(standardized));
        for (const ListedEntry& copy : copies) {
            if (copy.path == path || copy.path == standardized
                || (copy.identity.device == quint64(held.own.st_dev) && copy.identity.inode == quint64(held.own.st_ino)))
                continue;
            if (Platform::matchesListed(copy.identity, Platform::entryIdentityOf(copy.path)))
                return QString();
        }
        return QStringLiteral("保留的副本在扫描后已变化，未移动：") + path;
    };
    return HomeWalk::moveHomeItems(paths, false, listed, keptCopyRemains);
}

std::optional<QString> md5OfFile(const QString& path)
{
    EntryIdentity identity;
    return Reading::md5OfHeld(path, identity);
}

DuplicateScanResult scan(const Platform::ScanStop& stop)
{
    QElapsedTimer timer;
    timer.start();
    const QString home = Platform::homePath();

    // The protected places, resolved once for the walk: a key folder that
    // leads to the root folder or to home keeps everything.
    const ProtectedPaths::Resolved protectedNow = HomeWalk::protectedFolders();
    if (!protectedNow.leadsWide.isEmpty()) {
        DuplicateScanResult r;
        r.keysNotice = ProtectedPaths::leadsWideText(protectedNow);
        return r;
    }
    Platform::FileWalker::Options options;
    options.skipHiddenFolders = true;
    options.excludedFolders = HomeWalk::walkExcludedFolders(protectedNow);
    options.minFileSize = minHashSize;
    // Two paths of one file are one file: the first found takes part.
    options.oneEntryPerFile = true;
    options.movableOnly = true;
    const FolderIdentity root = Platform::folderIdentityOf(home);
    Platform::FileWalker::Result walked = Platform::FileWalker::walk(home, options, stop);
    if (walked.rootUnreadable)
        return DuplicateScanResult{.groupCount = 0, .count = 0, .totalBytes = 0, .elapsedSec = 0,
                                   .permissionDenied = true, .permissionErrors = 1, .items = {}};

    HomeWalk::dropProtected(walked.entries, protectedNow);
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
            if (stop.stopRequested())
                break;
            reader.waitFor(i);
            const KeyJob& job = jobs[i];
            for (const auto& [digest, digestPaths] : job.digests) {
                if (digestPaths.size() < 2)
                    continue;
                QList<QString> sorted = digestPaths;
                std::sort(sorted.begin(), sorted.end());
                const QString shortHash = digest.left(8);
                QList<ListedEntry> copies;
                copies.reserve(sorted.size());
                for (const QString& path : sorted)
                    copies.append(ListedEntry{.path = path, .identity = job.identities.value(path)});
                const qsizetype last = std::min<qsizetype>(sorted.size(), 1 + maxItemsPerGroup);
                for (qsizetype k = 1; k < last; ++k) {
                    const QString& path = sorted.at(k);
                    items.append(DuplicateItem(path, Platform::lastPathComponent(path), job.size,
                                               HomeWalk::dateTextOf(path), FolderEngineSupport::displayPath(path, home),
                                               shortHash));
                    items.last().identity = job.identities.value(path);
                    items.last().copies = copies;
                }
                if (++groups >= maxGroups)
                    break;
            }
        }
    }

    const qint64 total = sortLargestFirst(items);
    const double elapsed = double(timer.nsecsElapsed()) / 1e9;
    const qint64 count = items.size();
    return DuplicateScanResult{.groupCount = groups, .count = count, .totalBytes = total,
                               .elapsedSec = elapsed, .permissionDenied = false,
                               .permissionErrors = walked.unreadableFolders, .items = std::move(items),
                               .roots = {root}};
}

} // namespace DuplicateScanner
