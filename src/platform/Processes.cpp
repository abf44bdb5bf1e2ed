// Processes, the parts every system shares: our own pid and running a
// tool for its output. The rest lives in ProcessesLinux.cpp and
// ProcessesMac.cpp.

#include "platform/Processes.h"

#include "platform/ProcessesSystem.h"

#include <QFile>
#include <QList>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <ctime>
#include <unistd.h>

#include <vector>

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
    QList<QByteArray> argStore;
    argStore.append(QFile::encodeName(program));
    for (const QString& a : arguments)
        argStore.append(a.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    QList<QByteArray> envStore = toolEnvironment();
    std::vector<char*> envp;
    for (QByteArray& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    int fds[2];
    if (!openToolPipe(fds))
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    const int rc = ::posix_spawn(&child, argStore.first().constData(), &actions, nullptr,
                                 argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return std::nullopt;
    }
    QByteArray output;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        output.append(buffer, qsizetype(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A program that could not be executed after the spawn (glibc reports
    // most such failures through rc) exits with 127 and no output.
    if (output.isEmpty() && WIFEXITED(status) && WEXITSTATUS(status) == 127)
        return std::nullopt;
    return output;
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
