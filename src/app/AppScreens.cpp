// The screens of the scan modes. Each screen area registers its factory
// here; the home screen is built into ScreenHost.

#include "app/ScreenHost.h"

namespace Sweep {

void registerAppScreens()
{
}

} // namespace Sweep
