#pragma once
// What the processes and running-applications screens ask of the world
// outside them, as plain functions (the file screens use FilePorts). Each
// screen's enginePorts() fills in the real engines; tests replace members
// with fakes. Nothing here is ever called for a process the screen did not
// list.

#include "model/AppRecords.h"

#include <functional>

namespace Sweep {

struct MonitorPorts {
    // All processes with their ports (pool thread; blocks on ps and lsof).
    std::function<MonitorScanResult()> scan{};
    // Ends one process (GUI thread, one pid at a time).
    std::function<bool(qint32 pid)> terminate{};
};

struct AppUsagePorts {
    // The running applications (pool thread).
    std::function<AppUsageScanResult()> scan{};
    // Asks one application to quit (pool thread, one at a time).
    std::function<bool(const RunningAppItem& item)> terminate{};
    // The pause after the last application was asked to quit, before the
    // rescan, so that the list no longer shows what is quitting (pool
    // thread, once per ending).
    std::function<void()> settle{};
};

} // namespace Sweep
