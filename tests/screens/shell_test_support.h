#pragma once
// The world of a main-view test: a fixture home, a fixed disk capacity for
// the header, and the screens registered afresh (a test may swap a
// screen's factory); all undone when it goes.

#include "app/ScreenHost.h"
#include "platform/DiskCapacity.h"
#include "support/FixtureHome.h"

namespace ScreenTest {

struct ShellWorld {
    FixtureHome home;

    ShellWorld()
    {
        Platform::setCapacitySourcesForTesting([](const QString&) { return Platform::VolumeCapacity{1000, 400}; }, {});
        Sweep::registerAppScreens();
    }
    ~ShellWorld()
    {
        Sweep::registerAppScreens();
        Platform::setCapacitySourcesForTesting({}, {});
    }
    ShellWorld(const ShellWorld&) = delete;
    ShellWorld& operator=(const ShellWorld&) = delete;
};

} // namespace ScreenTest
