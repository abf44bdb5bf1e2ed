#pragma once
// Runs one external program with an argument list (never through a shell)
// and collects its output. Both outputs are drained while it runs, so a
// talkative program never stalls on a full pipe. At the time-out the
// program (and whatever it started in its own process group) is asked to
// terminate, given 200 ms, then killed; it is always reaped. Nothing is
// printed. Callable from any thread.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Platform {

struct ProcessResult {
    bool started = false;     // false: the program could not be started
    bool timedOut = false;    // the time-out came before the program ended
    bool exitedNormally = false;
    int exitCode = -1;        // valid when exitedNormally
    int exitSignal = 0;       // the ending signal otherwise
    QByteArray standardOutput;
    QByteArray standardError;
    bool outputTruncated = false; // more than the cap arrived; the rest was dropped
};

// Output beyond this many bytes (per stream) is read and dropped.
inline constexpr qint64 defaultOutputCap = qint64(256) * 1024 * 1024;

// The grace between the terminate request and the kill.
inline constexpr int terminateGraceMilliseconds = 200;

// `timeoutSeconds` <= 0 means no time-out. Standard input reads from
// /dev/null. `program` is an absolute path.
ProcessResult runProcess(const QString& program, const QStringList& arguments, double timeoutSeconds,
                         qint64 outputCap = defaultOutputCap);

} // namespace Platform
