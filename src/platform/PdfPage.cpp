#include "platform/PdfPage.h"

#include "platform/PdfPageWire.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Platform::PdfPage {

namespace {

QMutex g_hookMutex;
std::function<void(pid_t)> g_startedHook;

// A copy of `fd` numbered 3 or above, closed on exec (a descriptor of 0 or
// 1 would be overwritten by the other's dup2 in the child).
int highCopy(int fd)
{
    return ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
}

void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Starts the helper with `pdfFd` as its input and `outFd` as its output,
// its errors to /dev/null; -1 when it cannot start.
pid_t spawnHelper(const QByteArray& helper, int pdfFd, int outFd)
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    if (::posix_spawn_file_actions_init(&actions) != 0)
        return -1;
    if (::posix_spawnattr_init(&attr) != 0) {
        ::posix_spawn_file_actions_destroy(&actions);
        return -1;
    }
    ::posix_spawn_file_actions_adddup2(&actions, pdfFd, 0);
    ::posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The child starts with no signal blocked and the usual dispositions.
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXCPU);
    sigaddset(&defaults, SIGTERM);
    ::posix_spawnattr_setsigmask(&attr, &none);
    ::posix_spawnattr_setsigdefault(&attr, &defaults);
    ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char* const argv[] = {const_cast<char*>(helper.constData()), const_cast<char*>("--first-page"), nullptr};
    pid_t pid = -1;
    if (::posix_spawn(&pid, helper.constData(), &actions, &attr, argv, environ) != 0)
        pid = -1;
    ::posix_spawnattr_destroy(&attr);
    ::posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Reads what the child hands back; ends at the end of its output, at the
// deadline, or when stopped.
class Reader {
public:
    enum class Outcome { ended, tooSlow, stopped, invalid };

    Outcome run(int fd, const QElapsedTimer& clock, const ScanStop& stop)
    {
        for (;;) {
            if (stop.stopRequested())
                return Outcome::stopped;
            const qint64 left = deadlineMs - clock.elapsed();
            if (left <= 0)
                return Outcome::tooSlow;
            pollfd p{fd, POLLIN, 0};
            const int ready = ::poll(&p, 1, int(qMin<qint64>(left, 20)));
            if (ready < 0 && errno != EINTR)
                return Outcome::invalid;
            if (ready <= 0)
                continue;
            char* into = nullptr;
            size_t room = 0;
            char spill[256];
            if (m_have < qint64(sizeof(Wire::Header))) {
                into = reinterpret_cast<char*>(&m_header) + m_have;
                room = sizeof(Wire::Header) - size_t(m_have);
            } else if (!m_image.isNull() && m_have < m_total) {
                into = reinterpret_cast<char*>(m_image.bits()) + (m_have - qint64(sizeof(Wire::Header)));
                room = size_t(m_total - m_have);
            } else {
                // Anything beyond the page makes the answer invalid.
                into = spill;
                room = sizeof(spill);
            }
            const ssize_t n = ::read(fd, into, room);
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (n < 0)
                return Outcome::invalid;
            if (n == 0)
                return Outcome::ended;
            if (into == spill)
                return Outcome::invalid;
            m_have += n;
            if (m_have == qint64(sizeof(Wire::Header)) && !startImage())
                return Outcome::invalid;
        }
    }

    bool complete() const { return !m_image.isNull() && m_have == m_total; }
    QImage image() const { return m_image; }
    int pages() const { return int(m_header.pages); }

private:
    // Checks the header before anything is allocated for the pixels.
    bool startImage()
    {
        if (std::memcmp(m_header.magic, Wire::magic, sizeof(m_header.magic)) != 0)
            return false;
        if (m_header.width < 1 || m_header.height < 1 || m_header.width > quint32(maxSide)
            || m_header.height > quint32(maxSide) || m_header.pages < 1 || m_header.pages > quint32(INT_MAX))
            return false;
        m_image = QImage(int(m_header.width), int(m_header.height), QImage::Format_RGB32);
        if (m_image.isNull() || m_image.bytesPerLine() != qsizetype(m_header.width) * 4)
            return false;
        m_total = qint64(sizeof(Wire::Header)) + qint64(m_image.sizeInBytes());
        return true;
    }

    Wire::Header m_header{};
    QImage m_image;
    qint64 m_have = 0;
    qint64 m_total = -1;
};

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
    int pipeFds[2] = {-1, -1};
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return out;
    int readEnd = pipeFds[0];
    int writeEnd = highCopy(pipeFds[1]);
    ::close(pipeFds[1]);
    int input = highCopy(fd);
    if (writeEnd < 0 || input < 0 || ::lseek(input, 0, SEEK_SET) != 0) {
        closeFd(readEnd);
        closeFd(writeEnd);
        closeFd(input);
        return out;
    }
    QElapsedTimer clock;
    clock.start();
    const pid_t pid = spawnHelper(QFile::encodeName(helper), input, writeEnd);
    // Only the child holds the write end now: its end is the pipe's end.
    closeFd(writeEnd);
    closeFd(input);
    if (pid <= 0) {
        closeFd(readEnd);
        return out;
    }
    {
        std::function<void(pid_t)> hook;
        {
            QMutexLocker lock(&g_hookMutex);
            hook = g_startedHook;
        }
        if (hook)
            hook(pid);
    }

    Reader reader;
    Reader::Outcome outcome = reader.run(readEnd, clock, stop);
    closeFd(readEnd);
    // The child has handed back all it will: it is given until the
    // deadline to end, and is killed otherwise (it is ours and not yet
    // waited for, so its pid names it).
    int status = 0;
    bool reaped = false;
    if (outcome == Reader::Outcome::ended) {
        for (;;) {
            const pid_t got = ::waitpid(pid, &status, WNOHANG);
            if (got == pid) {
                reaped = true;
                break;
            }
            if (got < 0 && errno != EINTR)
                break;
            if (stop.stopRequested()) {
                outcome = Reader::Outcome::stopped;
                break;
            }
            if (clock.elapsed() >= deadlineMs) {
                outcome = Reader::Outcome::tooSlow;
                break;
            }
            ::usleep(2000);
        }
    }
    if (!reaped) {
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }

    switch (outcome) {
    case Reader::Outcome::stopped:
        out.end = End::stopped;
        return out;
    case Reader::Outcome::tooSlow:
        out.end = End::tooSlow;
        return out;
    case Reader::Outcome::invalid:
        out.end = End::failed;
        return out;
    case Reader::Outcome::ended:
        break;
    }
    if (WIFSIGNALED(status)) {
        // The processor time limit is the deadline's backstop.
        out.end = WTERMSIG(status) == SIGXCPU ? End::tooSlow : End::failed;
        return out;
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == Wire::exitNotPdf)
        out.end = End::notPdf;
    else if (code == Wire::exitOutOfMemory)
        out.end = End::tooLarge;
    else if (code == 0 && reader.complete()) {
        out.end = End::page;
        out.image = reader.image();
        out.pages = reader.pages();
    } else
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
