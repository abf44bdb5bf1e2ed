#include "platform/PdfPage.h"

#include "platform/PdfPageWire.h"
#include "platform/ProcessRunner.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <climits>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace Platform::PdfPage {

namespace {

QMutex g_hookMutex;
std::function<void(pid_t)> g_startedHook;

// The page in what the helper handed back: the header, checked before
// anything is allocated for the pixels, then exactly the pixels it
// declares. False for anything else.
bool takePage(const QByteArray& answer, Rendered& out)
{
    Wire::Header header{};
    if (answer.size() < qsizetype(sizeof(header)))
        return false;
    std::memcpy(&header, answer.constData(), sizeof(header));
    if (std::memcmp(header.magic, Wire::magic, sizeof(header.magic)) != 0)
        return false;
    if (header.width < 1 || header.height < 1 || header.width > quint32(maxSide) || header.height > quint32(maxSide)
        || header.pages < 1 || header.pages > quint32(INT_MAX))
        return false;
    const qint64 pixelBytes = qint64(header.width) * header.height * 4;
    if (qint64(answer.size()) != qint64(sizeof(header)) + pixelBytes)
        return false;
    QImage image(int(header.width), int(header.height), QImage::Format_RGB32);
    if (image.isNull() || image.bytesPerLine() != qsizetype(header.width) * 4)
        return false;
    std::memcpy(image.bits(), answer.constData() + sizeof(header), size_t(pixelBytes));
    out.image = std::move(image);
    out.pages = int(header.pages);
    return true;
}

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
    const QString beside = folder + QStringLiteral("/sweepbarrow-pdf-page");
    if (QFileInfo(beside).isExecutable())
        return beside;
#if defined(SWEEP_PDF_PAGE_HELPER) && defined(SWEEP_BUILD_DIR)
    // Where the build put it, only for a program of that build (its
    // tests): an installed program never runs what a path it was built
    // at holds on another machine, or after the build is gone.
    const QString build = QFileInfo(QStringLiteral(SWEEP_BUILD_DIR)).canonicalFilePath();
    if (!build.isEmpty() && (folder == build || folder.startsWith(build + QLatin1Char('/'))))
        return QStringLiteral(SWEEP_PDF_PAGE_HELPER);
#endif
    return QString();
}

Rendered renderFirstPage(int fd, const ScanStop& stop)
{
    Rendered out;
    out.end = End::noHelper;
    const QString helper = helperPath();
    if (helper.isEmpty() || stop.stopRequested()) {
        out.end = stop.stopRequested() ? End::stopped : End::noHelper;
        return out;
    }
    // A copy of the descriptor numbered 3 or above (one of 0 to 2 would be
    // overwritten by the child's other outputs), read from its start.
    const int input = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (input < 0 || ::lseek(input, 0, SEEK_SET) != 0) {
        if (input >= 0)
            ::close(input);
        return out;
    }
    ProcessOptions options;
    options.timeoutSeconds = deadlineMs / 1000.0;
    options.terminateGraceMs = 0;
    // A byte beyond the largest page makes the answer invalid.
    options.outputCap = qint64(sizeof(Wire::Header)) + qint64(maxSide) * maxSide * 4 + 1;
    options.standardInputFd = input;
    options.stop = stop;
    {
        QMutexLocker lock(&g_hookMutex);
        options.started = g_startedHook;
    }
    const ProcessResult run = runProcess(helper, {QStringLiteral("--first-page")}, options);
    ::close(input);

    if (!run.started)
        out.end = End::noHelper;
    else if (run.stopped)
        out.end = End::stopped;
    else if (run.timedOut)
        out.end = End::tooSlow;
    else if (!run.exitedNormally)
        // The processor time limit is the deadline's backstop.
        out.end = run.exitSignal == SIGXCPU ? End::tooSlow : End::failed;
    else if (run.exitCode == Wire::exitNotPdf)
        out.end = End::notPdf;
    else if (run.exitCode == Wire::exitOutOfMemory)
        out.end = End::tooLarge;
    else if (run.exitCode == 0 && !run.outputTruncated && takePage(run.standardOutput, out))
        out.end = End::page;
    else
        out.end = End::failed;
    return out;
}

QString reasonText(End end)
{
    switch (end) {
    case End::tooLarge:
        return QStringLiteral("PDF 页面所需内存超出上限，未生成预览");
    case End::tooSlow:
        return QStringLiteral("PDF 页面 5 秒内未能生成，已停止");
    case End::failed:
        return QStringLiteral("PDF 页面未能生成，文件可能已损坏");
    case End::noHelper:
        return QStringLiteral("无法启动 PDF 预览");
    case End::page:
    case End::notPdf:
    case End::stopped:
        break;
    }
    return QString();
}

void setStartedHookForTesting(std::function<void(pid_t)> hook)
{
    QMutexLocker lock(&g_hookMutex);
    g_startedHook = std::move(hook);
}

} // namespace Platform::PdfPage
