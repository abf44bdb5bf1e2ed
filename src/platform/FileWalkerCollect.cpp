// The end of a walk: the folders' findings in the order of the sequential
// walk, the totals, and the allocated sizes per folder asked for.

#include "platform/FileWalkerParts.h"
#include "platform/PathBytes.h"

#include <QFile>

namespace Platform::FileWalker::detail {

// A single-threaded depth-first pass over the finished node tree. Children are pushed in listing
// order, so the last one listed is popped first, the same order precedes() ranks by. Each kept
// entry takes the next order number.
Result Walker::collect(Node* root)
{
    Result result;
    result.rootUnreadable = root->unreadable;
    result.stopped = m_stopped.load(std::memory_order_relaxed);
    // Regular files with several links, across the whole walk: the first node in walk order adds
    // the size, and later ones skip it.
    std::unordered_set<FileKey, FileKeyHash> linkedSeen;
    std::unordered_set<FileKey, FileKeyHash> entrySeen;
    // Allocated blocks: slot 0 is the root, slot i + 1 the folder i of
    // allocatedTotalsFor.
    const size_t slotCount = m_options.measureAllocated ? size_t(m_totalPaths.size()) + 1 : 0;
    std::vector<qint64> allocated(slotCount, 0);
    std::vector<bool> entered(slotCount, false);
    // One seen-set per slot: a hard-linked file counts once in each total that holds one of its
    // names, so it can add to both the root total and a folder total.
    std::vector<std::unordered_set<FileKey, FileKeyHash>> allocatedSeen(slotCount);
    std::vector<size_t> chain;
    std::vector<Node*> stack{root};
    qint64 order = 0;
    while (!stack.empty()) {
        Node* node = stack.back();
        stack.pop_back();
        // A dead node lost its (device, inode) to an earlier path; skipping it without pushing its
        // children drops its whole subtree.
        if (node->dead.load())
            continue;
        if (node != root && node->unreadable)
            ++result.unreadableFolders;
        if (node->listed)
            ++result.foldersEntered;
        if (node->identified && node->identified->second.known()) {
            const std::string& path = node->identified->first;
            const QByteArray rawPath = QByteArray::fromRawData(path.data(), qsizetype(path.size()));
            const QString decoded = Platform::pathFromBytes(rawPath);
            // The same read-back test as for entries below; the identity is freed afterwards.
            if (Platform::pathBytes(decoded) == rawPath)
                result.folderIdentities.insert(decoded, node->identified->second);
            node->identified.reset();
        }
        result.filesSeen += node->files;
        result.regularFileBytes += node->bytes;
        for (const LinkedFile& linked : node->linked) {
            if (linkedSeen.insert(linked.key).second)
                result.regularFileBytes += linked.size;
        }
        if (slotCount > 0) {
            // The slots that this node's blocks go to: the root's slot and that of the node itself
            // or any ancestor in allocatedTotalsFor. Example: for /r/a/b, with /r/a at index 3,
            // the chain is {0, 4}.
            chain.assign(1, 0);
            for (const Node* n = node; n; n = n->parent) {
                if (n->totalSlot >= 0)
                    chain.push_back(size_t(n->totalSlot) + 1);
            }
            // A total is reported only for a folder that was listed; an unreadable folder in
            // allocatedTotalsFor still adds its own blocks, but its total is left out.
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
            // Folders listed as items are never merged; of the file names sharing one (device,
            // inode), only the first in walk order is kept.
            if (m_options.oneEntryPerFile && !f.isFolder
                && !entrySeen.insert(FileKey{f.dev, f.ino}).second)
                continue;
            Entry e;
            const QByteArray rawPath = QByteArray::fromRawData(f.path.data(), qsizetype(f.path.size()));
            e.path = Platform::pathFromBytes(rawPath);
            // A path that does not read back as itself (bytes invalid in
            // the file-name encoding become U+FFFD) could name another
            // item when it is acted on: left out.
            if (Platform::pathBytes(e.path) != rawPath)
                continue;
            e.name = Platform::pathFromBytes(QByteArray::fromRawData(f.path.data() + f.nameOffset,
                                                               qsizetype(f.path.size() - f.nameOffset)));
            e.size = f.size;
            e.mtimeMs = f.mtimeMs;
            e.hasMtime = f.hasMtime;
            e.device = quint64(f.dev);
            e.inode = quint64(f.ino);
            e.linkCount = quint64(f.nlink);
            e.isFolder = f.isFolder;
            e.isRegular = f.isRegular;
            e.identity = std::move(f.identity);
            // Numbered only after every drop, so the order numbers run 0, 1, 2 without gaps.
            e.order = order++;
            result.entries.append(std::move(e));
        }
        // Releases the entries' storage now that they have been moved into the result.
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

} // namespace Platform::FileWalker::detail
