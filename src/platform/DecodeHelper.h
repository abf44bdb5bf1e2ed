#pragma once
// The decoding helper, as the program runs it: sweepbarrow-decode is the
// one child in which a file's bytes reach an image, SVG or PDF decoder
// (application and theme icons, the preview's pictures and PDF pages). It
// is handed an open file as its input and nothing else of the program's,
// holds itself to an address-space cap and a processor-time limit, and
// writes its answer to a pipe. It runs through the program's one process
// runner (ProcessRunner.h): killed (SIGKILL, then reaped) at its deadline
// and at once when the caller's stop token is stopped (a screen or the
// preview is left, the program quits).
//
// Call from a worker thread.

#include "platform/ProcessRunner.h"
#include "platform/ScanStop.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include <csignal>

#include <sys/types.h>

namespace Platform::DecodeHelper {

// Runs the helper with `arguments`, its input a copy of `inputFd` (a
// regular file) read from `offset`, killed after `timeoutMs`; output past
// `outputCap` bytes makes the answer truncated. With an `outputFd` (a
// memory file of the caller's, of a size it set and sealed) that is its
// output in place of the pipe. `started` of the result is false when
// there is no helper or the stop came first.
ProcessResult run(const QStringList& arguments, int inputFd, qint64 offset, int timeoutMs, qint64 outputCap,
                  const ScanStop& stop, int outputFd = -1);

// How a run ended where that alone decides it (`End` is the caller's own
// kind of ending): no helper, stopped, past its deadline, or killed; at
// the processor time limit (the deadline's backstop) as past it. A run
// that ended with an exit status is the caller's to look at: nullopt.
template <typename End>
std::optional<End> endOfRun(const ProcessResult& run, const ScanStop& stop)
{
    if (!run.started)
        return stop.stopRequested() ? End::stopped : End::noHelper;
    if (run.stopped)
        return End::stopped;
    if (run.timedOut)
        return End::tooSlow;
    if (!run.exitedNormally)
        return run.exitSignal == SIGXCPU ? End::tooSlow : End::failed;
    return std::nullopt;
}

// Where the helper is: beside the running program, else, for a program
// run from inside the build (its tests), where the build put it; "" when
// there is none.
QString helperPath();

// The helper's file name.
inline constexpr const char* fileName = "sweepbarrow-decode";

// For tests: called on the worker with each helper's pid once it runs.
void setStartedHookForTesting(std::function<void(pid_t)> hook);

} // namespace Platform::DecodeHelper
