#pragma once
// What the processes and running-applications screens ask of the world
// outside them, as plain functions (the file screens use FilePorts). Each
// screen's enginePorts() fills in the real engines; tests replace members
// with fakes. Nothing here is ever called for a process the screen did not
// list.

#include "model/AppRecords.h"

#include <QList>

#include <functional>

namespace Sweep {

// Ends every item: through `one` for each item in turn where it is set (a
// test's fake), else through `all` in one call (the engines read the
// session once for the whole list); true for each item ended.
template <typename Item>
QList<bool> endEach(const QList<Item>& items, const std::function<QList<bool>(const QList<Item>&)>& all,
                    const std::function<bool(const Item&)>& one)
{
    QList<bool> ended;
    if (one) {
        for (const Item& item : items)
            ended.append(one(item));
        return ended;
    }
    if (all)
        ended = all(items);
    ended.resize(items.size(), false);
    return ended;
}

struct MonitorPorts {
    // All processes with their ports (pool thread; blocks on ps and lsof).
    std::function<MonitorScanResult()> scan{};
    // Where set (a test's fake), ends one process as the screen listed it
    // in place of terminateAll (pool thread, one at a time).
    std::function<bool(const ProcessPortItem& item)> terminate{};
    // Ends the confirmed processes in one call (pool thread).
    std::function<QList<bool>(const QList<ProcessPortItem>& items)> terminateAll{};
};

struct AppUsagePorts {
    // The running applications (pool thread).
    std::function<AppUsageScanResult()> scan{};
    // Where set (a test's fake), asks one application to quit in place of
    // terminateAll (pool thread, one at a time).
    std::function<bool(const RunningAppItem& item)> terminate{};
    // Asks the confirmed applications to quit in one call (pool thread).
    std::function<QList<bool>(const QList<RunningAppItem>& items)> terminateAll{};
    // The pause after the last application was asked to quit, before the
    // rescan, so that the list no longer shows what is quitting (pool
    // thread, once per ending).
    std::function<void()> settle{};
};

} // namespace Sweep
