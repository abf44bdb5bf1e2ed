#include "engines/AutostartRunner.h"
#include "platform/PathBytes.h"

#include "platform/BoundedRead.h"
#include "platform/ProcessRunner.h"
#include "platform/SystemErrorText.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AutostartRunner {

namespace {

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

// The content of the file behind fd (at most the runner's output cap),
// decoded as UTF-8; "" when it cannot be read or is not UTF-8.
QString readBack(int fd)
{
    if (fd < 0 || ::lseek(fd, 0, SEEK_SET) < 0)
        return QString(QLatin1String(""));
    Platform::BoundedReadOptions options;
    options.cap = Platform::defaultOutputCap;
    options.truncate = true;
    const Platform::FileRead read = Platform::readBoundedFd(fd, options);
    if (!read.ok())
        return QString(QLatin1String(""));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(read.data);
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

} // namespace

Result runProcess(const QString& exe, const QStringList& args, double timeoutSec)
{
    Result result;
    result.out = QString(QLatin1String(""));
    result.err = QString(QLatin1String(""));

    const QString folder = temporaryFolder();
    const QString stem = (folder == QLatin1String("/") ? QString() : folder)
        + QStringLiteral("/tolvra-auto-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QByteArray outPath = Platform::pathBytes(stem + QStringLiteral(".out"));
    const QByteArray errPath = Platform::pathBytes(stem + QStringLiteral(".err"));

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

    // Polled to its end, then asked to terminate and killed 200 ms later.
    Platform::ProcessOptions options;
    options.timeoutSeconds = timeoutSec < minimumTimeoutSec ? minimumTimeoutSec : timeoutSec;
    options.standardOutputFd = outFd;
    options.standardErrorFd = errFd;
    const Platform::ProcessResult run = Platform::runProcess(exe, args, options);
    if (!run.started) {
        closeQuietly(outFd);
        closeQuietly(errFd);
        ::unlink(outPath.constData());
        ::unlink(errPath.constData());
        result.err = Platform::systemErrorText(run.startError != 0 ? run.startError : ENOENT);
        result.status = statusNotStarted;
        return result;
    }

    result.out = readBack(outFd);
    result.err = readBack(errFd);
    closeQuietly(outFd);
    closeQuietly(errFd);
    ::unlink(outPath.constData());
    ::unlink(errPath.constData());

    if (run.timedOut) {
        result.status = statusTimedOut;
    } else if (run.exitedNormally) {
        result.status = run.exitCode;
    } else if (run.exitSignal != 0) {
        // Ended by a signal it was not sent by us: report the signal number,
        // which is never 0, so it always reads as a failure.
        result.status = run.exitSignal;
    } else {
        result.status = statusNotStarted;
    }
    return result;
}

} // namespace AutostartRunner
