// sweepbarrow-decode: the one process in which a file's bytes reach an
// image, SVG or PDF decoder (DecodeHelper.h). By its arguments it renders
// the first page of the PDF open on its input (PdfPageWire.h), decodes the
// picture open there for the preview, or decodes a screen's icons
// (PictureWire.h, PictureHelper.h); the program starts it and kills it at
// its deadline. It holds itself to an address space of
// PdfPage::memoryLimit beyond what it holds once started, to a few
// seconds of processor time, to no core file and no file written, ends
// with its parent, and says nothing.

#include "platform/PdfPage.h"
#include "platform/PdfPageWire.h"
#include "platform/PictureHelper.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>

#include <cerrno>
#include <cstring>
#include <new>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#include <sys/syscall.h>
#endif

namespace {

using namespace Platform::PdfPage;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool limitsAddressSpace = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool limitsAddressSpace = false;
#else
constexpr bool limitsAddressSpace = true;
#endif
#else
constexpr bool limitsAddressSpace = true;
#endif

[[noreturn]] void outOfMemory()
{
    ::_exit(Wire::exitOutOfMemory);
}

// The address-space limit set, 0 for none.
volatile sig_atomic_t g_limitMiB = 0;

// The address space held now in KiB, read with calls that are safe in a
// signal handler; -1 when it cannot be read (or off Linux).
long long vmSizeKiB()
{
#ifdef __linux__
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[4096];
    ssize_t have = 0;
    for (ssize_t n; have < ssize_t(sizeof(text)) - 1 && (n = ::read(fd, text + have, sizeof(text) - 1 - size_t(have))) > 0;)
        have += n;
    ::close(fd);
    text[have] = '\0';
    const char* at = std::strstr(text, "VmSize:");
    if (!at)
        return -1;
    at += 7;
    while (*at == ' ' || *at == '\t')
        ++at;
    long long kib = 0;
    for (; *at >= '0' && *at <= '9'; ++at)
        kib = kib * 10 + (*at - '0');
    return kib;
#else
    return -1;
#endif
}

// The PDF reader ends the process itself when an allocation fails: an
// end that comes with the address space near its limit is told apart as
// running out of memory.
void onFatalSignal(int)
{
    const long limit = g_limitMiB;
    const long long kib = vmSizeKiB();
    const long long held = kib < 0 ? -1 : kib / 1024;
    ::_exit(limit > 0 && held >= 0 && held * 4 >= limit * 3 ? Wire::exitOutOfMemory : Wire::exitFailed);
}

void catchFatalSignals()
{
    static char altStack[64 * 1024];
    stack_t ss{};
    ss.ss_sp = altStack;
    ss.ss_size = sizeof(altStack);
    ::sigaltstack(&ss, nullptr);
    struct sigaction sa {};
    sa.sa_handler = onFatalSignal;
    sa.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    for (const int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGILL, SIGTRAP, SIGFPE})
        ::sigaction(sig, &sa, nullptr);
}

void limitSelf()
{
    struct rlimit none {0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    ::setrlimit(RLIMIT_FSIZE, &none);
    // A backstop to the parent's deadline: processor time a little beyond it.
    const rlim_t seconds = rlim_t(deadlineMs / 1000 + 1);
    struct rlimit cpu {seconds, seconds + 1};
    ::setrlimit(RLIMIT_CPU, &cpu);
#ifdef __linux__
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() == 1)
        ::_exit(Wire::exitFailed);
    // Only the PDF, the output and /dev/null are open.
    ::syscall(SYS_close_range, 3U, ~0U, 0U);
#endif
    if (limitsAddressSpace) {
        const long long kib = vmSizeKiB();
        const long long now = kib < 0 ? -1 : kib * 1024;
        if (now > 0) {
            struct rlimit as {rlim_t(now + memoryLimit), rlim_t(now + memoryLimit)};
            if (::setrlimit(RLIMIT_AS, &as) == 0)
                g_limitMiB = sig_atomic_t((now + memoryLimit) / (1024 * 1024));
        }
    }
}

bool writeAll(const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(1, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

int renderPage()
{
    QFile file;
    if (::lseek(0, 0, SEEK_SET) != 0 || !file.open(0, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return Wire::exitDamaged;
    QPdfDocument doc;
    doc.load(&file);
    if (doc.status() != QPdfDocument::Status::Ready) {
        const QPdfDocument::Error error = doc.error();
        return error == QPdfDocument::Error::IncorrectPassword || error == QPdfDocument::Error::UnsupportedSecurityScheme
            ? Wire::exitEncrypted
            : Wire::exitDamaged;
    }
    if (doc.pageCount() < 1)
        return Wire::exitDamaged;
    const QSizeF points = doc.pagePointSize(0);
    if (points.isEmpty())
        return Wire::exitDamaged;
    const QSize target = points.scaled(QSizeF(maxSide, maxSide), Qt::KeepAspectRatio)
                             .toSize()
                             .expandedTo(QSize(1, 1))
                             .boundedTo(QSize(maxSide, maxSide));
    const QImage page = doc.render(0, target);
    if (page.isNull())
        return Wire::exitFailed;
    // Pages are transparent where nothing is drawn: put them on white.
    QImage flat(page.size().boundedTo(QSize(maxSide, maxSide)), QImage::Format_RGB32);
    if (flat.isNull())
        return Wire::exitOutOfMemory;
    flat.fill(Qt::white);
    QPainter(&flat).drawImage(0, 0, page);
    Wire::Header header{};
    std::memcpy(header.magic, Wire::magic, sizeof(header.magic));
    header.width = quint32(flat.width());
    header.height = quint32(flat.height());
    header.pages = quint32(doc.pageCount());
    if (!writeAll(reinterpret_cast<const char*>(&header), sizeof(header)))
        return Wire::exitFailed;
    for (int y = 0; y < flat.height(); ++y) {
        if (!writeAll(reinterpret_cast<const char*>(flat.constScanLine(y)), size_t(flat.width()) * 4))
            return Wire::exitFailed;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // --first-page | --picture HINT SIDE | --icons SIDE
    const Platform::PictureHelper::Mode mode = Platform::PictureHelper::modeOf(argc, argv);
    if (mode.kind == Platform::PictureHelper::Kind::none)
        return 64;
    limitSelf();
    std::set_new_handler(outOfMemory);
    catchFatalSignals();
    const int result = Platform::PictureHelper::runAll(mode, renderPage);
    // Ends without running exit handlers: nothing is left to say.
    ::_exit(result);
}
