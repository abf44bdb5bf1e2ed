#include "platform/Trash.h"

#include "platform/FileOps.h"
#include "platform/FileWalker.h"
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
    return Platform::renameNoReplace(QFile::encodeName(from), QFile::encodeName(to));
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

// The longest name the Trash takes for an entry: its .trashinfo file
// must still fit the file system's name limit.
constexpr int maxEntryNameBytes = 255 - int(sizeof(".trashinfo") - 1);

// name cut to at most maxBytes bytes of its file-system form, never inside
// a character.
QString fittedName(const QString& name, int maxBytes)
{
    QString cut = name;
    while (!cut.isEmpty() && QFile::encodeName(cut).size() > maxBytes) {
        cut.chop(1);
        if (!cut.isEmpty() && cut.back().isHighSurrogate())
            cut.chop(1);
    }
    return cut;
}

// Puts one item (a link as itself) into the home Trash: the .trashinfo is
// reserved first under a free name, then the item is renamed next to it,
// never over an existing entry. A name too long for its .trashinfo is cut;
// a taken name gets "-0001", "-0002", ... Every failure ends the attempt
// (no endless retry on a full disk or a name the system refuses).
TrashMoveResult trashItem(const QString& absolutePath)
{
    TrashMoveResult result;
    const QString name = lastPathComponent(absolutePath);
    const QString files = trashFilesPath();
    const QString info = trashInfoPath();
    const QString base = fittedName(name, maxEntryNameBytes - 5);
    QString unique = QFile::encodeName(name).size() <= maxEntryNameBytes ? name : base;
    for (int counter = 1; counter < 10000; ++counter) {
        if (!unique.isEmpty() && !lexists(files + QLatin1Char('/') + unique)) {
            const QString infoFile = info + QLatin1Char('/') + unique + QStringLiteral(".trashinfo");
            const int fd = ::open(QFile::encodeName(infoFile).constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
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
                if (code != EEXIST) {
                    result.error = systemErrorText(code);
                    return result;
                }
            } else if (errno != EEXIST) {
                result.error = systemErrorText(errno);
                return result;
            }
        }
        unique = QString::asprintf("%ls-%04d", qUtf16Printable(base), counter);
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
    // The system reads a path only up to a NUL: such a text names another
    // item than the one it spells.
    if (path.contains(QChar(u'\0'))) {
        result.error = systemErrorText(EINVAL);
        return result;
    }
    QString absolute = withoutTrailingSlash(path);
    if (!absolute.startsWith(QLatin1Char('/')))
        absolute = QDir::currentPath() + QLatin1Char('/') + absolute;
    // "x/." and "x/.." name a folder other than their last component.
    const QString last = lastPathComponent(absolute);
    if (last.isEmpty() || last == QLatin1String(".") || last == QLatin1String("..")) {
        result.error = systemErrorText(EINVAL);
        return result;
    }

    struct stat item;
    if (::lstat(QFile::encodeName(absolute).constData(), &item) != 0) {
        result.error = systemErrorText(errno);
        return result;
    }

    // The Trash itself, anything in it, and any folder that holds it stay
    // where they are (links above the item resolved).
#ifdef Q_OS_MACOS
    const QString trashTop = trashFilesPath();
#else
    const QString trashTop = trashRoot();
#endif
    const QString realItem = FileWalker::realParentPath(absolute);
    const auto meets = [&](const QString& place) {
        const QString realPlace = FileWalker::realPath(place);
        for (const QString& placeForm : {place, realPlace}) {
            if (placeForm.isEmpty())
                continue;
            for (const QString& itemForm : {absolute, realItem}) {
                if (!itemForm.isEmpty() && (isAtOrBelow(itemForm, placeForm) || isAtOrBelow(placeForm, itemForm)))
                    return true;
            }
        }
        return false;
    };
    if (meets(trashTop)) {
        result.error = QStringLiteral("废纸篓本身不能移入废纸篓：") + path;
        return result;
    }
    // Nor the running program, or a folder that holds it.
    if (const QString bundle = ownBundlePath(); !bundle.isEmpty() && meets(bundle)) {
        result.error = QStringLiteral("不能移动正在运行的程序：") + path;
        return result;
    }

#ifndef Q_OS_MACOS
    if (!ensureTrashFolders()) {
        result.error = QStringLiteral("无法创建废纸篓文件夹：") + trashFilesPath();
        return result;
    }
    // The home Trash takes only items of its own volume (a rename cannot
    // cross volumes, and a Trash of another volume is not listed here).
    struct stat trash;
    if (::stat(QFile::encodeName(trashFilesPath()).constData(), &trash) != 0) {
        result.error = systemErrorText(errno);
        return result;
    }
    if (trash.st_dev != item.st_dev) {
        result.error = systemErrorText(EXDEV);
        return result;
    }
    const TrashMoveResult moved = trashItem(absolute);
    if (!moved.ok)
        return moved;
    if (lexists(absolute) || !lexists(moved.trashedPath)) {
        result.error = QStringLiteral("项目仍在原处：") + path;
        return result;
    }
    return moved;
#else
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
#endif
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
