#include "platform/UserFolders.h"

#include "platform/PathUtils.h"
#include "platform/Platform.h"
#include "platform/ProtectedPlaces.h"

#include <QMutex>
#include <QMutexLocker>

namespace Platform {

namespace {

struct Answers {
    QMutex mutex;
    std::optional<QString> caches;
    std::optional<QList<LeftoverFolder>> leftovers;
    std::optional<bool> searchIndex;
    std::optional<AutostartStyle> autostart;
    std::optional<bool> missingUnreadable;
    std::optional<QSet<QString>> installedIds;
};

Answers& answers()
{
    static Answers a;
    return a;
}

template <typename T>
std::optional<T> overridden(std::optional<T> Answers::*field)
{
    Answers& a = answers();
    QMutexLocker lock(&a.mutex);
    return a.*field;
}

template <typename T>
void setOverride(std::optional<T> Answers::*field, const std::optional<T>& value)
{
    Answers& a = answers();
    QMutexLocker lock(&a.mutex);
    a.*field = value;
}

// A test path "~/..." lies in the home folder of the moment.
QString expandHome(const QString& path)
{
    return path.startsWith(QLatin1String("~/")) ? homePath() + path.mid(1) : path;
}

} // namespace

QString userCachesFolder()
{
    if (const auto folder = overridden(&Answers::caches))
        return expandHome(*folder);
    return native::userCachesFolder();
}

namespace {

// The user folders of home as absolute paths.
QStringList userFolderPaths()
{
    const QString home = homePath();
    QStringList paths;
    for (const UserFolder& folder : homeUserFolders())
        paths << home + QLatin1Char('/') + folder.relativePath;
    return paths;
}

} // namespace

bool holdsUserFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    for (const QString& folder : userFolderPaths()) {
        if (isAtOrBelow(folder, path))
            return true;
    }
    return false;
}

bool isKeptCacheEntry(const QString& entryPath)
{
    return native::isKeptCacheEntry(entryPath) || holdsUserFolder(standardizePath(entryPath));
}

QList<LeftoverFolder> leftoverFolders()
{
    if (auto folders = overridden(&Answers::leftovers)) {
        for (LeftoverFolder& f : *folders)
            f.path = expandHome(f.path);
        return *folders;
    }
    return native::leftoverFolders();
}

bool isApplicationId(const QString& name)
{
    const QStringList labels = name.split(QLatin1Char('.'));
    if (labels.size() < 3)
        return false;
    for (const QString& label : labels) {
        if (label.isEmpty() || !label.at(0).isLetter() || label.at(0).unicode() > 127)
            return false;
        for (QChar c : label) {
            const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                || c == QLatin1Char('-') || c == QLatin1Char('_');
            if (!plain)
                return false;
        }
    }
    return true;
}

QSet<QString> installedApplicationIds()
{
    if (const auto ids = overridden(&Answers::installedIds))
        return *ids;
    return native::installedApplicationIds();
}

bool missingApplicationFolderIsUnreadable()
{
    return overridden(&Answers::missingUnreadable).value_or(native::missingApplicationFolderIsUnreadable());
}

QString appImagesFolder()
{
    return native::appImagesFolder();
}

QStringList trashFolders()
{
    return native::trashFolders();
}

bool hasSearchIndex()
{
    return overridden(&Answers::searchIndex).value_or(native::hasSearchIndex());
}

AutostartStyle autostartStyle()
{
    return overridden(&Answers::autostart).value_or(native::autostartStyle());
}

void setUserCachesFolderForTesting(const std::optional<QString>& folder)
{
    setOverride(&Answers::caches, folder);
}

void setLeftoverFoldersForTesting(const std::optional<QList<LeftoverFolder>>& folders)
{
    setOverride(&Answers::leftovers, folders);
}

void setSearchIndexForTesting(std::optional<bool> hasIndex)
{
    setOverride(&Answers::searchIndex, hasIndex);
}

void setAutostartStyleForTesting(std::optional<AutostartStyle> style)
{
    setOverride(&Answers::autostart, style);
}

void setMissingApplicationFolderIsUnreadableForTesting(std::optional<bool> unreadable)
{
    setOverride(&Answers::missingUnreadable, unreadable);
}

void setInstalledApplicationIdsForTesting(const std::optional<QSet<QString>>& ids)
{
    setOverride(&Answers::installedIds, ids);
}

} // namespace Platform
