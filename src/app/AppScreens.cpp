// The screens of the scan modes. Each screen area registers its factory
// here; the home screen is built into ScreenHost.

#include "app/ScreenHost.h"
#include "screens/files/LargeFilesTabView.h"

void registerAppScreens()
{
    ScreenHost::registerFactory(ScanMode::largeFiles, [](const ScreenContext& context) -> QWidget* {
        return new Sweep::LargeFilesTabView(context);
    });
}
