#pragma once
// The running applications of the user, and quitting one of them.

#include "model/AppRecords.h"
#include "platform/RunningApplications.h"

namespace AppUsageScanner {

// Batch limit of the interface, like the other engines'; ending goes one
// application per terminate() call, so nothing enforces it here.
inline constexpr int maxBatch = 10;

// The running applications, without the program itself, without
// applications whose activation policy is prohibited and without those
// that have no bundle identifier; sorted by name (locale-aware, case
// insensitive; equal names keep the system's order). Never fails.
AppUsageScanResult scan();

// Asks applications to quit; when the request is refused, sends SIGKILL at
// once. True for each one asked. Nothing is sent to a protected item, a
// process that is protected now (the same rule as the processes list:
// Platform::processGuard, judged at the moment of acting on one reading
// of the session and of the processes for the whole list), an
// application that has quit, or a pid that now belongs to another program
// (different bundle identifier or launch date). Blocks while the session is read: call it off the GUI
// thread. Does not wait.
QList<bool> terminate(const QList<RunningAppItem>& items);
// The same for one application.
bool terminate(const RunningAppItem& item);

// True when the application has no bundle identifier or one of the system's
// own ("com.apple."), or its process must never be ended (the provider's
// isProtected: a session program, as the processes list protects it).
bool isProtected(const Platform::RunningApplication& app);

} // namespace AppUsageScanner
