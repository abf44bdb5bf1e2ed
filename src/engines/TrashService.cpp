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
    // Only "not there" is gone: an entry that cannot be looked at stays,
    // and its line says why.
    const int lookup = TrashRemoval::lookupError(folderFd, name);
    if (TrashRemoval::meansGone(lookup) || (lookup == 0 && TrashRemoval::isHeld(folderFd, name)))
        return TrashRemoval::goneText(shown);
    if (lookup != 0)
        return TrashRemoval::failureText(Platform::TreeRemoval{.firstError = lookup}, shown);
    const EntryIdentity now = Platform::entryIdentityAt(folderFd, name);
    if (!now.known() && !TrashRemoval::meansGone(errno))
        return TrashRemoval::failureText(Platform::TreeRemoval{.firstError = errno != 0 ? errno : EIO}, shown);
    if (!Platform::matchesListed(expected, now)) { // or taken away meanwhile
        const int after = TrashRemoval::lookupError(folderFd, name);
        return TrashRemoval::meansGone(after) ? TrashRemoval::goneText(shown) : TrashRemoval::changedText(shown);
    }
    if (g_beforeRemoval)
        g_beforeRemoval(pathIn(root, name));
    return TrashRemoval::removeAsJudged(folderFd, infoFd, root, name, now, shown);
}

// Opens a folder of the Trash (never through a link); -1 with errno set
// when it cannot be opened (ENOENT for an empty path).
int openTrashFolder(const QString& path)
{
    if (path.isEmpty()) {
        errno = ENOENT;
        return -1;
    }
    return ::open(Platform::pathBytes(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

// Whether the entries of the open folder can be looked at, not only its
// names listed (a folder that may be read but not searched lists names
// nothing can be learnt of). errno set when not.
bool canEnter(int folderFd)
{
    struct stat st;
    return ::fstatat(folderFd, ".", &st, 0) == 0;
}

// Opens the info folder of the Trash into `info`. False (errno set) when
// it is there but cannot be read or entered: the .trashinfo files it holds
// could then be neither read nor removed. One that is missing, a link or
// no folder at all is never entered: `info` stays closed, and that is no
// failure.
bool openInfoFolder(OwnedFd& info)
{
    info.reset(openTrashFolder(Platform::trashInfoPath()));
    if (!info.valid())
        return errno == ENOENT || errno == ELOOP || errno == ENOTDIR;
    if (!canEnter(info.get())) {
        const int code = errno;
        info.reset();
        errno = code;
        return false;
    }
    return true;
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
    // The name as path text: the screens show it (Platform::shownPath).
    const QString shown = Platform::pathFromBytes(name);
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

// Every name the open folder holds, hidden ones and records included;
// nothing when it cannot be read to the end.
std::optional<qint64> namesIn(int folderFd)
{
    qint64 count = 0;
    if (!Platform::forEachEntryAt(folderFd, [&count](const char*, unsigned char) { ++count; }))
        return std::nullopt;
    return count;
}

// The Trash folder as emptying finds it, opened into `folder`; left
// closed when nothing in it goes, with the line that says why in outcome.
// Throws noAccess when it is there but cannot be read (every failure but
// "not there", also of a folder above it); a missing Trash is simply empty.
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
        if (errno != ENOENT)
            throw TrashServiceError::noAccess();
        return;
    }
    // The listing made just before read this folder: one it could not
    // read (nor its info folder) is not emptied.
    if (outcome.before.permissionDenied || !canEnter(folder.get()))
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
    OwnedFd info;
    // An info folder that became unreadable since the listing: no entry
    // goes without its .trashinfo.
    const int infoError = openInfoFolder(info) ? 0 : (errno != 0 ? errno : EACCES);
    QHash<QString, const TrashItem*> measured;
    for (const TrashItem& item : outcome.before.items)
        measured.insert(item.path, &item);
    for (const QByteArray& name : listedNames(listed, root)) {
        const QString path = pathIn(root, name);
        // Lines name the entry by its path text; what shows them writes it
        // as the user reads it (Platform::shownPath), once.
        const QString shown = path;
        const EntryIdentity expected = listed.entryFor(path).value_or(EntryIdentity());
        const QString failure = infoError != 0
            ? TrashRemoval::failureText(Platform::TreeRemoval{.firstError = infoError}, shown)
            : removeIfUnchanged(folderFd, info.get(), root, name, expected, shown);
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
                                        : TrashItem(Platform::pathFromBytes(name), QString(), 0,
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
        // A missing Trash is empty. Any other failure (no permission on it
        // or on a folder above it, owned by another user, no folder) is a
        // Trash that cannot be read, never an empty one.
        result.permissionDenied = !root.isEmpty() && errno != ENOENT;
        return result;
    }
    // A folder whose names can be listed but whose entries cannot be
    // looked at, or whose .trashinfo files cannot be read: nothing in it
    // can be identified, measured or removed whole. Nothing is touched.
    OwnedFd info;
    if (!canEnter(folder.get()) || !openInfoFolder(info)) {
        result.permissionDenied = true;
        return result;
    }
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
    // Why the Trash folder could not be resolved: only "not there" makes
    // its entries missing.
    const int rootError = realRoot.isEmpty() ? (errno != 0 ? errno : ENOENT) : 0;
    DeleteResult outcome;
    for (const QString& path : paths) {
        ReportItem item(path, 0, false, std::nullopt);
        // The lines name the entry by its path text; what shows them
        // writes it as the user reads it (Platform::shownPath), once.
        const QString shown = path;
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
            if (realRoot.isEmpty() && rootError != ENOENT) {
                item.error = TrashRemoval::failureText(Platform::TreeRemoval{.firstError = rootError}, shown);
                return;
            }
            if (realParent.isEmpty() || realRoot.isEmpty())
                return fail(TrashServiceError::notExists(shown));
            if (!isRealFolder(root)) {
                item.error = trashFolderReplacedText(shown);
                return;
            }
            if (realParent != realRoot)
                return fail(TrashServiceError::outsideTrash(shown));

            const OwnedFd folder(openTrashFolder(realRoot));
            if (!folder.valid() || !canEnter(folder.get())) {
                item.error = TrashRemoval::failureText(Platform::TreeRemoval{.firstError = errno}, shown);
                return;
            }
            // Acted on by its bytes, whatever text they make. Only "not
            // there" is missing: an entry that cannot be looked at is not.
            const QByteArray raw = Platform::pathBytes(name);
            if (const int lookup = TrashRemoval::lookupError(folder.get(), raw); TrashRemoval::meansGone(lookup))
                return fail(TrashServiceError::notExists(shown));
            else if (lookup != 0) {
                item.error = TrashRemoval::failureText(Platform::TreeRemoval{.firstError = lookup}, shown);
                return;
            }
            // Read while the entry's .trashinfo is still there; an entry
            // whose .trashinfo cannot be removed along with it stays.
            OwnedFd info;
            if (!openInfoFolder(info)) {
                item.error = TrashRemoval::failureText(Platform::TreeRemoval{.firstError = errno}, shown);
                return;
            }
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
    // What stays: every name in the Trash folder. A Trash that cannot be
    // read afterwards is not known to be empty.
    const std::optional<qint64> left = folder.valid() ? namesIn(folder.get()) : std::optional<qint64>();
    outcome.remaining = left ? *left : outcome.after.count + outcome.after.inRemoval;
    outcome.readAfter = !outcome.after.permissionDenied && (left.has_value() || !folder.valid());
    return outcome;
}

} // namespace TrashService
