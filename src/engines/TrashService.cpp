#include "engines/TrashService.h"

#include "engines/FolderEngineSupport.h"
#include "engines/TrashServiceNames.h"
#include "engines/TrashServiceRemoval.h"
#include "platform/PathBytes.h"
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
using TrashRemoval::TrashName;
using TrashRemoval::pathIn;

std::function<void(const QString&)> g_beforeRemoval;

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
// only while it is still `expected`: empty, or why it stayed (shown names
// the entry in the line). An entry no longer there, or on its way out in
// another removal, is said to be gone.
QString removeIfUnchanged(int folderFd, int infoFd, const QString& root, const QByteArray& name,
                          const EntryIdentity& expected, const QString& shown)
{
    if (!TrashRemoval::exists(folderFd, name) || TrashRemoval::isHeld(folderFd, name))
        return TrashRemoval::goneText(shown);
    const EntryIdentity now = Platform::entryIdentityAt(folderFd, name);
    if (!Platform::matchesListed(expected, now)) // or taken away meanwhile
        return TrashRemoval::exists(folderFd, name) ? TrashRemoval::changedText(shown) : TrashRemoval::goneText(shown);
    if (g_beforeRemoval)
        g_beforeRemoval(pathIn(root, name));
    return TrashRemoval::removeAsJudged(folderFd, infoFd, root, name, now, shown);
}

// Opens a folder of the Trash (never through a link); -1 when it is not
// there or the path is empty.
int openTrashFolder(const QString& path)
{
    if (path.isEmpty())
        return -1;
    return ::open(Platform::pathBytes(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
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

// The entry `name` of the Trash folder open at folderFd as the listing
// shows it, identified and measured as one item. Its kind follows the
// name it had where it was trashed from (its .trashinfo, read only when
// it is a plain file, never through a link, at most its first 64 KiB),
// which keeps it when the entry was renamed on a collision ("a.bin" for
// "a.bin-0001").
TrashItem entryAt(int folderFd, int infoFd, const QString& root, const QByteArray& name)
{
    const QString path = pathIn(root, name);
    const QString shown = Platform::shownPath(Platform::pathFromBytes(name));
    QString original;
    if (infoFd >= 0) {
        const Platform::FileRead read =
            Platform::readBoundedFileAt(infoFd, TrashName::of(name).info(), TrashRemoval::infoReadOptions);
        original = read.ok() ? TrashRemoval::originalNameOf(read.data) : QString();
    }
    // Identified first, then measured through what was identified: the
    // size listed and the identity a removal is held to are one item's.
    const std::optional<Platform::MeasuredEntry> own = Platform::measureEntryAt(folderFd, name, path);
    // A link is shown as what it leads to, and goes as itself.
    struct stat target;
    const bool isFolder = own
        && (own->isFolder()
            || (own->isLink() && ::fstatat(folderFd, name.constData(), &target, 0) == 0 && S_ISDIR(target.st_mode)));
    TrashItem item(shown, kindOf(original.isEmpty() ? shown : original, isFolder), own ? own->size : 0,
                   own ? modificationDay(own->own) : QString(QLatin1String("")), path, isFolder);
    if (own)
        item.identity = own->identity;
    return item;
}

// The listed entries of the Trash folder root, by their raw names in byte
// order (the code-point order of their text).
QList<QByteArray> listedNames(const AsListed& listed, const QString& root)
{
    QList<QByteArray> names;
    const QString prefix = root + QLatin1Char('/');
    for (auto it = listed.entries.cbegin(); it != listed.entries.cend(); ++it) {
        const QString rest = it.key().mid(prefix.size());
        if (it.key().startsWith(prefix) && !rest.isEmpty() && !rest.contains(QLatin1Char('/')))
            names.append(Platform::pathBytes(rest));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Every name the open folder holds, hidden ones and records included.
qint64 namesIn(int folderFd)
{
    qint64 count = 0;
    Platform::forEachEntryAt(folderFd, [&count](const char*, unsigned char) { ++count; });
    return count;
}

// The Trash folder as emptying finds it, opened into `folder`; left
// closed when nothing in it goes, with the line that says why in outcome.
// Throws noAccess when it is there but cannot be opened; a missing Trash
// is simply empty.
void openForEmptying(const QString& root, const AsListed& listed, OwnedFd& folder, EmptyResult& outcome)
{
    // A Trash folder that is a link leads elsewhere: nothing there is emptied.
    if (!isRealFolder(root) && existsNoFollow(root)) {
        if (listed.inForce())
            outcome.results.append(ReportItem(root, 0, false, QStringLiteral("回收站文件夹是指向别处的链接，未删除：") + root));
        return;
    }
    folder.reset(openTrashFolder(root));
    if (!folder.valid()) {
        if (targetStat(root) || existsNoFollow(root))
            throw TrashServiceError::noAccess();
        return;
    }
    // The listing made just before read this folder: one it could not
    // read is not emptied.
    if (outcome.before.permissionDenied)
        throw TrashServiceError::noAccess();
    if (listed.inForce() && !sameTrashAsListed(listed, root, folder.get())) {
        outcome.results.append(ReportItem(root, 0, false, trashFolderReplacedText(root)));
        folder.reset();
    }
}

// Removes each listed entry of the open Trash folder as judged, in name
// order: a line each, the sizes from the listing made before.
void removeListed(int folderFd, const QString& root, const AsListed& listed, EmptyResult& outcome)
{
    const OwnedFd info(openTrashFolder(Platform::trashInfoPath()));
    QHash<QString, const TrashItem*> measured;
    for (const TrashItem& item : outcome.before.items)
        measured.insert(item.path, &item);
    for (const QByteArray& name : listedNames(listed, root)) {
        const QString path = pathIn(root, name);
        const QString shown = Platform::shownPath(path);
        const EntryIdentity expected = listed.entryFor(path).value_or(EntryIdentity());
        const QString failure = removeIfUnchanged(folderFd, info.get(), root, name, expected, shown);
        if (failure == TrashRemoval::goneText(shown)) {
            outcome.gone.append(shown);
            continue;
        }
        ReportItem line(path, 0, failure.isEmpty(), std::nullopt);
        if (!failure.isEmpty()) {
            line.error = failure;
        } else {
            const TrashItem* item = measured.value(path);
            line.size = item ? item->size : 0;
            outcome.freed += line.size;
            outcome.removed.append(item ? *item
                                        : TrashItem(Platform::shownPath(Platform::pathFromBytes(name)), QString(), 0,
                                                    QString(QLatin1String("")), path, expected.folder));
        }
        outcome.results.append(line);
    }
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
    TrashScanResult result{.count = 0, .totalBytes = 0, .items = {}};
    // Listed as the path leads (a link too); removals only in a real folder.
    const OwnedFd folder(root.isEmpty() ? -1
                                        : ::open(Platform::pathBytes(root).constData(),
                                                 O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
    if (!folder.valid()) {
        // A missing Trash is empty; one that is there but cannot be read says so.
        result.permissionDenied = errno != ENOENT && (targetStat(root) || existsNoFollow(root));
        return result;
    }
    const OwnedFd info(openTrashFolder(Platform::trashInfoPath()));
    std::optional<QList<QByteArray>> names = rawNamesAt(folder.get());
    // An entry whose removal was cut short is listed under its own name
    // again: the folder is read once more only when one was met.
    if (names && isRealFolder(root) && TrashRemoval::restoreLeftovers(folder.get(), info.get(), *names))
        names = rawNamesAt(folder.get());
    if (!names) {
        result.permissionDenied = true;
        return result;
    }
    // Byte order of the names: the code-point order of their text, not
    // locale-aware.
    std::sort(names->begin(), names->end());
    for (const QByteArray& name : std::as_const(*names)) {
        // An entry a removal holds right now is on its way out.
        if (TrashRemoval::isHeld(folder.get(), name)) {
            ++result.inRemoval;
            continue;
        }
        result.items.append(entryAt(folder.get(), info.get(), root, name));
        result.totalBytes += result.items.last().size;
    }
    result.count = result.items.size();
    result.roots = {Platform::folderIdentityOfOpen(root, folder.get())};
    return result;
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
        // The lines name the entry as the user reads it.
        const QString shown = Platform::shownPath(path);
        const auto fail = [&item](const TrashServiceError& e) { item.error = e.description(); };

        [&] {
            if (path.isEmpty() || path.contains(QChar(u'\0')))
                return fail(TrashServiceError::invalidPath(shown));
            const QString standardized = Platform::standardizePath(path);
            if (!standardized.startsWith(root + QLatin1Char('/')))
                return fail(TrashServiceError::outsideTrash(shown));

            // Only a direct entry of the Trash folder, judged by the real
            // folder it lies in.
            const QString name = Platform::lastPathComponent(standardized);
            const QString parent = standardized.left(standardized.size() - name.size() - 1);
            const QString realParent = parent == root ? realRoot : Platform::FileWalker::realPath(parent);
            if (realParent.isEmpty() || realRoot.isEmpty())
                return fail(TrashServiceError::notExists(shown));
            if (!isRealFolder(root)) {
                item.error = trashFolderReplacedText(shown);
                return;
            }
            if (realParent != realRoot)
                return fail(TrashServiceError::outsideTrash(shown));

            const OwnedFd folder(openTrashFolder(realRoot));
            if (!folder.valid()) {
                item.error = TrashRemoval::failureText(Platform::TreeRemoval{.firstError = errno}, shown);
                return;
            }
            // Acted on by its bytes, whatever text they make.
            const QByteArray raw = Platform::pathBytes(name);
            if (!TrashRemoval::exists(folder.get(), raw))
                return fail(TrashServiceError::notExists(shown));
            // Read while the entry's .trashinfo is still there.
            const OwnedFd info(openTrashFolder(Platform::trashInfoPath()));
            const TrashItem found = entryAt(folder.get(), info.get(), root, raw);
            // The entry must still be what the scan listed (in the Trash
            // folder it listed), or without a listing what was looked at above.
            EntryIdentity expected = found.identity;
            if (listed.inForce()) {
                if (!sameTrashAsListed(listed, root, folder.get())) {
                    item.error = trashFolderReplacedText(shown);
                    return;
                }
                expected = listed.entryFor(path, standardized).value_or(EntryIdentity());
            }
            const QString failure = removeIfUnchanged(folder.get(), info.get(), root, raw, expected, shown);
            if (!failure.isEmpty()) {
                item.error = failure;
                return;
            }

            item.ok = true;
            item.size = found.size;
            outcome.freed += found.size;
            outcome.removed.append(
                TrashItem(found.name, found.kind, found.size, QString(QLatin1String("")), standardized, found.isDirectory));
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
    // Only what the listing showed goes, and only while the Trash folder
    // and each entry are still what it showed; an entry that came after the
    // listing was never shown, never chosen.
    OwnedFd folder;
    openForEmptying(root, listed, folder, outcome);
    if (folder.valid() && listed.inForce())
        removeListed(folder.get(), root, listed, outcome);
    for (const ReportItem& line : std::as_const(outcome.results)) {
        if (!line.ok)
            outcome.failures.append(line);
    }

    QThread::msleep(300);
    outcome.after = scan();
    // What stays: every name in the Trash folder.
    outcome.remaining = folder.valid() ? namesIn(folder.get()) : outcome.after.count + outcome.after.inRemoval;
    return outcome;
}

} // namespace TrashService
