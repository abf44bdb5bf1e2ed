#include "platform/Trash.h"

#include "platform/PathUtils.h"
#include "platform/Platform.h"
#include "platform/TrashMove.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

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
    QString absolute = withoutTrailingSlash(path);
    if (!absolute.isEmpty() && !absolute.startsWith(QLatin1Char('/')))
        absolute = QDir::currentPath() + QLatin1Char('/') + absolute;
    // The item's own folder is the root: the move acts on the entry that
    // folder holds under the last name.
    const qsizetype slash = absolute.lastIndexOf(QLatin1Char('/'));
    const QString folder = withoutTrailingSlash(absolute.left(std::max<qsizetype>(slash, 1)));
    const QString name = absolute.mid(slash + 1);
    TrashMoveRequest request;
    request.root = folder;
    request.path = (folder == QLatin1String("/") ? folder : folder + QLatin1Char('/')) + name;
    if (absolute.isEmpty() || name.isEmpty())
        request.path.clear();
    const CheckedTrashMove moved = moveToTrashBelow(request);
    result.ok = moved.ok();
    result.trashedPath = moved.ok() ? moved.trashedPath : QString();
    result.error = moved.error;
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
