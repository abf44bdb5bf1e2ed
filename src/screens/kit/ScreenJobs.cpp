#include "screens/kit/ScreenJobs.h"

#include <QDeadlineTimer>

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

QThreadPool& actionPool()
{
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setMaxThreadCount(std::max(4, QThread::idealThreadCount()));
        pool.setObjectName(QStringLiteral("actionPool"));
        return true;
    }();
    (void)configured;
    return pool;
}

void start(JobKind kind, std::function<void()> work)
{
    if (kind == JobKind::read) {
        shortPool().start(std::move(work));
        return;
    }
    auto guard = std::make_shared<Platform::MoveInFlight>();
    actionPool().start([guard, work = std::move(work)]() mutable {
        work();
        guard.reset();
    });
}

bool stopAndWaitAll(std::chrono::milliseconds grace)
{
    const QDeadlineTimer readsEnd(grace);
    Platform::ScanStop::stopAll();
    // Scans not yet started are not wanted any more (the short pool is
    // left as it is: work of another kind may wait there).
    longScanPool().clear();
    // Every action, however long: a move is never cut short.
    actionPool().waitForDone();
    Platform::waitForMovesInFlight();
    // The reads, also work started outside a screen (a preview, a disk
    // reading): each ends at its next step, unless it is held in a system
    // call (a file system that does not answer), which nothing can end.
    const bool scansEnded = longScanPool().waitForDone(int(readsEnd.remainingTime()));
    const bool shortEnded = shortPool().waitForDone(int(readsEnd.remainingTime()));
    return scansEnded && shortEnded;
}

} // namespace Jobs

ScreenJobs::~ScreenJobs()
{
    for (const Platform::ScanStop& stop : m_stops)
        stop.requestStop();
}

} // namespace Sweep
