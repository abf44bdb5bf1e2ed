#include "platform/RunningApplications.h"

#include <QAtomicPointer>

// The provider of each system lives in its own source file (picked by the
// build): RunningApplicationsLinux.cpp, RunningApplicationsMac.cpp.

namespace Platform {

namespace {

QAtomicPointer<RunningApplications> installedProvider;

} // namespace

RunningApplications& RunningApplications::instance()
{
    RunningApplications* p = installedProvider.loadAcquire();
    return p ? *p : systemRunningApplications();
}

void RunningApplications::setInstance(RunningApplications* provider)
{
    installedProvider.storeRelease(provider);
}

} // namespace Platform
