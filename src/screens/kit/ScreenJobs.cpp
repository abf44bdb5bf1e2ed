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

} // namespace Jobs

ScreenJobs::~ScreenJobs()
{
    for (const Platform::ScanStop& stop : m_stops)
        stop.requestStop();
}

} // namespace Sweep
