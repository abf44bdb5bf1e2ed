#include "engines/TrashServiceRemoval.h"

#include "engines/TrashServiceNames.h"
#include "platform/PathBytes.h"
#include "platform/BoundedRead.h"
#include "platform/FileOps.h"
#include "platform/Mounts.h"
#include "platform/OwnedFd.h"
#include "platform/PathUtils.h"
#include "platform/SystemErrorText.h"
#include "platform/TrashMove.h"
#include "platform/TrashMoveIdentity.h"

#include <QFile>
#include <QSet>

#include <cerrno>
#include <optional>
#include <sys/file.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TrashRemoval {

namespace {

using Platform::OwnedFd;

// The longest name a record holds.
constexpr qsizetype kMaxName = 4096;

std::function<void(const QString&)> g_beforeRemoving;
std::function<void(const QString&)> g_beforeRemovingName;
std::function<void(const QString&)> g_beforePuttingBack;

// The open item fd is still what `name` of the folder leads to.
bool stillNamed(int folderFd, const QByteArray& name, int fd)
{
    return Platform::sameIncarnation(Platform::entryIdentityOfOpen(fd), Platform::entryIdentityAt(folderFd, name));
}

// What a record says of its removal.
enum class RecordState {
    missing, // no record under the name
    held,    // a removal of this program holds it: it runs now
    free,    // the program's, and no removal holds it: the caller holds it now
    foreign, // not one the program made or can read (another user's, a pipe, a link, a folder)
};

// Looks at the record `name`: a plain file of this user, opened without
// following a link and without waiting, whose lock is then tried. While
// free, `fd` holds it open and locked.
RecordState lookAtRecord(int folderFd, const QByteArray& name, OwnedFd& fd)
{
    fd.reset();
    struct stat seen;
    if (name.isEmpty())
        return RecordState::missing;
    if (::fstatat(folderFd, name.constData(), &seen, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? RecordState::missing : RecordState::foreign;
    // The program's records hold one name: nothing larger is one.
    if (!S_ISREG(seen.st_mode) || seen.st_uid != ::geteuid() || seen.st_size > kMaxName)
        return RecordState::foreign;
    fd.reset(Platform::openRegularAt(folderFd, name.constData(), false));
    struct stat own;
    if (!fd.valid() || ::fstat(fd.get(), &own) != 0 || !S_ISREG(own.st_mode) || own.st_uid != ::geteuid()
        || own.st_size > kMaxName) {
        fd.reset();
        return RecordState::foreign;
    }
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        const int code = errno;
        fd.reset();
        return code == EWOULDBLOCK ? RecordState::held : RecordState::foreign;
    }
    // Put back and cleared by another listing meanwhile: that one did the work.
    if (!stillNamed(folderFd, name, fd.get())) {
        fd.reset();
        return RecordState::held;
    }
    return RecordState::free;
}

// A claim on a hidden name: its record, locked, holding the entry's name
// (a removal makes it new; a listing takes over one no removal holds).
// The lock goes with the descriptor, also when the process ends, so a
// record whose lock can be taken has no removal behind it.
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
        const TrashName hidden = TrashName::freshHidden();
        claim.hidden = hidden.raw();
        const QByteArray record = hidden.record();
        claim.record.reset(::openat(folderFd, record.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!claim.record.valid()) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        // A listing that opened the record first holds it (and may clear
        // it away): this name is given up, and its record goes unless
        // that listing cleared it already.
        if (::flock(claim.record.get(), LOCK_EX | LOCK_NB) != 0 || !stillNamed(folderFd, record, claim.record.get())) {
            if (stillNamed(folderFd, record, claim.record.get()))
                ::unlinkat(folderFd, record.constData(), 0);
            continue;
        }
        if (::write(claim.record.get(), name.constData(), size_t(name.size())) != ssize_t(name.size())) {
            const int code = errno != 0 ? errno : EIO;
            ::unlinkat(folderFd, record.constData(), 0);
            claim.record.reset();
            errno = code;
            return false;
        }
        if (exists(folderFd, claim.hidden)) {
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
    ::unlinkat(folderFd, TrashName::of(claim.hidden).record().constData(), 0);
    claim.record.reset();
}

// Renames a .trashinfo along with its entry (nothing when there is none).
// True when it moved or there was none to move.
bool moveInfo(int infoFd, const QByteArray& from, const QByteArray& to)
{
    if (infoFd < 0)
        return true;
    return Platform::renameAtNoReplace(infoFd, TrashName::of(from).info(), infoFd, TrashName::of(to).info())
        || errno == ENOENT;
}

// The name the entry had where it was trashed from, from its .trashinfo.
QByteArray nameFromInfo(int infoFd, const QByteArray& entry)
{
    if (infoFd < 0)
        return QByteArray();
    const Platform::FileRead read = Platform::readBoundedFileAt(infoFd, TrashName::of(entry).info(), infoReadOptions);
    return read.ok() ? originalNameBytesOf(read.data) : QByteArray();
}

// A name a hidden entry may go back under: one component, and none of the
// program's own forms.
bool isFitName(const QByteArray& name)
{
    return !name.isEmpty() && !name.contains('/') && !name.contains('\0') && name != "." && name != ".."
        && TrashName::of(name).isEntry();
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
    return isFitName(name) ? name : QByteArray();
}

// Puts the hidden entry back under the first of `names` that can be had
// (each as it is, then its free forms: "a.bin" "a.bin-0001" ...), with
// its .trashinfo when it has one. The name it went back under; empty when
// it stayed hidden.
QByteArray putBack(int folderFd, int infoFd, const QByteArray& hidden, const QList<QByteArray>& names)
{
    for (const QByteArray& name : names) {
        if (!isFitName(name))
            continue;
        const QString text = Platform::pathFromBytes(name);
        for (int n = 0; n < 1000; ++n) {
            const QByteArray candidate = n == 0 ? name : Platform::pathBytes(Platform::trashEntryName(text, n));
            if (!isFitName(candidate) || exists(folderFd, candidate))
                continue;
            if (!moveInfo(infoFd, hidden, candidate)) {
                if (errno == EEXIST)
                    continue;
                break; // too long a name for its .trashinfo, say: the next one
            }
            if (Platform::renameAtNoReplace(folderFd, hidden, folderFd, candidate))
                return candidate;
            const int code = errno;
            moveInfo(infoFd, candidate, hidden);
            if (code == ENOENT)
                return QByteArray(); // gone meanwhile
            if (code != EEXIST)
                break;
        }
    }
    return QByteArray();
}

// A removal cut short left its .trashinfo under the hidden name but its
// entry is gone (removed) or never left its name: the .trashinfo goes back
// to an entry still under the recorded name, else goes.
void settleInfo(int folderFd, int infoFd, const QByteArray& hidden, const QByteArray& name)
{
    if (infoFd < 0)
        return;
    const QByteArray hiddenInfo = TrashName::of(hidden).info();
    const bool entryStayed = !name.isEmpty() && exists(folderFd, name);
    if (!entryStayed || !Platform::renameAtNoReplace(infoFd, hiddenInfo, infoFd, TrashName::of(name).info()))
        ::unlinkat(infoFd, hiddenInfo.constData(), 0);
}

// A hidden entry (or the record of one) that no removal of this program
// holds goes back under the name its record holds, else the name its
// .trashinfo gives, else a visible name of its own; a record of this
// program then goes. An entry whose record a removal holds is left alone.
void restoreHidden(int folderFd, int infoFd, const TrashName& hidden)
{
    // A free record, once locked here, is this listing's claim.
    Claim claim{hidden.raw(), OwnedFd()};
    const RecordState state = lookAtRecord(folderFd, hidden.record(), claim.record);
    if (state == RecordState::held)
        return;
    const QByteArray recorded = state == RecordState::free ? nameInRecord(claim.record.get()) : QByteArray();
    if (exists(folderFd, hidden.raw())) {
        putBack(folderFd, infoFd, hidden.raw(), {recorded, nameFromInfo(infoFd, hidden.raw()), hidden.leftoverName()});
    } else if (state == RecordState::free) {
        settleInfo(folderFd, infoFd, hidden.raw(), recorded);
    }
    // An entry that could not be put back keeps its record: it is listed
    // under its hidden name, and the next listing tries again.
    if (state == RecordState::free && !exists(folderFd, hidden.raw()))
        release(folderFd, claim);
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
    const auto stillJudged = [&] { return Platform::sameIncarnation(judged, Platform::entryIdentityAt(folderFd, hidden)); };
    if (!Platform::sameIncarnation(judged, Platform::entryIdentityOfOpen(fd.get()))) {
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

} // namespace

QString pathIn(const QString& root, const QByteArray& name)
{
    return root + QLatin1Char('/') + Platform::pathFromBytes(name);
}

int lookupError(int folderFd, const QByteArray& name)
{
    struct stat st;
    if (::fstatat(folderFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return 0;
    return errno != 0 ? errno : EIO;
}

bool meansGone(int lookupError)
{
    return lookupError == ENOENT || lookupError == ENAMETOOLONG;
}

bool exists(int folderFd, const QByteArray& name)
{
    const int code = lookupError(folderFd, name);
    errno = code;
    return !meansGone(code);
}

QByteArray originalNameBytesOf(const QByteArray& trashInfo)
{
    for (const QByteArray& line : trashInfo.split('\n')) {
        if (line.startsWith("Path=")) {
            QByteArray path = QByteArray::fromPercentEncoding(line.mid(5).trimmed());
            while (path.endsWith('/'))
                path.chop(1);
            return path.mid(path.lastIndexOf('/') + 1);
        }
    }
    return QByteArray();
}

QString originalNameOf(const QByteArray& trashInfo)
{
    return Platform::pathFromBytes(originalNameBytesOf(trashInfo));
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

bool isHeld(int folderFd, const QByteArray& name)
{
    const TrashName n = TrashName::of(name);
    const TrashName::Kind kind = n.kind();
    if (kind == TrashName::Kind::entry)
        return false;
    OwnedFd record;
    return lookAtRecord(folderFd, kind == TrashName::Kind::record ? name : n.record(), record) == RecordState::held;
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
            return goneText(path);
        if (code == EBUSY) // the entry itself is where a file system is mounted
            return failureText(Platform::TreeRemoval{.metMount = true}, path);
        return failureText(Platform::TreeRemoval{.firstError = code}, path);
    }

    const QByteArray hidden = claim.hidden;
    const QString hiddenPath = pathIn(root, hidden);
    QString failure;
    // The rename changed the entry's change time, nothing else.
    const EntryIdentity hiddenNow = Platform::entryIdentityAt(folderFd, hidden);
    if (!Platform::sameAfterOwnRename(held, hiddenNow)) {
        failure = changedText(path);
    } else {
        Platform::TreeRemoval removal;
        if (hiddenNow.folder)
            removal = removeHeldFolder(folderFd, hidden, hiddenNow, hiddenPath);
        else
            removal = removeHeldFile(folderFd, hidden, hiddenPath);
        if (removal.removed() && !exists(folderFd, hidden)) {
            if (infoFd >= 0)
                ::unlinkat(infoFd, TrashName::of(hidden).info().constData(), 0);
            release(folderFd, claim);
            return QString();
        }
        failure = failureText(removal, path);
    }
    if (g_beforePuttingBack)
        g_beforePuttingBack(hiddenPath);
    // Only the item the removal renamed goes back: another program may have
    // put something else under the hidden name.
    const bool ours = Platform::sameIncarnation(hiddenNow, Platform::entryIdentityAt(folderFd, hidden));
    const QByteArray back = ours ? putBack(folderFd, infoFd, hidden, {name}) : QByteArray();
    // An entry that could not be put back keeps its record: the next
    // listing puts it back under its name.
    if (!exists(folderFd, hidden))
        release(folderFd, claim);
    if (!ours || back == name || (back.isEmpty() && !exists(folderFd, hidden)))
        return failure;
    return failure + QStringLiteral("（条目现位于：") + pathIn(root, back.isEmpty() ? hidden : back) + QStringLiteral("）");
}

QString changedText(const QString& path)
{
    return QStringLiteral("条目在扫描后已变化，未删除：") + path;
}

QString goneText(const QString& path)
{
    return QStringLiteral("条目已不在回收站中：") + path;
}

bool restoreLeftovers(int folderFd, int infoFd, const QList<QByteArray>& names)
{
    // Every hidden name met, also one known only by its record.
    QList<QByteArray> hiddens;
    QSet<QByteArray> seen;
    for (const QByteArray& raw : names) {
        const TrashName name = TrashName::of(raw);
        const TrashName::Kind kind = name.kind();
        const QByteArray hidden = kind == TrashName::Kind::record ? name.hidden() : raw;
        if (kind != TrashName::Kind::entry && !seen.contains(hidden)) {
            seen.insert(hidden);
            hiddens.append(hidden);
        }
    }
    for (const QByteArray& hidden : std::as_const(hiddens))
        restoreHidden(folderFd, infoFd, TrashName::of(hidden));
    return !hiddens.isEmpty();
}

void setBeforeRemovingForTesting(std::function<void(const QString& hiddenPath)> hook)
{
    g_beforeRemoving = std::move(hook);
}

void setBeforeRemovingNameForTesting(std::function<void(const QString& hiddenPath)> hook)
{
    g_beforeRemovingName = std::move(hook);
}

void setBeforePuttingBackForTesting(std::function<void(const QString& hiddenPath)> hook)
{
    g_beforePuttingBack = std::move(hook);
}

} // namespace TrashRemoval
