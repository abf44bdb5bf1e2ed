#include "platform/PictureHelper.h"

#include "platform/PictureDecoder.h"
#include "platform/PictureWire.h"

#include <QGuiApplication>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <csignal>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace Platform::PictureHelper {

namespace {

namespace Wire = Pictures::Wire;
using Pictures::Picture;
using Pictures::Status;

// The most pixels on a side a caller may ask for.
constexpr int maxSide = 4096;

// Text in an SVG is drawn with the system's fonts, which only a GUI
// application gives; making one costs a few milliseconds, so it is made
// only once a picture needs it (the decoding runs on the main thread, as
// making it must).
std::optional<QGuiApplication> g_gui;

void needGui()
{
    if (g_gui)
        return;
    static int guiArgc = 3;
    static char arg0[] = "sweepbarrow-decode", arg1[] = "-platform", arg2[] = "offscreen";
    static char* guiArgv[] = {arg0, arg1, arg2, nullptr};
    g_gui.emplace(guiArgc, guiArgv);
}

// Whether bytes that may be an SVG may draw text (or say nothing of it in
// their first bytes): any that name text at all.
bool mayDrawText(const QByteArray& bytes, const QByteArray& hint)
{
    return Pictures::looksLikeSvg(bytes, hint) && bytes.contains("text");
}

// Exactly `size` bytes moved by `step` (a read or a write of one
// descriptor), retried where interrupted; false at an end or on an error.
template <typename Data, typename Step>
bool moveAll(Data* data, size_t size, Step step)
{
    for (size_t at = 0; at < size;) {
        const ssize_t n = step(data + at, size - at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += size_t(n);
    }
    return true;
}

// Exactly `size` bytes of the input; false at its end or on an error.
bool readAll(char* data, size_t size)
{
    return moveAll(data, size, [](char* d, size_t n) { return ::read(0, d, n); });
}

// An answer's header, and the image whose pixels follow it (in a format
// of 32 bits; none but for a picture). False when it cannot be made.
bool answerOf(const Picture& picture, Wire::Answer& answer, QImage& image)
{
    answer = Wire::Answer{};
    std::memcpy(answer.magic, Wire::answerMagic, sizeof(answer.magic));
    answer.status = quint32(picture.status);
    image = QImage();
    if (picture.status == Status::picture && !picture.image.isNull()) {
        image = picture.image;
        if (!Wire::answerFormat(quint32(image.format())))
            image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        if (image.isNull())
            return false;
        answer.format = quint32(image.format());
        answer.width = quint32(image.width());
        answer.height = quint32(image.height());
    } else if (picture.status == Status::picture) {
        answer.status = quint32(Status::unreadable);
    }
    return true;
}

// The header and the pixels, row after row, at `out`.
void putAnswer(const Wire::Answer& answer, const QImage& image, char* out)
{
    std::memcpy(out, &answer, sizeof(answer));
    const size_t rowBytes = size_t(image.width()) * 4;
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(out + sizeof(answer) + rowBytes * size_t(y), image.constScanLine(y), rowBytes);
}

qint64 answerBytes(const QImage& image)
{
    return qint64(sizeof(Wire::Answer)) + qint64(image.width()) * image.height() * 4;
}

// An answer, written to the output at once (the reader wakes once for it).
bool writeAnswer(const Picture& picture)
{
    Wire::Answer answer;
    QImage image;
    if (!answerOf(picture, answer, image))
        return false;
    QByteArray out(qsizetype(answerBytes(image)), Qt::Uninitialized);
    putAnswer(answer, image, out.data());
    return writeAll(out.constData(), size_t(out.size()));
}

[[noreturn]] void onDeadline(int)
{
    ::_exit(Wire::exitTooSlow);
}

// Arms (or, with 0, disarms) the deadline of one icon.
void armDeadline(int ms)
{
    struct itimerval timer {};
    timer.it_value.tv_sec = ms / 1000;
    timer.it_value.tv_usec = (ms % 1000) * 1000;
    ::setitimer(ITIMER_REAL, &timer, nullptr);
}

int decodeIcons(int side)
{
    struct sigaction sa {};
    sa.sa_handler = onDeadline;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGALRM, &sa, nullptr);
    const Pictures::Caps caps = Pictures::iconCaps(side);
    for (;;) {
        Wire::Request request{};
        const ssize_t first = ::read(0, &request, sizeof(request));
        if (first == 0)
            return 0; // every request answered
        if (first < 0 || (size_t(first) < sizeof(request)
                          && !readAll(reinterpret_cast<char*>(&request) + first, sizeof(request) - size_t(first))))
            return Wire::exitFailed;
        if (std::memcmp(request.magic, Wire::requestMagic, sizeof(request.magic)) != 0 || request.bytes > quint32(caps.fileBytes))
            return Wire::exitFailed;
        QByteArray bytes(qsizetype(request.bytes), Qt::Uninitialized);
        if (!readAll(bytes.data(), size_t(bytes.size())))
            return Wire::exitFailed;
        const QByteArray hint(request.hint, qsizetype(strnlen(request.hint, sizeof(request.hint))));
        if (mayDrawText(bytes, hint))
            needGui();
        armDeadline(iconDeadlineMs);
        const Picture picture = Pictures::decodeBytes(std::move(bytes), hint, caps);
        armDeadline(0);
        if (!writeAnswer(picture))
            return Wire::exitFailed;
    }
}

// The preview's picture: from the file open on the input, to the memory
// file the program handed as the output (sized for the largest answer:
// the pixels go there without passing through a pipe), else to the pipe.
int decodePicture(const Mode& mode)
{
    char head[4096];
    const ssize_t got = ::pread(0, head, sizeof(head), 0);
    if (mayDrawText(QByteArray(head, got > 0 ? qsizetype(got) : 0), QByteArray(mode.hint)))
        needGui();
    const Picture picture = Pictures::decodeFd(0, QByteArray(mode.hint), Pictures::previewCaps(mode.side));
    struct stat st {};
    if (::fstat(1, &st) != 0 || !S_ISREG(st.st_mode))
        return writeAnswer(picture) ? 0 : Wire::exitFailed;
    Wire::Answer answer;
    QImage image;
    if (!answerOf(picture, answer, image) || st.st_size < answerBytes(image))
        return Wire::exitFailed;
    const size_t size = size_t(answerBytes(image));
    void* out = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, 1, 0);
    if (out == MAP_FAILED)
        return Wire::exitFailed;
    putAnswer(answer, image, static_cast<char*>(out));
    ::munmap(out, size);
    return 0;
}

} // namespace

bool writeAll(const char* data, size_t size)
{
    return moveAll(data, size, [](const char* d, size_t n) { return ::write(1, d, n); });
}

Mode modeOf(int argc, char** argv)
{
    Mode mode;
    const auto sideOf = [](const char* text) {
        char* end = nullptr;
        const long side = std::strtol(text, &end, 10);
        return end && *end == '\0' && side >= 1 && side <= maxSide ? int(side) : 0;
    };
    if (argc == 2 && std::strcmp(argv[1], "--first-page") == 0) {
        mode.kind = Kind::pdfPage;
    } else if (argc == 4 && std::strcmp(argv[1], "--picture") == 0 && std::strlen(argv[2]) < sizeof(mode.hint)) {
        mode.side = sideOf(argv[3]);
        std::strcpy(mode.hint, argv[2]);
        mode.kind = mode.side > 0 ? Kind::picture : Kind::none;
    } else if (argc == 3 && std::strcmp(argv[1], "--icons") == 0) {
        mode.side = sideOf(argv[2]);
        mode.kind = mode.side > 0 ? Kind::icons : Kind::none;
    }
    return mode;
}

int runAll(const Mode& mode, int (*renderPage)())
{
    // Qt's image code shares a large conversion among the threads of its
    // pool and waits for them; a thread that cannot be made under the
    // address-space limit would leave it waiting for good. So the pool's
    // threads are all made now, while there is room, and kept: a few, with
    // a stack of their own size (by default a thread's stack is as large as
    // the stack limit the user set, however large) and no heap arena of
    // their own (each would hold 64 MiB of address space). The work runs
    // on the main thread, which shares it with them. Where they cannot all
    // be made, and for icons (too small to share), the work runs on one
    // thread of the pool, which does all of it itself.
    ::mallopt(M_ARENA_MAX, 1);
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = mode.kind == Kind::icons ? 0 : qBound(1, QThread::idealThreadCount(), 4);
    pool->setMaxThreadCount(qMax(1, threads));
    pool->setStackSize(16U * 1024 * 1024);
    pool->setExpiryTimeout(-1);
    QSemaphore started;
    QSemaphore go;
    for (int i = 0; i < threads; ++i) {
        pool->start([&started, &go] {
            started.release();
            go.acquire();
        });
    }
    const bool shared = threads > 0 && started.tryAcquire(threads, 2000);
    go.release(threads);
    pool->waitForDone();
    const auto work = [&mode, renderPage] {
        if (mode.kind == Kind::pdfPage)
            return renderPage();
        if (mode.kind == Kind::icons)
            return decodeIcons(mode.side);
        if (mode.kind == Kind::picture)
            return decodePicture(mode);
        return int(Wire::exitFailed);
    };
    if (shared)
        return work();
    int result = Wire::exitFailed;
    pool->setMaxThreadCount(1);
    pool->start([&result, &work] { result = work(); });
    pool->waitForDone();
    return result;
}

} // namespace Platform::PictureHelper
