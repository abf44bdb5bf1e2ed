#include "screens/kit/ScreenJobs.h"

#include <algorithm>

namespace Sweep {

namespace Jobs {

QThreadPool& longScanPool()
{
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setMaxThreadCount(std::max(2, QThread::idealThreadCount() / 2));
        pool.setObjectName(QStringLiteral("longScanPool"));
        return true;
    }();
    (void)configured;
    return pool;
}

QThreadPool& shortPool()
{
    return *QThreadPool::globalInstance();
}

void stopAndWaitAll()
{
    Platform::ScanStop::stopAll();
    // Both pools, also work started outside a screen (a preview, a disk
    // reading): each ends its current step and returns.
    longScanPool().waitForDone();
    shortPool().waitForDone();
}

} // namespace Jobs

ScreenJobs::~ScreenJobs()
{
    for (const Platform::ScanStop& stop : m_stops)
        stop.requestStop();
}

} // namespace Sweep
