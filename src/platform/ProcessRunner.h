#pragma once
// The one way the program runs an external program: an argument list
// (never through a shell), standard input on the null device, and its
// output collected (or a file of the caller's as its input). Both outputs are drained while it runs, so a talkative
// program never stalls on a full pipe; a caller may instead hand over a
// file of its own for either output. At the time-out the program (and
// whatever it started in its own process group) is asked to terminate,
// given 200 ms (or as the caller says), then killed; when the caller's stop token is stopped it
// is killed at once (the stop itself wakes the runner, which sleeps until
// output comes, the program ends, the stop or the deadline); without either it is waited for to its end. It is
// always reaped: a killed program that the kernel holds for 100 ms (state
// D, as one waiting in a read from a file system that does not answer),
// or that has not ended within 2 s, is collected in the background
// (ChildReaper.h), so that nobody waits for it. Nothing is printed. Callable from any thread.

#include <QByteArray>
#include <QString>
#include <QList>
#include <QStringList>

#include "platform/ScanStop.h"

#include <functional>
#include <optional>

#include <sys/types.h>

namespace Platform {

struct ProcessResult {
    bool started = false;     // false: the program could not be started
    int startError = 0;       // why not (an errno value), when known
    bool timedOut = false;    // the time-out came before the program ended
    bool stopped = false;     // the stop token was stopped before the program ended
    bool exitedNormally = false;
    int exitCode = -1;        // valid when exitedNormally
    int exitSignal = 0;       // the ending signal otherwise
    QByteArray standardOutput;
    QByteArray standardError;
    bool outputTruncated = false; // more than the cap arrived; the rest was dropped
    // Killed, it was held in the kernel (a read of a file system that does
    // not answer): it is collected in the background once it ends;
    // exitSignal says SIGKILL.
    bool collectedLater = false;
};

// Output beyond this many bytes (per stream) is read and dropped.
inline constexpr qint64 defaultOutputCap = qint64(256) * 1024 * 1024;

// The grace between the terminate request and the kill.
inline constexpr int terminateGraceMilliseconds = 200;

struct ProcessOptions {
    // <= 0: no time-out, the program is waited for to its end.
    double timeoutSeconds = 0;
    qint64 outputCap = defaultOutputCap;
    // An open descriptor of the caller's (a file) that receives the
    // program's standard output or error in place of a pipe; the matching
    // field of the result then stays empty. -1: collected through a pipe.
    int standardOutputFd = -1;
    int standardErrorFd = -1;
    // An open descriptor of the caller's that is the program's standard
    // input (read from where it stands). -1: the null device.
    int standardInputFd = -1;
    // Between the terminate request at the time-out and the kill; 0: the
    // program is killed at the time-out, with no request.
    int terminateGraceMs = terminateGraceMilliseconds;
    // Once it is stopped, the program is killed at once: the stop wakes
    // the runner.
    ScanStop stop;
    // Called with the program's pid once it runs (tests).
    std::function<void(pid_t)> started;
    // The program's whole environment ("NAME=value" entries); ours when
    // absent.
    std::optional<QList<QByteArray>> environment;
};

// `program` is an absolute path.
ProcessResult runProcess(const QString& program, const QStringList& arguments, const ProcessOptions& options);

// The same with a time-out (<= 0: none) and an output cap, both outputs
// collected, our environment.
ProcessResult runProcess(const QString& program, const QStringList& arguments, double timeoutSeconds,
                         qint64 outputCap = defaultOutputCap);

} // namespace Platform
