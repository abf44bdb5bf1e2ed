#pragma once
// What a test of the whole window sets up once: the app's theme, a disk of
// 400 GiB with 100 GiB free for the header, and desktop services that only
// record. tearDownWindowTest() puts the shared ones back.

#include "app/components/Theme.h"
#include "platform/DesktopServices.h"
#include "platform/DiskCapacity.h"

#include <QApplication>

namespace SweepTest {

inline void setUpWindowTest(Platform::DesktopServices& desktop)
{
    constexpr qint64 gib = 1024LL * 1024 * 1024;
    Sweep::Theme::apply(*qApp);
    Platform::setCapacitySourcesForTesting([](const QString&) { return Platform::VolumeCapacity{400 * gib, 100 * gib}; },
                                           {});
    Platform::DesktopServices::setInstance(&desktop);
}

inline void tearDownWindowTest()
{
    Platform::DesktopServices::setInstance(nullptr);
    Platform::setCapacitySourcesForTesting({}, {});
}

} // namespace SweepTest
