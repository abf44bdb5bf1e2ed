// Processes, the parts every system shares: our own pid and running a
// tool for its output (through the one process runner). The rest lives in
// ProcessesLinux.cpp and ProcessesMac.cpp.

#include "platform/Processes.h"

#include "platform/ProcessRunner.h"

#include <QList>

#include <unistd.h>

extern char** environ;

namespace Platform {

qint32 currentProcessId()
{
    return qint32(::getpid());
}

namespace {

// The environment handed to a tool: ours, with the numeric locale fixed
// to "C" (LC_ALL would override it, so its value moves to LC_CTYPE, the
// one other category the tools' output depends on).
QList<QByteArray> toolEnvironment()
{
    QList<QByteArray> env;
    QByteArray lcAll;
    bool hasCtype = false;
    for (char** e = environ; e && *e; ++e) {
        const QByteArray entry(*e);
        if (entry.startsWith("LC_ALL=")) {
            lcAll = entry.mid(7);
            continue;
        }
        if (entry.startsWith("LC_NUMERIC="))
            continue;
        if (entry.startsWith("LC_CTYPE="))
            hasCtype = true;
        env.append(entry);
    }
    if (!lcAll.isEmpty() && !hasCtype)
        env.append("LC_CTYPE=" + lcAll);
    env.append("LC_NUMERIC=C");
    return env;
}

} // namespace

std::optional<QByteArray> runToolOutput(const QString& program, const QStringList& arguments)
{
    if (program.isEmpty())
        return std::nullopt;
    ProcessOptions options;
    options.environment = toolEnvironment();
    const ProcessResult run = runProcess(program, arguments, options);
    if (!run.started)
        return std::nullopt;
    // A program that could not be executed after the spawn (glibc reports
    // most such failures at the spawn) exits with 127 and no output.
    if (run.standardOutput.isEmpty() && run.exitedNormally && run.exitCode == 127)
        return std::nullopt;
    return run.standardOutput;
}

QStringList decodeLines(const QByteArray& output)
{
    QStringList lines;
    qsizetype start = 0;
    while (start < output.size()) {
        qsizetype end = output.indexOf('\n', start);
        if (end < 0)
            end = output.size();
        if (end > start)
            lines.append(QString::fromUtf8(output.constData() + start, end - start));
        start = end + 1;
    }
    return lines;
}

} // namespace Platform
