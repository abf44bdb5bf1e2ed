#pragma once
// Every process of the system with its CPU and memory share, its command
// line and the TCP ports it listens on (read with `ps` and `lsof`), and
// ending one process on request.
//
// Ending a process is checked against what the last scan saw: the pid must
// have been listed and must still belong to the same program (same
// executable, same start time), or nothing is sent. Ending several reads
// the session once for all of them.

#include "model/AppRecords.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

namespace MonitorService {

// Lower-case words that mark a process as belonging to an AI tool, in the
// order they are tried.
const QStringList& aiKeywords();
// Exact names of operating-system processes that are never ended.
const QSet<QString>& systemNames();
// The program's own process id, read on every call.
qint32 selfPID();

// All processes, highest CPU share first (equal shares keep `ps` order).
// The CPU share is the recent one (Linux: two readings of the processes'
// CPU time about 250 ms apart, as top shows it); memory as ps gives it.
// Never fails: a tool that cannot run gives no items (ps) or no ports (lsof).
// Blocks while `ps` and `lsof` run (no time-out).
MonitorScanResult scan();

// Ends processes as a screen listed them: for each one SIGTERM, and
// SIGKILL only when SIGTERM could not be sent; true for each one a signal
// was accepted for. Nothing is sent to a pid <= 0, the program itself, a
// process whose executable name is in systemNames() (one `ps` names them
// all), a process the platform protects (Platform::processGuard, judged on
// one reading of the session for the whole list: on Linux pid 1, kernel
// threads, other users' processes, zombies, login session leaders, the
// user manager and what it runs in session.slice or init.scope,
// session-critical programs, what the session started), a pid the last
// scan (possibly another screen's) did not list or listed with another
// command line or start time, so a row shown from an older scan never
// ends the program that took its pid since, even one started again with
// the same command line, or a pid that now belongs to another program (or
// has become a zombie). Each process is decided once, from its row and
// that scan together, before anything is checked: a scan stored while the
// checks run changes nothing about which process a signal may reach.
// Blocks while `ps` runs and the session is read: call it off the GUI
// thread. Does not wait for the processes to end.
QList<bool> terminate(const QList<ProcessPortItem>& items);
// The same for one row.
bool terminate(const ProcessPortItem& item);

// Parsing of the tools' output, exposed for tests.
namespace detail {

struct RawProc {
    qint32 pid = 0;
    double cpu = 0;
    double mem = 0;
    QString name;
    QString args;
};

// Lines of `ps -axo pid=,pcpu=,pmem=,args=`.
QList<RawProc> parseProcessLines(const QStringList& lines);
// The last path component of a command line, as a path: the text after
// the last "/" that is not at the end ("" for "").
QString nameFromArgs(const QString& args);
// Lines of `lsof -nP -iTCP -sTCP:LISTEN`: (pid, port) pairs in output order.
QList<std::pair<qint32, int>> parsePorts(const QStringList& lines);

// Tests: runs `hook` in terminate() right after the processes to end have
// been decided, before anything is checked or sent (empty: nothing).
void setDecidedHookForTesting(std::function<void()> hook);

} // namespace detail

} // namespace MonitorService
