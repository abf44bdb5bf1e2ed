#include "engines/AutostartRunner.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QUuid>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace AutostartRunner {

namespace {

using Clock = std::chrono::steady_clock;

QString errorText(int code)
{
    return qt_error_string(code);
}

// Creates a new file for the command's output: never an existing name,
// never through a link, readable by the user alone.
int createOutputFile(const QByteArray& path)
{
    int fd;
    do {
        fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0)
        ::fchmod(fd, 0600);
    return fd;
}

// The whole content of the file behind fd, decoded as UTF-8; "" when it
// cannot be read or is not UTF-8.
QString readBack(int fd)
{
    if (fd < 0 || ::lseek(fd, 0, SEEK_SET) < 0)
        return QString(QLatin1String(""));
    QByteArray data;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            data.append(buffer, qsizetype(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return QString(QLatin1String(""));
        break;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(data);
    if (decoder.hasError())
        return QString(QLatin1String(""));
    if (text.isNull())
        text = QString(QLatin1String(""));
    return text;
}

// The user's temporary folder: TMPDIR as set (an absolute path), else the
// system's. A TMPDIR that does not exist makes the files fail to be
// created; it never falls back to another folder.
QString temporaryFolder()
{
    QString dir = qEnvironmentVariable("TMPDIR");
    if (!dir.startsWith(QLatin1Char('/')))
        dir = QDir::tempPath();
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return dir;
}

void closeQuietly(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Reaps the child without blocking. True when it has exited; status then
// holds its wait status (or -1 when it was reaped elsewhere).
bool tryReap(pid_t pid, int& waitStatus)
{
    for (;;) {
        const pid_t r = ::waitpid(pid, &waitStatus, WNOHANG);
        if (r == pid)
            return true;
        if (r == 0)
            return false;
        if (errno == EINTR)
            continue;
        waitStatus = -1;
        return true;
    }
}

void reapBlocking(pid_t pid, int& waitStatus)
{
    for (;;) {
        const pid_t r = ::waitpid(pid, &waitStatus, 0);
        if (r == pid)
            return;
        if (r < 0 && errno == EINTR)
            continue;
        waitStatus = -1;
        return;
    }
}

} // namespace

Result runProcess(const QString& exe, const QStringList& args, double timeoutSec)
{
    Result result;
    result.out = QString(QLatin1String(""));
    result.err = QString(QLatin1String(""));

    const QString folder = temporaryFolder();
    const QString stem = (folder == QLatin1String("/") ? QString() : folder)
        + QStringLiteral("/tolvra-auto-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QByteArray outPath = QFile::encodeName(stem + QStringLiteral(".out"));
    const QByteArray errPath = QFile::encodeName(stem + QStringLiteral(".err"));

    int outFd = folder.isEmpty() ? -1 : createOutputFile(outPath);
    int errFd = outFd >= 0 ? createOutputFile(errPath) : -1;
    if (outFd < 0 || errFd < 0) {
        if (outFd >= 0) {
            closeQuietly(outFd);
            ::unlink(outPath.constData());
        }
        result.err = QStringLiteral("无法创建命令输出临时文件");
        result.status = statusNotStarted;
        return result;
    }

    // Argument vector: the executable path, then the arguments as given.
    std::vector<QByteArray> storage;
    storage.reserve(size_t(args.size()) + 1);
    storage.push_back(QFile::encodeName(exe));
    for (const QString& a : args)
        storage.push_back(a.toUtf8());
    std::vector<char*> argv;
    argv.reserve(storage.size() + 1);
    for (QByteArray& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);

    // The child starts with no blocked signals and default dispositions.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    const int spawnError = ::posix_spawn(&pid, storage.front().constData(), &actions, &attr,
                                         argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);

    if (spawnError != 0) {
        closeQuietly(outFd);
        closeQuietly(errFd);
        ::unlink(outPath.constData());
        ::unlink(errPath.constData());
        result.err = errorText(spawnError);
        result.status = statusNotStarted;
        return result;
    }

    const double effective = timeoutSec < minimumTimeoutSec ? minimumTimeoutSec : timeoutSec;
    const auto deadline = Clock::now()
        + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(effective));

    int waitStatus = 0;
    bool exited = tryReap(pid, waitStatus);
    while (!exited && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pollIntervalMs));
        exited = tryReap(pid, waitStatus);
    }

    bool timedOut = false;
    if (!exited) {
        // pid is our own child and has not been reaped, so it cannot have
        // been reused by another process.
        timedOut = true;
        ::kill(pid, SIGTERM);
        std::this_thread::sleep_for(std::chrono::milliseconds(killGraceMs));
        exited = tryReap(pid, waitStatus);
        if (!exited) {
            ::kill(pid, SIGKILL);
            reapBlocking(pid, waitStatus);
        }
    }

    result.out = readBack(outFd);
    result.err = readBack(errFd);
    closeQuietly(outFd);
    closeQuietly(errFd);
    ::unlink(outPath.constData());
    ::unlink(errPath.constData());

    if (timedOut) {
        result.status = statusTimedOut;
    } else if (waitStatus == -1) {
        result.status = statusNotStarted;
    } else if (WIFEXITED(waitStatus)) {
        result.status = WEXITSTATUS(waitStatus);
    } else if (WIFSIGNALED(waitStatus)) {
        // Ended by a signal it was not sent by us: report the signal number,
        // which is never 0, so it always reads as a failure.
        result.status = WTERMSIG(waitStatus);
    } else {
        result.status = statusNotStarted;
    }
    return result;
}

} // namespace AutostartRunner
