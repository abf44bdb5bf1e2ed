#include "engines/FolderEngineSupport.h"
#include "platform/PathBytes.h"

#include "platform/FileTime.h"
#include "platform/FileWalker.h"
#include "platform/PathUtils.h"
#include "platform/Platform.h"
#include "safety/FileUtils.h"

#include <QDateTime>
#include <QFile>
#include <QList>

#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace FolderEngineSupport {

namespace {

QByteArray native(const QString& path)
{
    return Platform::pathBytes(path);
}

} // namespace

std::optional<struct stat> linkStat(const QString& path)
{
    struct stat st;
    if (path.isEmpty() || ::lstat(native(path).constData(), &st) != 0)
        return std::nullopt;
    return st;
}

std::optional<struct stat> targetStat(const QString& path)
{
    struct stat st;
    if (path.isEmpty() || ::stat(native(path).constData(), &st) != 0)
        return std::nullopt;
    return st;
}

bool existsNoFollow(const QString& path)
{
    return linkStat(path).has_value();
}

bool isFolderFollowingLinks(const QString& path)
{
    const auto st = targetStat(path);
    return st && S_ISDIR(st->st_mode);
}

QString modificationDay(const struct stat& st)
{
    return FileUtils::dateString(QDateTime::fromMSecsSinceEpoch(Platform::mtimeMs(st)));
}

std::optional<QString> realParentForm(const QString& standardizedPath)
{
    if (standardizedPath.endsWith(QLatin1Char('/')))
        return std::nullopt;
    const QString real = Platform::FileWalker::realParentPath(standardizedPath);
    if (real.isEmpty())
        return std::nullopt;
    return Platform::homeFormOf(real);
}

QString displayPath(const QString& path, const QString& home)
{
    if (path == home)
        return QStringLiteral("~");
    if (path.startsWith(home + QLatin1Char('/')))
        return QStringLiteral("~/") + path.mid(home.size() + 1);
    return path;
}

} // namespace FolderEngineSupport
