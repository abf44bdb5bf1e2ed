#include "platform/PictureHelper.h"

#include "platform/PictureDecoder.h"
#include "platform/PictureWire.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <csignal>
#include <sys/time.h>
#include <unistd.h>

namespace Platform::PictureHelper {

namespace {

namespace Wire = Pictures::Wire;
using Pictures::Picture;
using Pictures::Status;

// The most pixels on a side a caller may ask for.
constexpr int maxSide = 4096;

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

// Exactly `size` bytes of the input; false at its end or on an error.
bool readAll(char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::read(0, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// One answer: the header, and a picture's pixels in a format of 32 bits.
bool writeAnswer(const Picture& picture)
{
    Wire::Answer answer{};
    std::memcpy(answer.magic, Wire::answerMagic, sizeof(answer.magic));
    answer.status = quint32(picture.status);
    QImage image;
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
    if (!writeAll(reinterpret_cast<const char*>(&answer), sizeof(answer)))
        return false;
    for (int y = 0; y < image.height(); ++y) {
        if (!writeAll(reinterpret_cast<const char*>(image.constScanLine(y)), size_t(image.width()) * 4))
            return false;
    }
    return true;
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
        armDeadline(iconDeadlineMs);
        const Picture picture = Pictures::decodeBytes(std::move(bytes), hint, caps);
        armDeadline(0);
        if (!writeAnswer(picture))
            return Wire::exitFailed;
    }
}

} // namespace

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

int run(const Mode& mode)
{
    if (mode.kind == Kind::icons)
        return decodeIcons(mode.side);
    if (mode.kind != Kind::picture)
        return Wire::exitFailed;
    const Picture picture = Pictures::decodeFd(0, QByteArray(mode.hint), Pictures::previewCaps(mode.side));
    return writeAnswer(picture) ? 0 : Wire::exitFailed;
}

} // namespace Platform::PictureHelper
