// The screens of the scan modes. Each screen area registers its factory
// here; the home screen is built into ScreenHost.

#include "app/ScreenHost.h"
#include "screens/files/LargeFilesTabView.h"
#include "screens/sweep/DeepCleanTabView.h"
#include "screens/sweep/OneClickScanTabView.h"
#include "screens/sweep/PrivacyTabView.h"

void registerAppScreens()
{
    ScreenHost::registerFactory(ScanMode::largeFiles, [](const ScreenContext& context) -> QWidget* {
        return new Sweep::LargeFilesTabView(context);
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
