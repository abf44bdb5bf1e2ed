#include "platform/XdgDirs.h"

#include "platform/PathBytes.h"
#include "platform/PathUtils.h"
#include "platform/Platform.h"

namespace Platform::XdgDirs {

namespace {

// The variable's value as path text, by its bytes (a folder whose name is
// not text stays that folder).
QString variableOf(const char* variable)
{
    return pathFromBytes(qgetenv(variable));
}

// The variable when it holds an absolute path, else home + fallback.
QString baseFolder(const char* variable, const char* fallback)
{
    const QString value = variableOf(variable);
    if (value.startsWith(QLatin1Char('/')))
        return standardizeFileUrlPath(value);
    return homePath() + QLatin1String(fallback);
}

} // namespace

QString cacheHome()
{
    return baseFolder("XDG_CACHE_HOME", "/.cache");
}

QString configHome()
{
    return baseFolder("XDG_CONFIG_HOME", "/.config");
}

QString dataHome()
{
    return baseFolder("XDG_DATA_HOME", "/.local/share");
}

QString stateHome()
{
    return baseFolder("XDG_STATE_HOME", "/.local/state");
}

QStringList dataDirs()
{
    QString value = variableOf("XDG_DATA_DIRS");
    if (value.isEmpty())
        value = QStringLiteral("/usr/local/share:/usr/share");
    QStringList dirs;
    for (const QString& d : value.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (d.startsWith(QLatin1Char('/')))
            dirs.append(withoutTrailingSlash(d));
    }
    return dirs;
}

QStringList applicationFolders()
{
    QStringList folders;
    const QStringList bases = QStringList{dataHome()} + dataDirs();
    for (const QString& base : bases) {
        const QString apps = base + QStringLiteral("/applications");
        if (!folders.contains(apps))
            folders.append(apps);
    }
    return folders;
}

} // namespace Platform::XdgDirs
