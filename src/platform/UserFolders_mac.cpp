#include "platform/UserFolders.h"

#include "platform/Platform.h"
#include "platform/Trash.h"

namespace Platform::native {

QString userCachesFolder()
{
    return homePath() + QStringLiteral("/Library/Caches");
}

bool isKeptCacheEntry(const QString&)
{
    return false;
}

QList<LeftoverFolder> leftoverFolders()
{
    return {LeftoverFolder{.path = homePath() + QStringLiteral("/Library/Application Support"),
                           .applicationIdsOnly = false}};
}

QSet<QString> installedApplicationIds()
{
    return {};
}

bool missingApplicationFolderIsUnreadable()
{
    return true;
}

QString appImagesFolder()
{
    return QString();
}

QStringList trashFolders()
{
    return {trashFilesPath()};
}

bool hasSearchIndex()
{
    return true;
}

AutostartStyle autostartStyle()
{
    return AutostartStyle::launchd;
}

} // namespace Platform::native
