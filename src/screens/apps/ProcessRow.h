#pragma once
// One process in the list of the processes screen: tick box (disabled for a
// protected process), PID, name with the "AI" tag and the lock of a
// protected process, CPU and memory shares, listening ports, and the
// buttons "详情" (action 0) and "结束" (action 1, only for a process that
// may be ended). Painted by the list; the screen decides what a click does.

#include "model/AppRecords.h"
#include "screens/kit/RowCells.h"

namespace Sweep {

struct ProcessRow {
    enum Action { detail = 0, kill = 1 };

    // The columns, shared with the header ("✓", no select-all box).
    static ListLayout layout();
    static RowCells cells(const ProcessPortItem& item);
};

} // namespace Sweep
