// The Trash on Linux: the freedesktop.org Trash below the data folder.

#include "platform/Trash.h"
#include "platform/XdgDirs.h"
#include "platform/PathBytes.h"

#include "platform/PathUtils.h"
#include "platform/Platform.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

// Makes one folder (and its missing parents) with mode 0700.
bool makePrivateFolder(const QString& path)
{
    struct stat st;
    const QByteArray native = Platform::pathBytes(path);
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
    const QByteArray native = Platform::pathBytes(path);
    return ::stat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode)
        && ::access(native.constData(), W_OK | X_OK) == 0;
}

} // namespace

QString trashFolder()
{
    // By the bytes of XDG_DATA_HOME and HOME: a home whose name is not
    // text has its own Trash, not a look-alike's.
    return XdgDirs::dataHome() + QStringLiteral("/Trash");
}

QString trashFilesPath()
{
    return trashFolder() + QStringLiteral("/files");
}

QString trashInfoPath()
{
    return trashFolder() + QStringLiteral("/info");
}

bool ensureTrashFolders()
{
    return makePrivateFolder(trashFilesPath()) && makePrivateFolder(trashInfoPath())
        && usableFolder(trashFilesPath()) && usableFolder(trashInfoPath());
}

QString trashInfoFileFor(const QString& entryPath)
{
    const QString name = lastPathComponent(entryPath);
    if (name.isEmpty())
        return QString(QLatin1String(""));
    return trashInfoPath() + QLatin1Char('/') + name + QStringLiteral(".trashinfo");
}

} // namespace Platform
