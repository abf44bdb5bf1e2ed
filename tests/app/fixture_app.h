#pragma once
// The whole app for a window test on the fixture screens: a disk of
// 994 GiB with 182 GiB free for the header, desktop services that only
// record (nothing opens on the test machine), and every screen fed with
// fixture results. stopFixtureApp() undoes it all but the fixture home.

#include "app/ScreenHost.h"
#include "app/SweepbarrowApp.h"
#include "layout_fixtures.h"
#include "platform/DesktopServices.h"
#include "platform/DiskCapacity.h"
#include "support/RecordingDesktopServices.h"

#include <QApplication>
#include <memory>

namespace LayoutFixtures {

inline std::unique_ptr<Sweep::SweepbarrowApp> startFixtureApp()
{
    Platform::setCapacitySourcesForTesting([](const QString&) { return Platform::VolumeCapacity{994 * kGiB, 182 * kGiB}; },
                                           {});
    auto app = std::make_unique<Sweep::SweepbarrowApp>(*qApp);
    // After the app, which puts in its own.
    static Platform::RecordingDesktopServices recorder;
    Platform::DesktopServices::setInstance(&recorder);
    registerFixtureScreens();
    return app;
}

inline void stopFixtureApp(std::unique_ptr<Sweep::SweepbarrowApp>& app)
{
    app.reset();
    Sweep::registerAppScreens();
    Platform::setCapacitySourcesForTesting({}, {});
    Platform::DesktopServices::setInstance(nullptr);
    QApplication::processEvents();
}

} // namespace LayoutFixtures
