#include "platform/LinkPlaces.h"

#include "platform/PathBytes.h"
#include "platform/PathUtils.h"

#include <QList>
#include <QSet>

#include <algorithm>

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

constexpr int maxLinks = 256;

// The components of a path's bytes, last first (the next to walk is taken
// from the back).
void pushComponents(QList<QByteArray>& pending, const QByteArray& path)
{
    const QList<QByteArray> parts = path.split('/');
    for (qsizetype i = parts.size() - 1; i >= 0; --i) {
        if (!parts.at(i).isEmpty() && parts.at(i) != ".")
            pending.append(parts.at(i));
    }
}

// A folder (following links): one the reading would have to enter.
bool isFolderAt(const QByteArray& path)
{
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

QString placeLeadsTo(const QString& path)
{
    if (!path.startsWith(QLatin1Char('/')))
        return QString();
    if (const QString real = realPathOf(path); !real.isEmpty())
        return real;
    // `current` is where the walk really stands ("" for "/"), with no link
    // in it: a ".." climbs from there, never from the text of a link.
    QByteArray current;
    QList<QByteArray> pending;
    pushComponents(pending, pathBytes(path));
    int links = 0;
    QByteArray target(PATH_MAX, '\0');
    while (!pending.isEmpty()) {
        const QByteArray part = pending.takeLast();
        if (part == "..") {
            current.truncate(std::max<qsizetype>(0, current.lastIndexOf('/')));
            continue;
        }
        const QByteArray next = current + '/' + part;
        const ssize_t n = ::readlink(next.constData(), target.data(), size_t(target.size()));
        // Not a link, or a name that cannot be looked at: taken as written.
        if (n <= 0 || n >= target.size()) {
            current = next;
            continue;
        }
        if (++links > maxLinks)
            return QString();
        const QByteArray written = target.left(n);
        if (written.startsWith('/'))
            current.clear();
        pushComponents(pending, written);
    }
    return current.isEmpty() ? QStringLiteral("/") : pathFromBytes(current);
}

QStringList linkPlacesBelow(const QString& folder, const LinkReadBounds& bounds, bool* cutShort)
{
    QStringList places;
    bool cut = false;
    const auto done = [&] {
        if (cutShort)
            *cutShort = cut;
        return places;
    };
    const QString start = realPathOf(folder);
    if (start.isEmpty())
        return done();
    struct Pending {
        QByteArray real; // no link in it
        int depth;
    };
    QList<Pending> todo{{pathBytes(start), 0}};
    QSet<QByteArray> read;
    int budget = bounds.entries;
    int names = bounds.names;
    while (!todo.isEmpty() && budget > 0) {
        const Pending at = todo.takeLast();
        if (read.contains(at.real))
            continue;
        read.insert(at.real);
        // Opened as a folder only: a pipe or a device is never opened.
        const int fd = ::open(at.real.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        DIR* dir = ::fdopendir(fd);
        if (!dir) {
            ::close(fd);
            continue;
        }
        const QByteArray prefix = at.real == "/" ? QByteArray() : at.real;
        for (;;) {
            errno = 0;
            const dirent* entry = ::readdir(dir);
            if (!entry)
                break;
            const QByteArray name(entry->d_name);
            if (name == "." || name == "..")
                continue;
            // An entry past the bounds is not looked at: what it may lead
            // to is not known.
            if (names <= 0) {
                cut = true;
                break;
            }
            --names;
            unsigned char type = entry->d_type;
            if (type == DT_UNKNOWN) {
                struct stat st {};
                if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                type = S_ISLNK(st.st_mode) ? DT_LNK : S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
            }
            if (type != DT_DIR && type != DT_LNK)
                continue;
            if (budget <= 0) {
                cut = true;
                break;
            }
            --budget;
            const QByteArray child = prefix + '/' + name;
            if (type == DT_DIR) {
                if (at.depth < bounds.depth)
                    todo.append({child, at.depth + 1});
                else
                    cut = true;
                continue;
            }
            const QString place = placeLeadsTo(pathFromBytes(child));
            if (place.isEmpty() || places.contains(place))
                continue;
            places.append(place);
            // What the link leads to is read in turn, unless it holds the
            // folder read (the root folder, home): everything there is kept
            // by the place itself.
            if (!isAtOrBelow(start, place)) {
                if (at.depth < bounds.depth)
                    todo.append({pathBytes(place), at.depth + 1});
                else if (isFolderAt(pathBytes(place)))
                    cut = true;
            }
        }
        ::closedir(dir);
    }
    // Folders found but never read for want of entries.
    if (std::any_of(todo.cbegin(), todo.cend(),
                    [&read](const Pending& p) { return !read.contains(p.real) && isFolderAt(p.real); }))
        cut = true;
    return done();
}

} // namespace Platform
