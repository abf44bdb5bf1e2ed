#include "engines/TrashServiceRemoval.h"

#include "platform/BoundedRead.h"
#include "platform/FileOps.h"
#include "platform/Mounts.h"
#include "platform/PathUtils.h"
#include "platform/SystemErrorText.h"
#include "platform/TrashMove.h"
#include "platform/TrashMoveIdentity.h"

#include <QFile>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TrashRemoval {

namespace {

const QByteArray kPrefix = QByteArrayLiteral(".sweepbarrow-removing-");
const QByteArray kInfoSuffix = QByteArrayLiteral(".trashinfo");

std::function<void(const QString&)> g_beforeRemoving;

// The hidden names removals of this process hold now.
QMutex g_mutex;
QSet<QByteArray> g_held;

void hold(const QByteArray& hidden, bool on)
{
    QMutexLocker lock(&g_mutex);
    if (on)
        g_held.insert(hidden);
    else
        g_held.remove(hidden);
}

bool heldHere(const QByteArray& hidden)
{
    QMutexLocker lock(&g_mutex);
    return g_held.contains(hidden);
}

// The process a hidden name belongs to ("-<pid>-<random>").
qint64 ownerOf(const QByteArray& hidden)
{
    const QByteArray rest = hidden.mid(kPrefix.size());
    bool ok = false;
    const qint64 pid = rest.left(rest.indexOf('-')).toLongLong(&ok);
    return ok ? pid : -1;
}

bool processAlive(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// Renames a .trashinfo along with its entry (nothing when there is none).
// True when it moved or there was none to move.
bool moveInfo(int infoFd, const QByteArray& from, const QByteArray& to)
{
    if (infoFd < 0)
        return true;
    return Platform::renameAtNoReplace(infoFd, from + kInfoSuffix, infoFd, to + kInfoSuffix) || errno == ENOENT;
}

// The name the entry had where it was trashed from, from its .trashinfo.
QString nameFromInfo(int infoFd, const QByteArray& entry)
{
    if (infoFd < 0)
        return QString();
    const Platform::FileRead read = Platform::readBoundedFileAt(infoFd, entry + kInfoSuffix, infoReadOptions);
    return read.ok() ? originalNameOf(read.data) : QString();
}

// Puts a hidden entry back under `name` when what lies there is still the
// item the removal renamed (`moved`, read right after its rename: the same
// inode, born at the same time; its contents may have gone in part);
// otherwise says where it lies.
QString putBack(int folderFd, int infoFd, const QString& root, const QByteArray& hidden, const QByteArray& name,
                const EntryIdentity& moved, const QString& why)
{
    const EntryIdentity there = Platform::entryIdentityAt(folderFd, hidden);
    if (!there.known())
        return why;
    const bool same = there.device == moved.device && there.inode == moved.inode
        && (!there.birthNs || !moved.birthNs || *there.birthNs == *moved.birthNs);
    if (!same) // another program put something else under the hidden name
        return why;
    if (Platform::renameAtNoReplace(folderFd, hidden, folderFd, name)) {
        moveInfo(infoFd, hidden, name);
        return why;
    }
    return why + QStringLiteral("（条目现位于：") + root + QLatin1Char('/') + QFile::decodeName(hidden)
        + QStringLiteral("）");
}

// Empties and removes the hidden folder through one descriptor: what is
// emptied is the folder judged, and the last step removes the name only
// while it still leads to that folder.
Platform::TreeRemoval removeHeldFolder(int folderFd, const QByteArray& hidden, const EntryIdentity& judged,
                                       const QString& hiddenPath)
{
    Platform::TreeRemoval r;
    const int fd = ::openat(folderFd, hidden.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        r.firstError = errno;
        return r;
    }
    const auto base = Platform::mountIdAt(folderFd, QByteArray());
    const auto own = Platform::mountIdAt(fd, QByteArray());
    if (!Platform::matchesListed(judged, Platform::entryIdentityAt(fd, QByteArray()))) {
        r.firstError = ESTALE;
    } else if (!base || !own || *base != *own) {
        r.metMount = true;
    } else {
        if (g_beforeRemoving)
            g_beforeRemoving(hiddenPath);
        r = Platform::removeContentsOf(fd);
        const EntryIdentity atName = Platform::entryIdentityAt(folderFd, hidden);
        if (!r.removed()) {
            // What is left stays.
        } else if (atName.device != judged.device || atName.inode != judged.inode) {
            r.firstError = ESTALE;
        } else if (::unlinkat(folderFd, hidden.constData(), AT_REMOVEDIR) != 0) {
            r.firstError = errno;
        }
    }
    ::close(fd);
    return r;
}

// A file cannot be removed through a descriptor: it goes by its hidden
// name, right after it was judged under it.
Platform::TreeRemoval removeHeldFile(int folderFd, const QByteArray& hidden, const QString& hiddenPath)
{
    Platform::TreeRemoval r;
    if (g_beforeRemoving)
        g_beforeRemoving(hiddenPath);
    if (::unlinkat(folderFd, hidden.constData(), 0) != 0)
        r.firstError = errno;
    return r;
}

// Puts a leftover back under `name`, or the first free form of it, with
// its .trashinfo (when it has one).
void putBackUnderFreeName(int folderFd, int infoFd, const QByteArray& hidden, const QString& name)
{
    for (int n = 0; n < 1000; ++n) {
        const QByteArray candidate = QFile::encodeName(Platform::trashEntryName(name, n));
        if (candidate.isEmpty() || candidate.contains('/') || candidate == "." || candidate == "..")
            continue;
        struct stat st;
        if (::fstatat(folderFd, candidate.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            continue;
        if (!moveInfo(infoFd, hidden, candidate)) {
            if (errno == EEXIST)
                continue;
            return;
        }
        if (Platform::renameAtNoReplace(folderFd, hidden, folderFd, candidate))
            return;
        const int code = errno;
        moveInfo(infoFd, candidate, hidden);
        if (code != EEXIST)
            return;
    }
}

// The entry names of the .trashinfo files whose entry is missing.
QList<QByteArray> orphanedInfoNames(int folderFd, int infoFd)
{
    QList<QByteArray> orphans;
    if (infoFd < 0)
        return orphans;
    Platform::forEachEntryAt(infoFd, [&](const char* n, unsigned char) {
        const QByteArray info(n);
        if (!info.endsWith(kInfoSuffix))
            return;
        const QByteArray entry = info.chopped(kInfoSuffix.size());
        struct stat st;
        if (!entry.isEmpty() && !isRemovalName(entry)
            && ::fstatat(folderFd, entry.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
            orphans.append(entry);
    });
    return orphans;
}

} // namespace

QString originalNameOf(const QByteArray& trashInfo)
{
    for (const QByteArray& line : trashInfo.split('\n')) {
        if (line.startsWith("Path="))
            return Platform::lastPathComponent(QUrl::fromPercentEncoding(line.mid(5).trimmed()));
    }
    return QString();
}

QString reasonText(int code)
{
    switch (code) {
    case ENOTEMPTY:
    case EEXIST:
        return QStringLiteral("删除过程中文件夹里又出现了新内容");
    case ENOENT:
        return QStringLiteral("条目已不存在");
    case ENOTDIR:
    case ELOOP:
    case ESTALE:
    case EXDEV:
        return QStringLiteral("条目在删除过程中被其他程序替换");
    default:
        return Platform::systemErrorText(code);
    }
}

QString failureText(const Platform::TreeRemoval& removal, const QString& path)
{
    if (removal.metMount)
        return QStringLiteral("删除未完成：其中挂载的其他磁盘或分区未被删除：") + path;
    if (removal.firstError != 0)
        return QStringLiteral("删除失败（") + reasonText(removal.firstError) + QStringLiteral("）：") + path;
    return QStringLiteral("删除失败：删除后文件仍存在：") + path;
}

bool isRemovalName(const QByteArray& name)
{
    return name.startsWith(kPrefix);
}

QString removeAsJudged(int folderFd, int infoFd, const QString& root, const QByteArray& name,
                       const EntryIdentity& held, const QString& path)
{
    QByteArray hidden;
    for (int n = 0;; ++n) {
        if (n == 100)
            return failureText(Platform::TreeRemoval{.firstError = EEXIST}, path);
        hidden = kPrefix + QByteArray::number(qint64(::getpid())) + '-'
            + QByteArray::number(QRandomGenerator::global()->generate(), 16);
        // The .trashinfo goes first: a removal cut short leaves the entry
        // under its own name, or under the hidden one with its .trashinfo.
        if (!moveInfo(infoFd, name, hidden)) {
            if (errno == EEXIST)
                continue;
            return failureText(Platform::TreeRemoval{.firstError = errno}, path);
        }
        hold(hidden, true);
        if (Platform::renameAtNoReplace(folderFd, name, folderFd, hidden))
            break;
        const int code = errno;
        hold(hidden, false);
        moveInfo(infoFd, hidden, name);
        if (code == EEXIST)
            continue;
        if (code == ENOENT)
            return QStringLiteral("文件不存在：") + path;
        if (code == EBUSY) // the entry itself is where a file system is mounted
            return failureText(Platform::TreeRemoval{.metMount = true}, path);
        return failureText(Platform::TreeRemoval{.firstError = code}, path);
    }

    const QString hiddenPath = root + QLatin1Char('/') + QFile::decodeName(hidden);
    QString failure;
    // The rename changed the entry's change time, nothing else.
    const EntryIdentity hiddenNow = Platform::entryIdentityAt(folderFd, hidden);
    if (!Platform::sameAfterOwnRename(held, hiddenNow)) {
        failure = QStringLiteral("条目在扫描后已变化，未删除：") + path;
    } else {
        Platform::TreeRemoval removal;
        if (hiddenNow.folder)
            removal = removeHeldFolder(folderFd, hidden, hiddenNow, hiddenPath);
        else
            removal = removeHeldFile(folderFd, hidden, hiddenPath);
        struct stat left;
        if (removal.removed() && ::fstatat(folderFd, hidden.constData(), &left, AT_SYMLINK_NOFOLLOW) != 0
            && errno == ENOENT) {
            if (infoFd >= 0)
                ::unlinkat(infoFd, (hidden + kInfoSuffix).constData(), 0);
            hold(hidden, false);
            return QString();
        }
        failure = failureText(removal, path);
    }
    const QString text = putBack(folderFd, infoFd, root, hidden, name, hiddenNow, failure);
    hold(hidden, false);
    return text;
}

void restoreLeftovers(int folderFd, int infoFd)
{
    QList<QByteArray> leftovers;
    Platform::forEachEntryAt(folderFd, [&leftovers](const char* n, unsigned char) {
        if (isRemovalName(QByteArray(n)))
            leftovers.append(QByteArray(n));
    });
    QList<QByteArray> withoutInfo;
    for (const QByteArray& hidden : leftovers) {
        const qint64 owner = ownerOf(hidden);
        if (owner == qint64(::getpid()) ? heldHere(hidden) : processAlive(owner))
            continue;
        QString name = nameFromInfo(infoFd, hidden);
        if (isRemovalName(QFile::encodeName(name)))
            name.clear();
        if (name.isEmpty()) {
            withoutInfo.append(hidden);
            continue;
        }
        putBackUnderFreeName(folderFd, infoFd, hidden, name);
    }
    if (withoutInfo.isEmpty())
        return;
    // A removal that kept the .trashinfo under the entry's name: when one
    // entry lacks its .trashinfo and one .trashinfo lacks its entry, they
    // belong together.
    const QList<QByteArray> orphans = orphanedInfoNames(folderFd, infoFd);
    if (withoutInfo.size() == 1 && orphans.size() == 1
        && Platform::renameAtNoReplace(folderFd, withoutInfo.first(), folderFd, orphans.first()))
        return;
    for (const QByteArray& hidden : withoutInfo)
        putBackUnderFreeName(folderFd, infoFd, hidden,
                             QStringLiteral("未删除完的条目-") + QString::fromLatin1(hidden.mid(hidden.lastIndexOf('-') + 1)));
}

void setBeforeRemovingForTesting(std::function<void(const QString& hiddenPath)> hook)
{
    g_beforeRemoving = std::move(hook);
}

} // namespace TrashRemoval
