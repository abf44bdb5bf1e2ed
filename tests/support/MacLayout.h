#pragma once
// The macOS places and services on any system, for the tests of the rules
// that hold there: ~/Library/Caches, ~/Library/Application Support,
// launchd and login items, the Spotlight index, a missing application
// folder counted as unreadable, no installed ids besides the bundles, the
// macOS protected places, no installer formats besides the common ones.
// Put back when it goes.

#include "platform/InstallerFormats.h"
#include "platform/ProtectedPlaces.h"
#include "platform/UserFolders.h"

#include <QList>
#include <QString>

namespace SweepTest {

class MacLayout {
public:
    MacLayout()
    {
        Platform::setUserCachesFolderForTesting(QStringLiteral("~/Library/Caches"));
        Platform::setLeftoverFoldersForTesting(QList<Platform::LeftoverFolder>{
            {.path = QStringLiteral("~/Library/Application Support"), .applicationIdsOnly = false}});
        Platform::setAutostartStyleForTesting(Platform::AutostartStyle::launchd);
        Platform::setSearchIndexForTesting(true);
        Platform::setMissingApplicationFolderIsUnreadableForTesting(true);
        Platform::setInstalledApplicationIdsForTesting(QSet<QString>());
        Platform::setMacProtectedPlacesForTesting(true);
        Platform::setSystemInstallerExtensionsForTesting(QStringList());
    }
    ~MacLayout()
    {
        Platform::setUserCachesFolderForTesting(std::nullopt);
        Platform::setLeftoverFoldersForTesting(std::nullopt);
        Platform::setAutostartStyleForTesting(std::nullopt);
        Platform::setSearchIndexForTesting(std::nullopt);
        Platform::setMissingApplicationFolderIsUnreadableForTesting(std::nullopt);
        Platform::setInstalledApplicationIdsForTesting(std::nullopt);
        Platform::setMacProtectedPlacesForTesting(false);
        Platform::setSystemInstallerExtensionsForTesting(std::nullopt);
    }
    MacLayout(const MacLayout&) = delete;
    MacLayout& operator=(const MacLayout&) = delete;
};

} // namespace SweepTest
