#pragma once
// Processes of the system: who a pid is (executable and start time), when
// it started, whether it has ended, signals that reach only the process
// that was meant, and the plain run of a system tool whose output is read
// to its end.
//
// Linux reads /proc; macOS asks libproc. Every function may be called from
// any thread and holds no state.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace Platform {

#ifdef Q_OS_LINUX
// The first `limit` bytes of a small file of /proc (their stat size is
// 0), through the bounded reader; empty when it cannot be read.
QByteArray readProcFile(const QByteArray& path, qsizetype limit);
#endif

// The program's own process id.
qint32 currentProcessId();

// What tells one process apart from a later one that reuses its pid.
struct ProcessIdentity {
    qint32 pid = 0;
    // Absolute path of the executable; empty when the system does not let
    // us read it (another user's process).
    QString executable;
    // Start time in the system's own unit (Linux: clock ticks since boot;
    // macOS: microseconds since 1970).
    quint64 startTime = 0;

    bool operator==(const ProcessIdentity&) const = default;
};

// The identity of a live process (a zombie included); absent when there is
// no such process or it cannot be read.
std::optional<ProcessIdentity> processIdentity(qint32 pid);

// The present moment in the unit of ProcessIdentity::startTime. A process
// whose start time is later than a reading taken before a list was made
// cannot be the process that list showed under its pid.
quint64 processClockNow();

// When the process started; absent when it cannot be read.
std::optional<QDateTime> processStartDate(qint32 pid);

// The real user id that owns the process; absent when unknown.
std::optional<quint32> processOwner(qint32 pid);

// True only when the process no longer exists: kill(pid, 0) fails with
// ESRCH, or (Linux) the process is a zombie. A process we may not signal
// (EPERM) has not ended. pid <= 0 counts as ended.
bool processHasEnded(qint32 pid);

enum class SignalOutcome {
    Delivered,      // the signal was accepted
    NotSameProcess, // the pid is gone (or a zombie) or now belongs to another program: nothing sent
    Failed          // the system refused the signal (for example EPERM)
};

// Sends the signal only when the pid still belongs to the process that
// `expected` describes (same executable and start time). On Linux the
// check and the signal go through one pidfd, so a pid reused in between
// cannot receive it.
SignalOutcome signalProcess(const ProcessIdentity& expected, int signal);

// Runs a system tool through the one process runner (an argument list, no
// shell, standard input on the null device, standard error dropped) and
// returns its standard output read to the end. The numeric locale of the
// tool is "C" so that decimal numbers always use a point. No time-out; the
// tool is always reaped. Absent when it cannot be started.
std::optional<QByteArray> runToolOutput(const QString& program, const QStringList& arguments);

// The non-empty lines of a tool's output, each decoded from UTF-8 on its
// own: bytes that are not UTF-8 spoil only their own line (they become
// U+FFFD), never the whole output.
QStringList decodeLines(const QByteArray& output);

} // namespace Platform
