#include "platform/TreeRemoval.h"

#include "platform/FileOps.h"
#include "platform/Mounts.h"

#include <QList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

// One folder on the way down: its name in its parent, what it is, the
// subfolders its one listing found and that are still to be entered, and
// whether anything in it stays.
struct Level {
    QByteArray name;
    dev_t device;
    ino_t inode;
    QList<QByteArray> folders;
    qsizetype next = 0;
    bool keptAny = false;
};

bool isDotName(const char* n)
{
    return n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'));
}

bool sameFolder(int fd, dev_t device, ino_t inode)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_dev == device && st.st_ino == inode;
}

int openFolderHere(int dirFd, const char* name)
{
    return ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// A failure to unlink that says the entry is a folder (Linux gives EISDIR,
// some systems EPERM): it is entered instead.
bool saysFolder(int code)
{
    return code == EISDIR || code == EPERM;
}

class Remover {
public:
    Remover(TreeRemoval& r, quint64 mount) : m_r(r), m_mount(mount) {}

    void note(int code)
    {
        if (m_r.firstError == 0)
            m_r.firstError = code;
    }

    void replaced() { m_r.replaced = true; }

    // A folder's rmdir failed: new content came, or the system said why.
    void folderStayed(int code)
    {
        if (saysRefilled(code))
            m_r.refilled = true;
        else
            note(code);
    }

    void keep(Level& here)
    {
        here.keptAny = true;
        ++m_r.kept;
    }

    // The one listing of the open folder `current`: what is not a folder
    // goes at once (unlinking never removes a folder, nor follows a link),
    // folders are noted to be entered one after the other.
    void list(int current, Level& here)
    {
        ++m_r.listings;
        const bool read = forEachEntryAt(current, [&](const char* n, unsigned char type) {
            ++m_r.entriesRead;
            if (type == DT_DIR) {
                here.folders.append(QByteArray(n));
                return;
            }
            if (::unlinkat(current, n, 0) == 0 || errno == ENOENT)
                return;
            if (saysFolder(errno)) {
                here.folders.append(QByteArray(n));
                return;
            }
            note(errno);
            keep(here);
        });
        if (!read) {
            note(errno);
            here.keptAny = true;
        }
    }

    // Opens the subfolder `name` of `current` to go down into it; -1 when
    // it is not to be entered (gone, removed here as a non-folder, on
    // another mount, or replaced between the look and the open).
    int enter(int current, Level& here, const QByteArray& name, struct stat& st)
    {
        if (::fstatat(current, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) {
                note(errno);
                keep(here);
            }
            return -1;
        }
        if (!S_ISDIR(st.st_mode)) {
            if (::unlinkat(current, name.constData(), 0) != 0 && errno != ENOENT) {
                note(errno);
                keep(here);
            }
            return -1;
        }
        const auto mount = mountIdAt(current, name);
        if (!mount || *mount != m_mount) {
            // Another file system (or one we cannot place): left alone.
            m_r.metMount = true;
            keep(here);
            return -1;
        }
        const int next = openFolderHere(current, name.constData());
        if (next >= 0 && sameFolder(next, st.st_dev, st.st_ino))
            return next;
        if (next >= 0) {
            ::close(next);
            replaced();
        } else if (errno == ENOENT) {
            return -1;
        } else if (errno == ENOTDIR || errno == ELOOP) {
            replaced(); // no longer a folder: something else took the name
        } else {
            note(errno);
        }
        keep(here);
        return -1;
    }

private:
    TreeRemoval& m_r;
    quint64 m_mount;
};

// Removes everything below the open folder `current` (which it takes over
// and closes), described by `top`, that lies on `mount`: one folder held at
// a time, the way back up checked against the way down. True when the walk
// came back to the top folder.
bool removeBelow(Remover& remover, int current, Level top)
{
    QList<Level> levels;
    levels.append(std::move(top));
    remover.list(current, levels.last());

    for (;;) {
        Level& here = levels.last();
        if (here.next < here.folders.size()) {
            const QByteArray child = here.folders.at(here.next++);
            struct stat childStat {};
            const int next = remover.enter(current, here, child, childStat);
            if (next < 0)
                continue;
            ::close(current);
            current = next;
            levels.append(Level{child, childStat.st_dev, childStat.st_ino, {}, 0, false});
            remover.list(current, levels.last());
            continue;
        }
        if (levels.size() == 1) {
            ::close(current);
            return true;
        }
        // Every entry of this folder was dealt with: remove it from its parent.
        const Level done = levels.takeLast();
        // Back up one level, only into the folder we came down from.
        const int up = openFolderHere(current, "..");
        ::close(current);
        if (up < 0 || !sameFolder(up, levels.last().device, levels.last().inode)) {
            if (up < 0) {
                remover.note(errno);
            } else {
                ::close(up);
                remover.replaced();
            }
            return false;
        }
        current = up;
        if (::unlinkat(current, done.name.constData(), AT_REMOVEDIR) != 0) {
            // A folder that held something kept is already counted.
            if (!done.keptAny) {
                remover.folderStayed(errno);
                remover.keep(levels.last());
            } else {
                levels.last().keptAny = true;
            }
        }
    }
}

} // namespace

TreeRemoval removeTreeAt(int parentFd, const QByteArray& name)
{
    TreeRemoval r;
    const auto note = [&r](int code) {
        if (r.firstError == 0)
            r.firstError = code;
    };
    struct stat st;
    if (name.isEmpty() || name.contains('/') || isDotName(name.constData())
        || ::fstatat(parentFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        note(name.isEmpty() ? EINVAL : errno);
        return r;
    }
    if (!S_ISDIR(st.st_mode)) {
        if (::unlinkat(parentFd, name.constData(), 0) != 0)
            note(errno);
        return r;
    }
    // The mount the deletion stays on: the folder the entry lies in.
    const auto base = mountIdAt(parentFd, QByteArray());
    const auto own = mountIdAt(parentFd, name);
    if (!base || !own || *base != *own) {
        r.metMount = true;
        return r;
    }

    const int current = openFolderHere(parentFd, name.constData());
    if (current < 0 || !sameFolder(current, st.st_dev, st.st_ino)) {
        if (current >= 0) {
            ::close(current);
            r.replaced = true;
        } else if (errno == ENOTDIR || errno == ELOOP) {
            r.replaced = true;
        } else {
            note(errno);
        }
        return r;
    }
    Remover remover(r, *base);
    if (removeBelow(remover, current, Level{name, st.st_dev, st.st_ino, {}, 0, false}) && r.removed()
        && ::unlinkat(parentFd, name.constData(), AT_REMOVEDIR) != 0)
        remover.folderStayed(errno);
    return r;
}

TreeRemoval removeContentsOf(int folderFd)
{
    TreeRemoval r;
    struct stat st;
    const auto mount = mountIdAt(folderFd, QByteArray());
    if (::fstat(folderFd, &st) != 0 || !S_ISDIR(st.st_mode) || !mount) {
        r.firstError = errno != 0 ? errno : ENOTDIR;
        return r;
    }
    const int current = ::dup(folderFd);
    if (current < 0) {
        r.firstError = errno;
        return r;
    }
    Remover remover(r, *mount);
    removeBelow(remover, current, Level{QByteArray(), st.st_dev, st.st_ino, {}, 0, false});
    return r;
}

} // namespace Platform
