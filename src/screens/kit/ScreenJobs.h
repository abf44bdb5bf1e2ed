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
// - finish(): an action that must complete (a batch move, a removal): it
//   runs on the action pool, always to its end, and quitting waits for it;
//   `done` is called on the main thread even when the owner is gone (it
//   then gets nullptr), so a report can still reach the main view.
//
// What quitting does with a job is told by its kind (JobKind): a read (a
// scan, a listing, a decode, a preview) is stopped through its token and
// not waited for beyond a short grace; an action is waited for to its end.
// Work started outside a screen says which it is with Jobs::start().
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
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace Sweep {

namespace Jobs {

// What quitting does with a job.
enum class JobKind {
    // A scan, a listing, a reading, a decode: told to stop (when it takes
    // a ScanStop) and given a short grace; the program may end while it
    // is still held (in a read of a file system that does not answer).
    read,
    // A move or a removal: it always runs to its end, and quitting waits
    // for it from the moment it is started.
    action,
};

// The pool of the long scans (home walks, folder sizing, hashing).
QThreadPool& longScanPool();
// The pool of short reads (the application's shared pool).
QThreadPool& shortPool();
// The pool of actions: of its own, so that reads held up by a file system
// that does not answer never keep a move from starting.
QThreadPool& actionPool();

// Runs `work` off the main thread: an action on the action pool (quitting
// waits for it), a read on the short pool.
void start(JobKind kind, std::function<void()> work);

// How long quitting gives the reads to end once they are told to stop.
inline constexpr std::chrono::milliseconds quitGrace{400};

// Quitting: asks every scan (and through it every child process) to stop,
// drops the reads not yet started, waits for every action to end, then
// gives the reads up to `grace` to end. True when nothing runs any more:
// the application may be torn down as usual (call on the main thread
// while the application object still lives, so that no job touches a Qt
// class after it is gone). False when a read is still held: the process
// must then end without tearing down what that read uses
// (SweepbarrowApp::quit does).
bool stopAndWaitAll(std::chrono::milliseconds grace = quitGrace);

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
        Jobs::actionPool().start([owner, guard, work = std::move(work), done = std::move(done)]() mutable {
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
