#pragma once
// Batch moves that quitting waits for.
//
// A batch move to the Trash is never cut short: the work that runs one
// holds a MoveInFlight for the whole batch, and the application, when it
// quits, waits in waitForMovesInFlight() until none is held. Scans take no
// such guard; quitting stops them instead (ScanStop).
//
// Take the guard where the move is started (on the main thread) and hand it
// to the work that runs it, so a quit between the two still waits. Run it
// where no read runs (a read held by a file system that does not answer
// would keep it from starting, and the quit waiting for good): the
// screens' Jobs::start(Jobs::JobKind::action, ...) and ScreenJobs::finish
// take the guard and use the action pool:
//   auto guard = std::make_shared<Platform::MoveInFlight>();
//   Jobs::actionPool().start([guard, paths] { ...move... });

namespace Platform {

class MoveInFlight {
public:
    MoveInFlight();
    ~MoveInFlight();
    MoveInFlight(const MoveInFlight&) = delete;
    MoveInFlight& operator=(const MoveInFlight&) = delete;
};

// The number of guards alive now.
int movesInFlight();

// Blocks until no guard is alive. Returns at once when none is.
void waitForMovesInFlight();

} // namespace Platform
