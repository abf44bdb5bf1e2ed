#pragma once
// Background work of one screen, with a safe way back to the GUI thread.
//
//   ScreenJobs jobs(this);                        // member of the screen
//   jobs.scan<LargeScanResult>(
//       [minMB](const Platform::ScanStop& stop) { return scanner(minMB, stop); },
//       [this](LargeScanResult r) { show(r); });  // GUI thread, screen alive
//   jobs.finish<Outcome>(work, [](Outcome o, QObject* screenOrNull) { ... });
//
// - scan(): runs on the long-scan pool (a pool of its own, so a scan of
//   several minutes never starves a disk reading or a short listing). The
//   work gets a Platform::ScanStop that is requested when the owner is
//   destroyed; its result is dropped then.
// - run(): short work (a disk reading, a Trash listing) on the shared pool;
//   the result is dropped when the owner is gone.
// - finish(): work that must complete (a batch move): it always runs to its
//   end, and `done` is called on the main thread even when the owner is
//   gone (it then gets nullptr), so a report can still reach the main view.
//
// Results come back only through Platform::postToMain (checked against the
// owner on the main thread, where the owner is destroyed), never through
// QFuture continuations. Screens live on the main thread. Each call starts its own job: two scans
// may overlap, and the last to finish is delivered last.

#include "platform/MainQueue.h"
#include "platform/MoveInFlight.h"
#include "platform/ScanStop.h"

#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <vector>

namespace Sweep {

namespace Jobs {
// The pool of the long scans (home walks, folder sizing, hashing).
QThreadPool& longScanPool();
// The pool of short work and moves (the application's shared pool).
QThreadPool& shortPool();
// Quitting: asks every scan to stop and waits until both pools are idle
// (a scan ends at its next check, a move runs to its end). Call on the
// main thread while the application object still lives, so that no job
// touches a Qt class after it is gone.
void stopAndWaitAll();
} // namespace Jobs

class ScreenJobs {
public:
    explicit ScreenJobs(QObject* owner) : m_owner(owner) {}
    // Asks every scan still running to stop: nobody will see its result.
    ~ScreenJobs();
    ScreenJobs(const ScreenJobs&) = delete;
    ScreenJobs& operator=(const ScreenJobs&) = delete;

    template <typename Result>
    void scan(std::function<Result(const Platform::ScanStop&)> work, std::function<void(Result)> done)
    {
        const Platform::ScanStop stop = Platform::ScanStop::make();
        m_stops.push_back(stop);
        QPointer<QObject> owner(m_owner);
        Jobs::longScanPool().start([owner, stop, work = std::move(work), done = std::move(done)]() mutable {
            Result result = work(stop);
            deliver(owner, std::move(done), std::move(result));
        });
    }

    template <typename Result>
    void run(std::function<Result()> work, std::function<void(Result)> done)
    {
        QPointer<QObject> owner(m_owner);
        Jobs::shortPool().start([owner, work = std::move(work), done = std::move(done)]() mutable {
            Result result = work();
            deliver(owner, std::move(done), std::move(result));
        });
    }

    template <typename Result>
    void finish(std::function<Result()> work, std::function<void(Result, QObject*)> done)
    {
        QPointer<QObject> owner(m_owner);
        // Quitting waits for this work from the moment it is queued.
        auto guard = std::make_shared<Platform::MoveInFlight>();
        Jobs::shortPool().start([owner, guard, work = std::move(work), done = std::move(done)]() mutable {
            Result result = work();
            guard.reset();
            Platform::postToMain([owner, done = std::move(done), result = std::move(result)]() mutable {
                done(std::move(result), owner.data());
            });
        });
    }

private:
    // Hands `result` to `done` on the main thread while `owner` lives. The
    // owner is checked there, where it is destroyed, never on the worker.
    template <typename Result>
    static void deliver(QPointer<QObject> owner, std::function<void(Result)> done, Result result)
    {
        Platform::postToMain([owner, done = std::move(done), result = std::move(result)]() mutable {
            if (owner)
                done(std::move(result));
        });
    }

    QObject* m_owner;
    // One small token per scan started by this screen (a few per visit).
    std::vector<Platform::ScanStop> m_stops;
};

} // namespace Sweep
