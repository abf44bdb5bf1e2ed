#pragma once
// Runs one external command of the autostart engine (launchctl,
// osascript) with a time-out, through the platform's one process runner.
//
// The command's standard output and standard error go into two temporary
// files ("tolvra-auto-" + UUID + ".out" / ".err" in the temporary folder),
// created exclusively with mode 0600 and removed after reading. At the
// deadline the runner asks the command to terminate and kills it 200 ms
// later if it still runs. Only the child it started is ever signalled, and
// the child is always reaped.

#include <QString>
#include <QStringList>

namespace AutostartRunner {

// A time-out shorter than this is raised to it.
inline constexpr double minimumTimeoutSec = 1.0;

// Exit status when the command was ended at its time-out.
inline constexpr int statusTimedOut = -2;
// Exit status when the command could not be started.
inline constexpr int statusNotStarted = -1;

struct Result {
    QString out;      // standard output as UTF-8 ("" when not UTF-8)
    QString err;      // standard error as UTF-8, or why nothing started
    int status = statusNotStarted;
};

// Blocks the calling thread for at most max(timeoutSec, 1 s) plus the
// runner's 200 ms grace.
Result runProcess(const QString& exe, const QStringList& args, double timeoutSec);

} // namespace AutostartRunner
