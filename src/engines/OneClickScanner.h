#pragma once
// The one-click scan: the user's caches, the running processes and the
// autostart items, one stage after another, off the main thread, with a
// progress report before each stage and at the end.

#include "model/SweepRecords.h"

#include <QFuture>
#include <QObject>
#include <functional>

namespace OneClickScanner {

// Receives (fraction, stage): (0.05, cache), (0.35, process),
// (0.72, autostart), (1.0, finished), in that order.
using ProgressCallback = std::function<void(double fraction, OneClickStage stage)>;

// Starts the scan on the shared thread pool and returns at once. Progress
// reports are delivered later on the application's main thread, in the
// order made; when a context object is given, reports that arrive after it
// was destroyed are dropped. The stages never overlap and are not
// cancelled. Never fails; the future always gets its result.
QFuture<OneClickScanResult> scan(ProgressCallback progress, QObject* context = nullptr);

} // namespace OneClickScanner
