// The screens of the scan modes. Each screen area registers its factory
// here; the home screen is built into ScreenHost.

#include "app/ScreenHost.h"
#include "screens/apps/AppUsageTabView.h"
#include "screens/apps/InstalledAppsTabView.h"
#include "screens/apps/MonitorTabView.h"
#include "screens/files/DownloadsTabView.h"
#include "screens/files/DuplicateFilesTabView.h"
#include "screens/files/InstallersTabView.h"
#include "screens/files/LargeFilesTabView.h"
#include "screens/files/LargeFoldersTabView.h"
#include "screens/files/TrashTabView.h"
#include "screens/sweep/DeepCleanTabView.h"
#include "screens/sweep/OneClickScanTabView.h"
#include "screens/sweep/PrivacyTabView.h"

namespace Sweep {

void registerAppScreens()
{
    ScreenHost::registerFactory(ScanMode::largeFiles, [](const ScreenContext& context) -> QWidget* {
        return new Sweep::LargeFilesTabView(context);
    });
    ScreenHost::registerFactory(ScanMode::installers, [](const ScreenContext& context) -> QWidget* {
        return new Sweep::InstallersTabView(context);
    });
    ScreenHost::registerFactory(ScanMode::downloads, [](const ScreenContext& context) -> QWidget* {
        return new Sweep::DownloadsTabView(context);
    });
    ScreenHost::registerFactory(ScanMode::duplicates, [](const ScreenContext& context) -> QWidget* {
        return new Sweep::DuplicateFilesTabView(context);
    });
    ScreenHost::registerFactory(ScanMode::largeFolders, [](const ScreenContext& context) -> QWidget* {
        return new Sweep::LargeFoldersTabView(context);
    });
    ScreenHost::registerFactory(ScanMode::trash, [](const ScreenContext& context) -> QWidget* {
        return new Sweep::TrashTabView(context);
    });
    ScreenHost::registerFactory(ScanMode::runningApps, [](const ScreenContext&) -> QWidget* {
        return new Sweep::AppUsageTabView();
    });
    ScreenHost::registerFactory(ScanMode::installedApps, [](const ScreenContext& context) -> QWidget* {
        return new Sweep::InstalledAppsTabView(context);
    });
    ScreenHost::registerFactory(ScanMode::monitor, [](const ScreenContext&) -> QWidget* {
        return new Sweep::MonitorTabView();
    });
    ScreenHost::registerFactory(ScanMode::oneClick, [](const ScreenContext& context) -> QWidget* {
        return new Sweep::OneClickScanTabView(context);
    });
    ScreenHost::registerFactory(ScanMode::deepClean, [](const ScreenContext& context) -> QWidget* {
        return new Sweep::DeepCleanTabView(context);
    });
    ScreenHost::registerFactory(ScanMode::privacy, [](const ScreenContext& context) -> QWidget* {
        return new Sweep::PrivacyTabView(context);
    });
}

} // namespace Sweep
