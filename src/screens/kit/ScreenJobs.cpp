#include "screens/kit/ScreenJobs.h"

#include <algorithm>
#include <atomic>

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

namespace {
std::atomic<bool> g_quitting{false};
} // namespace

bool quitting()
{
    return g_quitting.load(std::memory_order_relaxed);
}

void stopAndWaitAll()
{
    g_quitting.store(true, std::memory_order_relaxed);
    Platform::ScanStop::stopAll();
    // Both pools, also work started outside a screen (a preview, a disk
    // reading): each ends its current step and returns.
    longScanPool().waitForDone();
    shortPool().waitForDone();
    // Idle now; an application made afterwards (a test's next window)
    // starts its jobs as usual.
    g_quitting.store(false, std::memory_order_relaxed);
}

} // namespace Jobs

ScreenJobs::~ScreenJobs()
{
    for (const Platform::ScanStop& stop : m_stops)
        stop.requestStop();
}

} // namespace Sweep
