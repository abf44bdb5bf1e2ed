#include "platform/DecodeHelper.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutex>

#include <fcntl.h>
#include <unistd.h>

namespace Platform::DecodeHelper {

namespace {

QMutex g_hookMutex;
std::function<void(pid_t)> g_startedHook;

} // namespace

QString helperPath()
{
    // The running program's folder, links resolved.
    const QString self = QCoreApplication::instance()
        ? QCoreApplication::applicationFilePath()
        : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (self.isEmpty())
        return QString();
    const QString folder = QFileInfo(self).absolutePath();
    const QString beside = folder + QLatin1Char('/') + QLatin1String(fileName);
    if (QFileInfo(beside).isExecutable())
        return beside;
#if defined(SWEEP_DECODE_HELPER) && defined(SWEEP_BUILD_DIR)
    // Where the build put it, only for a program of that build (its
    // tests): an installed program never runs what a path it was built
    // at holds on another machine, or after the build is gone.
    const QString build = QFileInfo(QStringLiteral(SWEEP_BUILD_DIR)).canonicalFilePath();
    if (!build.isEmpty() && (folder == build || folder.startsWith(build + QLatin1Char('/'))))
        return QStringLiteral(SWEEP_DECODE_HELPER);
#endif
    return QString();
}

ProcessResult run(const QStringList& arguments, int inputFd, qint64 offset, int timeoutMs, qint64 outputCap,
                  const ScanStop& stop, int outputFd)
{
    ProcessResult none;
    const QString helper = helperPath();
    if (helper.isEmpty() || stop.stopRequested())
        return none;
    // A copy of the descriptor numbered 3 or above (one of 0 to 2 would be
    // overwritten by the child's other outputs), read from `offset`.
    const int input = ::fcntl(inputFd, F_DUPFD_CLOEXEC, 3);
    if (input < 0 || ::lseek(input, off_t(offset), SEEK_SET) != off_t(offset)) {
        if (input >= 0)
            ::close(input);
        return none;
    }
    ProcessOptions options;
    options.timeoutSeconds = timeoutMs / 1000.0;
    options.terminateGraceMs = 0;
    options.outputCap = outputCap;
    options.standardInputFd = input;
    options.standardOutputFd = outputFd;
    options.stop = stop;
    {
        QMutexLocker lock(&g_hookMutex);
        options.started = g_startedHook;
    }
    ProcessResult result = runProcess(helper, arguments, options);
    ::close(input);
    return result;
}

void setStartedHookForTesting(std::function<void(pid_t)> hook)
{
    QMutexLocker lock(&g_hookMutex);
    g_startedHook = std::move(hook);
}

} // namespace Platform::DecodeHelper
