#include "platform/Trash.h"

#include "platform/PathUtils.h"
#include "platform/Platform.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

// A rename that never replaces an existing item.
bool renameNoReplace(const QString& from, const QString& to)
{
#ifdef RENAME_NOREPLACE
    return ::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD,
                       QFile::encodeName(to).constData(), RENAME_NOREPLACE) == 0;
#else
    struct stat st;
    if (::lstat(QFile::encodeName(to).constData(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

bool lexists(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

QString systemErrorText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

#ifndef Q_OS_MACOS
QString trashRoot()
{
    QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        data = homePath() + QStringLiteral("/.local/share");
    return withoutTrailingSlash(data) + QStringLiteral("/Trash");
}

// Makes one folder (and its missing parents) with mode 0700.
bool makePrivateFolder(const QString& path)
{
    struct stat st;
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const QString parent = path.left(path.lastIndexOf(QLatin1Char('/')));
    if (!parent.isEmpty() && parent != path && !makePrivateFolder(parent))
        return false;
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return ::stat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool usableFolder(const QString& path)
{
    struct stat st;
    const QByteArray native = QFile::encodeName(path);
    return ::stat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode)
        && ::access(native.constData(), W_OK | X_OK) == 0;
}

// A link whose target is missing: Qt's move refuses it (it tests the
// target), so it is put into the Trash here the same way Qt does it.
TrashMoveResult trashDanglingLink(const QString& absolutePath)
{
    TrashMoveResult result;
    const QString name = lastPathComponent(absolutePath);
    const QString files = trashFilesPath();
    const QString info = trashInfoPath();
    QString unique = name;
    for (int counter = 1; counter < 10000; ++counter) {
        if (!lexists(files + QLatin1Char('/') + unique)) {
            const QString infoFile = info + QLatin1Char('/') + unique + QStringLiteral(".trashinfo");
            const int fd = ::open(QFile::encodeName(infoFile).constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd >= 0) {
                const QByteArray text = "[Trash Info]\nPath="
                    + QUrl::toPercentEncoding(absolutePath, "/") + "\nDeletionDate="
                    + QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + "\n";
                const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
                ::close(fd);
                const QString target = files + QLatin1Char('/') + unique;
                if (written && renameNoReplace(absolutePath, target)) {
                    result.ok = true;
                    result.trashedPath = target;
                    return result;
                }
                const int code = written ? errno : EIO;
                QFile::remove(infoFile);
                result.error = systemErrorText(code);
                return result;
            }
            if (errno != EEXIST) {
                result.error = systemErrorText(errno);
                return result;
            }
        }
        unique = QString::asprintf("%ls-%04d", qUtf16Printable(name), counter);
    }
    result.error = systemErrorText(EEXIST);
    return result;
}
#endif

} // namespace

QString trashFilesPath()
{
#ifdef Q_OS_MACOS
    return homePath() + QStringLiteral("/.Trash");
#else
    return trashRoot() + QStringLiteral("/files");
#endif
}

QString trashInfoPath()
{
#ifdef Q_OS_MACOS
    return QString(QLatin1String(""));
#else
    return trashRoot() + QStringLiteral("/info");
#endif
}

bool ensureTrashFolders()
{
#ifdef Q_OS_MACOS
    return QFileInfo(trashFilesPath()).isDir();
#else
    return makePrivateFolder(trashFilesPath()) && makePrivateFolder(trashInfoPath())
        && usableFolder(trashFilesPath()) && usableFolder(trashInfoPath());
#endif
}

TrashMoveResult moveToTrash(const QString& path)
{
    TrashMoveResult result;
    if (path.isEmpty()) {
        result.error = systemErrorText(ENOENT);
        return result;
    }
    QString absolute = withoutTrailingSlash(path);
    if (!absolute.startsWith(QLatin1Char('/')))
        absolute = QDir::currentPath() + QLatin1Char('/') + absolute;

    struct stat item;
    if (::lstat(QFile::encodeName(absolute).constData(), &item) != 0) {
        result.error = systemErrorText(errno);
        return result;
    }

#ifndef Q_OS_MACOS
    if (!ensureTrashFolders()) {
        result.error = QStringLiteral("无法创建废纸篓文件夹：") + trashFilesPath();
        return result;
    }
    // The home Trash takes only items of its own volume; Qt would put
    // anything else into a Trash of that volume, which this program does
    // not list.
    struct stat trash;
    if (::stat(QFile::encodeName(trashFilesPath()).constData(), &trash) != 0) {
        result.error = systemErrorText(errno);
        return result;
    }
    if (trash.st_dev != item.st_dev) {
        result.error = systemErrorText(EXDEV);
        return result;
    }
    struct stat target;
    if (S_ISLNK(item.st_mode) && ::stat(QFile::encodeName(absolute).constData(), &target) != 0)
        return trashDanglingLink(absolute);
#endif

    QFile file(absolute);
    const bool moved = file.moveToTrash();
    const QString newPath = moved ? file.fileName() : QString();
    const bool gone = !lexists(absolute);

    if (!moved) {
        result.error = file.errorString();
        if (result.error.isEmpty())
            result.error = systemErrorText(EIO);
        return result;
    }

    const QString trashFolder = trashFilesPath();
    const bool inTrash = newPath.startsWith(trashFolder + QLatin1Char('/')) && lexists(newPath);
    if (gone && inTrash) {
        result.ok = true;
        result.trashedPath = newPath;
        return result;
    }
    if (gone && !newPath.isEmpty() && lexists(newPath)) {
        // It landed somewhere other than the Trash: put it back.
        renameNoReplace(newPath, absolute);
    }
    result.error = gone ? QStringLiteral("项目未移入废纸篓：") + path
                        : QStringLiteral("项目仍在原处：") + path;
    return result;
}

QString trashInfoFileFor(const QString& entryPath)
{
#ifdef Q_OS_MACOS
    Q_UNUSED(entryPath);
    return QString(QLatin1String(""));
#else
    const QString name = lastPathComponent(entryPath);
    if (name.isEmpty())
        return QString(QLatin1String(""));
    return trashInfoPath() + QLatin1Char('/') + name + QStringLiteral(".trashinfo");
#endif
}

} // namespace Platform
