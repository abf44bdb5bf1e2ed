#include "engines/SweepFs.h"

#include "safety/FileUtils.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>

namespace SweepFs {

namespace {

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

std::optional<QDateTime> mtimeOf(const struct stat& st)
{
#if defined(__APPLE__)
    const qint64 ms = qint64(st.st_mtimespec.tv_sec) * 1000 + st.st_mtimespec.tv_nsec / 1000000;
#else
    const qint64 ms = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
#endif
    return QDateTime::fromMSecsSinceEpoch(ms);
}

} // namespace

std::optional<QStringList> listNames(const QString& folder)
{
    if (folder.isEmpty())
        return std::nullopt;
    DIR* dir = ::opendir(native(folder).constData());
    if (!dir)
        return std::nullopt;
    QStringList names;
    for (;;) {
        errno = 0;
        const dirent* e = ::readdir(dir);
        if (!e)
            break;
        const char* n = e->d_name;
        if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')))
            continue;
        names.append(QFile::decodeName(n));
    }
    const bool failed = errno != 0;
    ::closedir(dir);
    if (failed)
        return std::nullopt;
    std::sort(names.begin(), names.end());
    return names;
}

bool existsFollowing(const QString& path)
{
    struct stat st;
    return !path.isEmpty() && ::stat(native(path).constData(), &st) == 0;
}

bool existsNoFollow(const QString& path)
{
    struct stat st;
    return !path.isEmpty() && ::lstat(native(path).constData(), &st) == 0;
}

bool isDirFollowing(const QString& path)
{
    struct stat st;
    return !path.isEmpty() && ::stat(native(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isSymlink(const QString& path)
{
    struct stat st;
    return !path.isEmpty() && ::lstat(native(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::optional<Entry> entryInfo(const QString& path)
{
    struct stat st;
    if (path.isEmpty() || ::lstat(native(path).constData(), &st) != 0)
        return std::nullopt;
    Entry e;
    e.isLink = S_ISLNK(st.st_mode);
    e.isDir = S_ISDIR(st.st_mode);
    e.size = qint64(st.st_size);
    e.modified = mtimeOf(st);
    return e;
}

std::optional<uint> permissions(const QString& path)
{
    struct stat st;
    if (path.isEmpty() || ::stat(native(path).constData(), &st) != 0)
        return std::nullopt;
    return uint(st.st_mode & 07777);
}

bool parentsAreRealFolders(const QString& root, const QString& path)
{
    const QString prefix = root + QLatin1Char('/');
    if (!path.startsWith(prefix))
        return false;
    const QStringList parts = path.mid(prefix.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = root;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        current += QLatin1Char('/') + parts.at(i);
        struct stat st;
        if (::lstat(native(current).constData(), &st) != 0)
            return true; // missing: the existence test that follows refuses it
        if (!S_ISDIR(st.st_mode))
            return false;
    }
    return true;
}

qint64 entrySize(const QString& path)
{
    const std::optional<Entry> e = entryInfo(path);
    if (!e)
        return 0;
    if (e->isLink)
        return e->size;
    if (e->isDir)
        return FileUtils::dirSize(path);
    return e->size;
}

} // namespace SweepFs
