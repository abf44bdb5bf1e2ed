#pragma once
// The outcome of one batch move, shared by every removing engine.

#include "model/CleanupReport.h"

#include <QList>

// One line per path in the order passed, and the bytes of what was really
// moved.
struct BatchMoveResult {
    QList<ReportItem> results;
    qint64 freed = 0;
};
