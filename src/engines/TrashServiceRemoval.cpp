#include "engines/TrashServiceRemoval.h"

#include "platform/BoundedRead.h"
#include "platform/FileOps.h"
#include "platform/Mounts.h"
#include "platform/OwnedFd.h"
#include "platform/PathUtils.h"
#include "platform/SystemErrorText.h"
#include "platform/TrashMove.h"
#include "platform/TrashMoveIdentity.h"

#include <QFile>
#include <QRandomGenerator>
#include <QUrl>

#include <cerrno>
#include <optional>
#include <sys/file.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TrashRemoval {

namespace {

using Platform::OwnedFd;

const QByteArray kPrefix = QByteArrayLiteral(".sweepbarrow-removing-");
const QByteArray kInfoSuffix = QByteArrayLiteral(".trashinfo");
// The record beside a hidden entry: the entry's own name in the Trash, and
// the lock its removal holds for as long as it runs.
const QByteArray kRecordSuffix = QByteArrayLiteral(".name");
// The longest name a record holds.
constexpr qsizetype kMaxName = 4096;

std::function<void(const QString&)> g_beforeRemoving;
std::function<void(const QString&)> g_beforeRemovingName;

bool isRecordName(const QByteArray& name)
{
    return name.startsWith(kPrefix) && name.endsWith(kRecordSuffix);
}

// A removal's claim on its hidden name: the record, created new, locked,
// and holding the entry's name. The lock goes with the descriptor, also
// when the process ends, so a record whose lock can be taken has no
// removal behind it.
struct Claim {
    QByteArray hidden;
    OwnedFd record;
};

// Claims a fresh hidden name for the entry `name`; false with errno set
// when none could be made.
bool claimHiddenName(int folderFd, const QByteArray& name, Claim& claim)
{
    for (int n = 0; n < 100; ++n) {
        claim.record.reset();
        claim.hidden = kPrefix + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
        const QByteArray record = claim.hidden + kRecordSuffix;
        claim.record.reset(::openat(folderFd, record.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!claim.record.valid()) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        // A listing that opened the record first holds it and clears it
        // away: this name is given up.
        struct stat own;
        struct stat named;
        if (::flock(claim.record.get(), LOCK_EX | LOCK_NB) != 0 || ::fstat(claim.record.get(), &own) != 0
            || ::fstatat(folderFd, record.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0
            || own.st_dev != named.st_dev || own.st_ino != named.st_ino)
            continue;
        if (::write(claim.record.get(), name.constData(), size_t(name.size())) != ssize_t(name.size())) {
            const int code = errno != 0 ? errno : EIO;
            ::unlinkat(folderFd, record.constData(), 0);
            claim.record.reset();
            errno = code;
            return false;
        }
        struct stat st;
        if (::fstatat(folderFd, claim.hidden.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            // Something already lies under the hidden name: not ours.
            ::unlinkat(folderFd, record.constData(), 0);
            continue;
        }
        return true;
    }
    claim.record.reset();
    errno = EEXIST;
    return false;
}

// Ends a claim: its record goes while it is still locked.
void release(int folderFd, Claim& claim)
{
    ::unlinkat(folderFd, (claim.hidden + kRecordSuffix).constData(), 0);
    claim.record.reset();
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
// incarnation of the inode; its contents may have gone in part);
// otherwise says where it lies.
QString putBack(int folderFd, int infoFd, const QString& root, const QByteArray& hidden, const QByteArray& name,
                const EntryIdentity& moved, const QString& why)
{
    const EntryIdentity there = Platform::entryIdentityAt(folderFd, hidden);
    if (!there.known())
        return why;
    if (!Platform::sameIncarnation(moved, there)) // another program put something else under the hidden name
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
    const OwnedFd fd(::openat(folderFd, hidden.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid()) {
        if (errno == ENOTDIR || errno == ELOOP) // no longer a folder under that name
            r.replaced = true;
        else
            r.firstError = errno;
        return r;
    }
    const auto base = Platform::mountIdAt(folderFd, QByteArray());
    const auto own = Platform::mountIdAt(fd.get(), QByteArray());
    const auto stillJudged = [&] {
        const EntryIdentity atName = Platform::entryIdentityAt(folderFd, hidden);
        return atName.device == judged.device && atName.inode == judged.inode;
    };
    if (!Platform::matchesListed(judged, Platform::entryIdentityAt(fd.get(), QByteArray()))) {
        r.replaced = true;
    } else if (!base || !own || *base != *own) {
        r.metMount = true;
    } else {
        if (g_beforeRemoving)
            g_beforeRemoving(hiddenPath);
        r = Platform::removeContentsOf(fd.get());
        if (!r.removed()) {
            // What is left stays.
        } else if (!stillJudged()) {
            r.replaced = true;
        } else if ((g_beforeRemovingName ? g_beforeRemovingName(hiddenPath) : void()),
                   ::unlinkat(folderFd, hidden.constData(), AT_REMOVEDIR) != 0) {
            // The name may have been exchanged in the instant before: the
            // folder there is not the one emptied.
            const int code = errno;
            if (!stillJudged())
                r.replaced = true;
            else if (Platform::saysRefilled(code))
                r.refilled = true;
            else
                r.firstError = code;
        }
    }
    return r;
}

// A file cannot be removed through a descriptor: it goes by its hidden
// name, right after it was judged under it.
Platform::TreeRemoval removeHeldFile(int folderFd, const QByteArray& hidden, const QString& hiddenPath)
{
    Platform::TreeRemoval r;
    if (g_beforeRemoving)
        g_beforeRemoving(hiddenPath);
    if (::unlinkat(folderFd, hidden.constData(), 0) != 0) {
        if (errno == EISDIR || errno == EPERM) {
            struct stat st;
            // Judged a file, a folder lies there now.
            if (::fstatat(folderFd, hidden.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
                r.replaced = true;
                return r;
            }
        }
        r.firstError = errno;
    }
    return r;
}

// Puts a leftover back under `name` (raw, as the Trash named it), or the
// first free form of it, with its .trashinfo (when it has one).
void putBackUnderFreeName(int folderFd, int infoFd, const QByteArray& hidden, const QByteArray& name)
{
    const QString text = QFile::decodeName(name);
    for (int n = 0; n < 1000; ++n) {
        const QByteArray candidate = n == 0 ? name : QFile::encodeName(Platform::trashEntryName(text, n));
        if (candidate.isEmpty() || candidate.contains('/') || candidate == "." || candidate == ".."
            || isRemovalName(candidate))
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

// The entry name a record holds; empty when it holds none.
QByteArray nameInRecord(int recordFd)
{
    struct stat st;
    if (::fstat(recordFd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 || st.st_size > kMaxName)
        return QByteArray();
    QByteArray name(qsizetype(st.st_size), '\0');
    if (::pread(recordFd, name.data(), size_t(name.size()), 0) != ssize_t(name.size()))
        return QByteArray();
    if (name.contains('/') || name.contains('\0') || name == "." || name == ".." || isRemovalName(name))
        return QByteArray();
    return name;
}

// A removal that ended without finishing left `record` (its lock now
// free): its entry goes back under the name the record holds, with its
// .trashinfo; a .trashinfo whose entry was removed goes too, one whose
// entry was never renamed goes back to it. The record goes last.
void restoreFromRecord(int folderFd, int infoFd, const QByteArray& record)
{
    // Only a plain file is a record: nothing else is opened (a device or
    // a pipe under that name is left alone).
    struct stat seen;
    if (::fstatat(folderFd, record.constData(), &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(seen.st_mode))
        return;
    const OwnedFd fd(::openat(folderFd, record.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid())
        return;
    // Still held: a removal runs now, here or in another process.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return;
    struct stat own;
    struct stat named;
    if (::fstat(fd.get(), &own) != 0 || !S_ISREG(own.st_mode)
        || ::fstatat(folderFd, record.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 || own.st_dev != named.st_dev
        || own.st_ino != named.st_ino)
        return; // put back and cleared by another listing meanwhile
    const QByteArray hidden = record.chopped(kRecordSuffix.size());
    const QByteArray name = nameInRecord(fd.get());
    struct stat st;
    if (::fstatat(folderFd, hidden.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!name.isEmpty())
            putBackUnderFreeName(folderFd, infoFd, hidden, name);
        else
            putBackUnderFreeName(folderFd, infoFd, hidden,
                                 QFile::encodeName(QStringLiteral("未删除完的条目-") + QString::fromLatin1(hidden.mid(kPrefix.size()))));
    } else if (infoFd >= 0) {
        const QByteArray hiddenInfo = hidden + kInfoSuffix;
        const bool entryStayed = !name.isEmpty()
            && ::fstatat(folderFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (!entryStayed || !Platform::renameAtNoReplace(infoFd, hiddenInfo, infoFd, name + kInfoSuffix))
            ::unlinkat(infoFd, hiddenInfo.constData(), 0);
    }
    ::unlinkat(folderFd, record.constData(), 0);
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

QString failureText(const Platform::TreeRemoval& removal, const QString& path)
{
    if (removal.metMount)
        return QStringLiteral("删除未完成：其中挂载的其他磁盘或分区未被删除：") + path;
    if (removal.replaced)
        return QStringLiteral("删除失败（条目在删除过程中被其他程序替换）：") + path;
    if (removal.firstError != 0)
        return QStringLiteral("删除失败（") + Platform::systemErrorText(removal.firstError) + QStringLiteral("）：") + path;
    if (removal.refilled)
        return QStringLiteral("删除失败（删除过程中文件夹里又出现了新内容）：") + path;
    return QStringLiteral("删除失败：删除后文件仍存在：") + path;
}

bool isRemovalName(const QByteArray& name)
{
    return name.startsWith(kPrefix);
}

QString removeAsJudged(int folderFd, int infoFd, const QString& root, const QByteArray& name,
                       const EntryIdentity& held, const QString& path)
{
    Claim claim;
    for (int n = 0;; ++n) {
        if (n == 100)
            return failureText(Platform::TreeRemoval{.firstError = EEXIST}, path);
        if (!claimHiddenName(folderFd, name, claim))
            return failureText(Platform::TreeRemoval{.firstError = errno}, path);
        const QByteArray& hidden = claim.hidden;
        // The .trashinfo goes first: a removal cut short leaves the entry
        // under its own name, or under the hidden one with its .trashinfo;
        // the record says which name is its own.
        if (!moveInfo(infoFd, name, hidden)) {
            const int code = errno;
            release(folderFd, claim);
            if (code == EEXIST)
                continue;
            return failureText(Platform::TreeRemoval{.firstError = code}, path);
        }
        if (Platform::renameAtNoReplace(folderFd, name, folderFd, hidden))
            break;
        const int code = errno;
        moveInfo(infoFd, hidden, name);
        release(folderFd, claim);
        if (code == EEXIST)
            continue;
        if (code == ENOENT)
            return QStringLiteral("文件不存在：") + path;
        if (code == EBUSY) // the entry itself is where a file system is mounted
            return failureText(Platform::TreeRemoval{.metMount = true}, path);
        return failureText(Platform::TreeRemoval{.firstError = code}, path);
    }

    const QByteArray hidden = claim.hidden;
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
            release(folderFd, claim);
            return QString();
        }
        failure = failureText(removal, path);
    }
    const QString text = putBack(folderFd, infoFd, root, hidden, name, hiddenNow, failure);
    // An entry that could not be put back keeps its record: the next
    // listing puts it back under its name.
    struct stat left;
    if (::fstatat(folderFd, hidden.constData(), &left, AT_SYMLINK_NOFOLLOW) != 0)
        release(folderFd, claim);
    return text;
}

void restoreLeftovers(int folderFd, int infoFd)
{
    QList<QByteArray> records;
    QList<QByteArray> entries;
    Platform::forEachEntryAt(folderFd, [&](const char* n, unsigned char) {
        const QByteArray name(n);
        if (isRecordName(name))
            records.append(name);
        else if (isRemovalName(name))
            entries.append(name);
    });
    for (const QByteArray& record : records)
        restoreFromRecord(folderFd, infoFd, record);
    // A hidden entry without a record (an earlier version's removal, which
    // kept none) has no owner: it goes back under the name its own
    // .trashinfo gives, else a visible name of its own.
    for (const QByteArray& hidden : entries) {
        // A removal makes its record before the hidden name and clears it
        // only once that name is gone: a record there now (also one the
        // listing above came too early to see) means the entry is owned.
        struct stat st;
        if (records.contains(hidden + kRecordSuffix)
            || ::fstatat(folderFd, (hidden + kRecordSuffix).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            continue;
        QString name = nameFromInfo(infoFd, hidden);
        if (isRemovalName(QFile::encodeName(name)))
            name.clear();
        if (name.isEmpty())
            name = QStringLiteral("未删除完的条目-") + QString::fromLatin1(hidden.mid(hidden.lastIndexOf('-') + 1));
        putBackUnderFreeName(folderFd, infoFd, hidden, QFile::encodeName(name));
    }
}

void setBeforeRemovingForTesting(std::function<void(const QString& hiddenPath)> hook)
{
    g_beforeRemoving = std::move(hook);
}

void setBeforeRemovingNameForTesting(std::function<void(const QString& hiddenPath)> hook)
{
    g_beforeRemovingName = std::move(hook);
}

} // namespace TrashRemoval
