#include "engines/TrashService.h"

#include "engines/FolderEngineSupport.h"
#include "engines/TrashServiceRemoval.h"
#include "platform/EntryMeasure.h"
#include "platform/FileOps.h"
#include "platform/FileWalker.h"
#include "platform/OwnedFd.h"
#include "platform/PathUtils.h"
#include "platform/Platform.h"
#include "platform/Trash.h"
#include "platform/TrashMoveIdentity.h"
#include "platform/TreeRemoval.h"
#include "platform/PlaceTexts.h"

#include <QFile>
#include <QHash>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// ---- TrashServiceError ----------------------------------------------------------

QString TrashServiceError::describe(Case c, const QString& payload, qint64 count)
{
    switch (c) {
    case Case::invalidPath:
        return QStringLiteral("无效路径：") + payload;
    case Case::outsideTrash:
        return QStringLiteral("路径不在回收站内：") + payload;
    case Case::notExists:
        return QStringLiteral("文件不存在：") + payload;
    case Case::batchTooLarge:
        return QStringLiteral("单批删除上限 10 个条目，当前 ") + QString::number(count) + QStringLiteral(" 个");
    case Case::deleteFailed:
        return QStringLiteral("删除失败：") + payload;
    case Case::noAccess:
        return Platform::placeText(QStringLiteral("没有权限访问回收站，请在系统设置中开启「完全磁盘访问」"));
    }
    return QString();
}

// ---- TrashService -----------------------------------------------------------------

namespace TrashService {

namespace {

using namespace FolderEngineSupport;
using Platform::OwnedFd;

std::function<void(const QString&)> g_beforeRemoval;

// The name an entry had where it was trashed from: the last component of
// the Path= line of its .trashinfo (Linux), which keeps it when the entry
// was renamed on a collision ("a.bin" for "a.bin-0001"); else `name`. The
// info file is read only when it is a plain file, never followed through a
// link, and at most its first 64 KiB.
QString originalName(const QString& entryPath, const QString& name)
{
    const QString info = Platform::trashInfoFileFor(entryPath);
    if (info.isEmpty())
        return name;
    const Platform::FileRead read = Platform::readBoundedFile(info, TrashRemoval::infoReadOptions);
    const QString original = read.ok() ? TrashRemoval::originalNameOf(read.data) : QString();
    return original.isEmpty() ? name : original;
}

// A name's extension; the dots a hidden name starts with do not count
// (".hiddenfile" has none, ".config.json" has "json").
QString extensionOf(const QString& name)
{
    qsizetype start = 0;
    while (start < name.size() && name.at(start) == QLatin1Char('.'))
        ++start;
    return Platform::pathExtension(name.mid(start));
}

QString kindOf(const QString& name, bool isFolder)
{
    if (isFolder)
        return QStringLiteral("文件夹");
    const QString extension = extensionOf(name);
    if (extension.isEmpty())
        return QStringLiteral("文件");
    return extension.toLower().toUpper() + QStringLiteral(" 文件");
}

QString changedText(const QString& path)
{
    return QStringLiteral("条目在扫描后已变化，未删除：") + path;
}

QString trashFolderReplacedText(const QString& path)
{
    return QStringLiteral("扫描后回收站文件夹已被替换，未删除：") + path;
}

// The Trash folder open at folderFd is the one the listing saw.
bool sameTrashAsListed(const AsListed& listed, const QString& root, int folderFd)
{
    return Platform::sameFolder(listed.rootFor(root).value_or(FolderIdentity()),
                                Platform::folderIdentityOfOpen(root, folderFd));
}

// Removes the entry `name` of the Trash folder open at folderFd for good,
// only while it is still `expected`: empty, or why it stayed.
QString removeIfUnchanged(int folderFd, int infoFd, const QString& root, const QByteArray& name,
                          const EntryIdentity& expected, const QString& path)
{
    const EntryIdentity now = Platform::entryIdentityAt(folderFd, name);
    if (!Platform::matchesListed(expected, now))
        return changedText(path);
    if (g_beforeRemoval)
        g_beforeRemoval(root + QLatin1Char('/') + QFile::decodeName(name));
    return TrashRemoval::removeAsJudged(folderFd, infoFd, root, name, now, path);
}

// Opens a folder of the Trash (never through a link); -1 when it is not
// there or the path is empty.
int openTrashFolder(const QString& path)
{
    if (path.isEmpty())
        return -1;
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The raw names of an open folder's entries ("." and ".." left out), also
// those that are not valid text in the file-system encoding.
std::optional<QList<QByteArray>> rawNamesAt(int folderFd)
{
    QList<QByteArray> names;
    if (!Platform::forEachEntryAt(folderFd, [&names](const char* n, unsigned char) { names.append(QByteArray(n)); }))
        return std::nullopt;
    return names;
}

// The Trash folder itself is a folder, not a link to one elsewhere.
bool isRealFolder(const QString& path)
{
    const auto st = linkStat(path);
    return st && S_ISDIR(st->st_mode);
}

} // namespace

void setBeforeRemovalForTesting(std::function<void(const QString& path)> hook)
{
    g_beforeRemoval = std::move(hook);
}

QString trashRoot()
{
    return Platform::trashFilesPath();
}

TrashScanResult scan()
{
    const QString root = trashRoot();
    const FolderIdentity rootIdentity = Platform::folderIdentityOf(root);
    // An entry whose removal was cut short is listed under its own name again.
    if (const OwnedFd folder(openTrashFolder(root)); folder.valid()) {
        const OwnedFd info(openTrashFolder(Platform::trashInfoPath()));
        TrashRemoval::restoreLeftovers(folder.get(), info.get());
    }
    const auto names = Platform::listFolderNames(root);
    if (!names)
        return TrashScanResult{.count = 0, .totalBytes = 0, .items = {}};

    struct Entry {
        QList<uint> key;
        TrashItem item;
    };
    QList<Entry> entries;
    for (const QString& name : *names) {
        // An entry a removal holds right now is on its way out.
        if (TrashRemoval::isRemovalName(QFile::encodeName(name)))
            continue;
        const QString path = root + QLatin1Char('/') + name;
        // Identified first, then measured through what was identified: the
        // size listed and the identity a removal is held to are one item's.
        const std::optional<Platform::MeasuredEntry> own = Platform::measureEntry(path);
        // A link is shown as what it leads to, and goes as itself.
        const bool isFolder = own && (own->isFolder() || (own->isLink() && isFolderFollowingLinks(path)));
        const qint64 size = own ? own->size : 0;
        const QString date = own ? modificationDay(own->own) : QString(QLatin1String(""));
        entries.append(Entry{name.toUcs4(), TrashItem(name, kindOf(originalName(path, name), isFolder), size, date, path, isFolder)});
        if (own)
            entries.last().item.identity = own->identity;
    }
    // Code-point order, not locale-aware; equal names keep listing order.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });

    QList<TrashItem> items;
    qint64 total = 0;
    for (const Entry& e : entries) {
        items.append(e.item);
        total += e.item.size;
    }
    return TrashScanResult{.count = items.size(), .totalBytes = total, .items = items, .roots = {rootIdentity}};
}

DeleteResult deleteSelected(const QStringList& paths, const AsListed& listed)
{
    if (paths.size() > maxBatch)
        throw TrashServiceError::batchTooLarge(paths.size());
    if (paths.isEmpty())
        throw TrashServiceError::invalidPath(QStringLiteral("空路径列表"));

    const QString root = trashRoot();
    // Resolved once for the batch; each entry's own folder is resolved only
    // when it is not the Trash folder as named.
    const QString realRoot = Platform::FileWalker::realPath(root);
    DeleteResult outcome;
    for (const QString& path : paths) {
        ReportItem item(path, 0, false, std::nullopt);
        const auto fail = [&item](const TrashServiceError& e) { item.error = e.description(); };

        [&] {
            if (path.isEmpty() || path.contains(QChar(u'\0')))
                return fail(TrashServiceError::invalidPath(path));
            const QString standardized = Platform::standardizePath(path);
            if (!standardized.startsWith(root + QLatin1Char('/')))
                return fail(TrashServiceError::outsideTrash(path));

            // Only a direct entry of the Trash folder, judged by the real
            // folder it lies in.
            const QString name = Platform::lastPathComponent(standardized);
            const QString parent = standardized.left(standardized.size() - name.size() - 1);
            const QString realParent = parent == root ? realRoot : Platform::FileWalker::realPath(parent);
            if (realParent.isEmpty() || realRoot.isEmpty())
                return fail(TrashServiceError::notExists(path));
            if (!isRealFolder(root)) {
                item.error = trashFolderReplacedText(path);
                return;
            }
            if (realParent != realRoot)
                return fail(TrashServiceError::outsideTrash(path));
            const auto st = linkStat(standardized);
            if (!st)
                return fail(TrashServiceError::notExists(path));

            const bool isFolder = isFolderFollowingLinks(standardized);
            const qint64 size = Platform::sizeOfEntry(standardized, *st);
            // Read while the entry's .trashinfo is still there.
            const QString kind = kindOf(originalName(standardized, name), isFolder);

            const OwnedFd folder(openTrashFolder(realRoot));
            if (!folder.valid()) {
                item.error = TrashRemoval::failureText(Platform::TreeRemoval{.firstError = errno}, path);
                return;
            }
            // The entry must still be what the scan listed (in the Trash
            // folder it listed), or without a listing what was looked at above.
            EntryIdentity expected = Platform::entryIdentityOf(standardized);
            if (listed.inForce()) {
                if (!sameTrashAsListed(listed, root, folder.get())) {
                    item.error = trashFolderReplacedText(path);
                    return;
                }
                expected = listed.entryFor(path, standardized).value_or(EntryIdentity());
            }
            const OwnedFd info(openTrashFolder(Platform::trashInfoPath()));
            const QString failure =
                removeIfUnchanged(folder.get(), info.get(), root, QFile::encodeName(name), expected, path);
            if (!failure.isEmpty()) {
                item.error = failure;
                return;
            }

            item.ok = true;
            item.size = size;
            outcome.freed += size;
            outcome.removed.append(
                TrashItem(name, kind, size, QString(QLatin1String("")), standardized, isFolder));
        }();
        outcome.results.append(item);
    }
    return outcome;
}

EmptyResult emptyTrash(const AsListed& listed)
{
    EmptyResult outcome;
    outcome.before = scan();

    const QString root = trashRoot();
    // A Trash folder that is a link leads elsewhere: nothing there is emptied.
    const bool isLink = !isRealFolder(root) && existsNoFollow(root);
    const OwnedFd folder(isLink ? -1 : openTrashFolder(root));
    if (isLink) {
        // Left alone, and said so: nothing the listing showed went.
        if (listed.inForce())
            outcome.results.append(ReportItem(root, 0, false, QStringLiteral("回收站文件夹是指向别处的链接，未删除：") + root));
    } else if (!folder.valid()) {
        // A missing Trash is simply empty; one that is there but cannot be
        // opened is reported.
        if (targetStat(root) || existsNoFollow(root))
            throw TrashServiceError::noAccess();
    } else {
        auto names = rawNamesAt(folder.get());
        if (!names)
            throw TrashServiceError::noAccess();
        // In the order the listing showed them (code points, as UTF-8 bytes sort).
        std::sort(names->begin(), names->end());
        const OwnedFd info(openTrashFolder(Platform::trashInfoPath()));
        // Only what the listing showed goes, and only while the Trash
        // folder and each entry are still what it showed; an entry that
        // came after the listing was never shown, never chosen.
        if (listed.inForce() && !sameTrashAsListed(listed, root, folder.get())) {
            outcome.results.append(ReportItem(root, 0, false, trashFolderReplacedText(root)));
        } else if (listed.inForce()) {
            QHash<QString, const TrashItem*> measured;
            for (const TrashItem& item : outcome.before.items)
                measured.insert(item.path, &item);
            for (const QByteArray& name : *names) {
                const QString path = root + QLatin1Char('/') + QFile::decodeName(name);
                const std::optional<EntryIdentity> expected = listed.entryFor(path);
                if (!expected || TrashRemoval::isRemovalName(name))
                    continue;
                ReportItem line(path, 0, false, std::nullopt);
                const QString failure = removeIfUnchanged(folder.get(), info.get(), root, name, *expected, path);
                if (!failure.isEmpty()) {
                    line.error = failure;
                } else {
                    const TrashItem* item = measured.value(path);
                    line.ok = true;
                    line.size = item ? item->size : 0;
                    outcome.freed += line.size;
                    outcome.removed.append(item ? *item
                                                : TrashItem(QFile::decodeName(name), QString(), 0, QString(QLatin1String("")),
                                                            path, expected->folder));
                }
                outcome.results.append(line);
            }
        }
    }
    for (const ReportItem& line : std::as_const(outcome.results)) {
        if (!line.ok)
            outcome.failures.append(line);
    }

    QThread::msleep(300);
    outcome.after = scan();
    // What stays, also what no listing shows (names that are not text).
    outcome.remaining = outcome.after.count;
    if (folder.valid()) {
        qint64 left = 0;
        Platform::forEachEntryAt(folder.get(), [&left](const char* n, unsigned char) {
            if (!TrashRemoval::isRemovalName(QByteArray(n)))
                ++left;
        });
        outcome.remaining = std::max(outcome.remaining, left);
    }
    return outcome;
}

} // namespace TrashService
