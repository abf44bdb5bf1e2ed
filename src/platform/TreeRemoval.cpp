#include "platform/TreeRemoval.h"

#include "platform/Mounts.h"

#include <QList>
#include <QSet>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

// One folder on the way down: its name in its parent, what it is, and the
// entries of it that stay.
struct Level {
    QByteArray name;
    dev_t device;
    ino_t inode;
    QSet<QByteArray> kept;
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

    int current = openFolderHere(parentFd, name.constData());
    if (current < 0 || !sameFolder(current, st.st_dev, st.st_ino)) {
        note(current < 0 ? errno : ENOENT);
        if (current >= 0)
            ::close(current);
        return r;
    }
    QList<Level> levels;
    levels.append(Level{name, st.st_dev, st.st_ino, {}});

    for (;;) {
        Level& here = levels.last();
        // Remove what is not a folder; stop at the first folder to enter.
        QByteArray child;
        struct stat childStat {};
        const int listFd = ::dup(current);
        DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
        if (!dir) {
            note(errno);
            if (listFd >= 0)
                ::close(listFd);
        } else {
            ::rewinddir(dir);
            for (;;) {
                errno = 0;
                const dirent* entry = ::readdir(dir);
                if (!entry) {
                    if (errno != 0)
                        note(errno);
                    break;
                }
                const char* n = entry->d_name;
                if (isDotName(n) || here.kept.contains(QByteArray(n)))
                    continue;
                struct stat s;
                if (::fstatat(current, n, &s, AT_SYMLINK_NOFOLLOW) != 0) {
                    if (errno != ENOENT) {
                        note(errno);
                        here.kept.insert(QByteArray(n));
                        ++r.kept;
                    }
                    continue;
                }
                if (!S_ISDIR(s.st_mode)) {
                    if (::unlinkat(current, n, 0) != 0 && errno != ENOENT) {
                        note(errno);
                        here.kept.insert(QByteArray(n));
                        ++r.kept;
                    }
                    continue;
                }
                const auto mount = mountIdAt(current, QByteArray(n));
                if (!mount || *mount != *base) {
                    // Another file system (or one we cannot place): left alone.
                    r.metMount = true;
                    here.kept.insert(QByteArray(n));
                    ++r.kept;
                    continue;
                }
                child = QByteArray(n);
                childStat = s;
                break;
            }
            ::closedir(dir);
        }

        if (!child.isEmpty()) {
            const int next = openFolderHere(current, child.constData());
            if (next < 0 || !sameFolder(next, childStat.st_dev, childStat.st_ino)) {
                if (next >= 0)
                    ::close(next);
                else if (errno == ENOENT)
                    continue;
                note(next >= 0 ? ENOENT : errno);
                here.kept.insert(child);
                ++r.kept;
                continue;
            }
            ::close(current);
            current = next;
            levels.append(Level{child, childStat.st_dev, childStat.st_ino, {}});
            continue;
        }

        // This folder holds only what stays: remove it from its parent.
        const Level done = levels.takeLast();
        if (levels.isEmpty()) {
            ::close(current);
            if (::unlinkat(parentFd, done.name.constData(), AT_REMOVEDIR) != 0)
                note(errno);
            return r;
        }
        // Back up one level, only into the folder we came down from.
        const int up = openFolderHere(current, "..");
        ::close(current);
        if (up < 0 || !sameFolder(up, levels.last().device, levels.last().inode)) {
            note(up < 0 ? errno : ESTALE);
            if (up >= 0)
                ::close(up);
            return r;
        }
        current = up;
        if (::unlinkat(current, done.name.constData(), AT_REMOVEDIR) != 0) {
            if (done.kept.isEmpty())
                note(errno);
            levels.last().kept.insert(done.name);
        }
    }
}

} // namespace Platform
