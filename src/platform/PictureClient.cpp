#include "platform/PictureClient.h"

#include "platform/BoundedRead.h"
#include "platform/DecodeHelper.h"
#include "platform/PdfPage.h"
#include "platform/PictureHelper.h"
#include "platform/PictureWire.h"

#include <QElapsedTimer>
#include <QMutex>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <unistd.h>
#include <fcntl.h>
#include <sys/mman.h>

namespace Platform::Pictures {

namespace {

QMutex g_hookMutex;
std::function<void()> g_hook;

void runHook()
{
    std::function<void()> hook;
    {
        QMutexLocker lock(&g_hookMutex);
        hook = g_hook;
    }
    if (hook)
        hook();
}

// The most bytes of icon files handed to one helper at once.
constexpr qint64 chunkBytes = 32LL * 1024 * 1024;
// What a helper may take to start before its first icon.
constexpr int startMs = 2000;

// One answer at `at` in what the helper wrote, at most `side` pixels on a
// side: the header checked before an image is made for it, then exactly
// the pixels it declares. Moves `at` past it; false for anything else.
bool takeAnswer(const QByteArray& bytes, qsizetype& at, int side, Picture& out)
{
    Wire::Answer answer{};
    if (bytes.size() - at < qsizetype(sizeof(answer)))
        return false;
    std::memcpy(&answer, bytes.constData() + at, sizeof(answer));
    if (std::memcmp(answer.magic, Wire::answerMagic, sizeof(answer.magic)) != 0
        || answer.status > quint32(Status::unreadable))
        return false;
    out = Picture();
    out.status = Status(answer.status);
    if (out.status != Status::picture) {
        if (answer.width != 0 || answer.height != 0)
            return false;
        at += qsizetype(sizeof(answer));
        return true;
    }
    if (answer.width < 1 || answer.height < 1 || answer.width > quint32(side) || answer.height > quint32(side)
        || !Wire::answerFormat(answer.format))
        return false;
    const qint64 rowBytes = qint64(answer.width) * 4;
    const qint64 pixelBytes = rowBytes * answer.height;
    if (qint64(bytes.size() - at) - qint64(sizeof(answer)) < pixelBytes)
        return false;
    QImage image(int(answer.width), int(answer.height), QImage::Format(answer.format));
    if (image.isNull())
        return false;
    const char* pixels = bytes.constData() + at + sizeof(answer);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(image.scanLine(y), pixels + y * rowBytes, size_t(rowBytes));
    out.image = std::move(image);
    at += qsizetype(sizeof(answer)) + qsizetype(pixelBytes);
    return true;
}

bool writeAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// A file of the program's own, in memory, for the requests.
int requestFile()
{
#ifdef __linux__
    return ::memfd_create("sweepbarrow-icons", MFD_CLOEXEC);
#else
    FILE* file = std::tmpfile();
    if (!file)
        return -1;
    const int fd = ::dup(::fileno(file));
    std::fclose(file);
    return fd;
#endif
}

// An icon file's bytes, as a request; "" when it cannot be read within
// the icons' byte caps (an SVG by its name has a cap of its own).
QByteArray requestFor(const QString& path, const Caps& caps)
{
    const QByteArray hint = formatHint(path);
    BoundedReadOptions options;
    options.cap = looksLikeSvg(QByteArray(), hint) ? caps.svgBytes : caps.fileBytes;
    const int fd = openRegularFd(path);
    if (fd < 0)
        return QByteArray();
    FileRead read = readBoundedFd(fd, options);
    ::close(fd);
    if (!read.ok() || read.data.isEmpty())
        return QByteArray();
    Wire::Request request{};
    std::memcpy(request.magic, Wire::requestMagic, sizeof(request.magic));
    request.bytes = quint32(read.data.size());
    std::memcpy(request.hint, hint.constData(), size_t(qMin<qsizetype>(hint.size(), sizeof(request.hint))));
    return QByteArray(reinterpret_cast<const char*>(&request), sizeof(request)) + read.data;
}

// The icons of one request file (`at`: each one's place in `out` and
// where its request starts), through as many helpers as it takes: each
// goes on after the icon the last one ended on. False when the rest is not
// decoded (stopped, out of time, no helper).
bool decodeRequests(int file, const std::vector<std::pair<int, qint64>>& at, int side,
                    QList<std::optional<QImage>>& out, const QElapsedTimer& clock, const ScanStop& stop)
{
    size_t next = 0;
    while (next < at.size()) {
        const qint64 left = iconBatchBudgetMs - clock.elapsed();
        if (left <= 0 || stop.stopRequested())
            return false;
        const qint64 count = qint64(at.size() - next);
        const int timeout = int(qMin<qint64>(left, startMs + count * PictureHelper::iconDeadlineMs));
        const qint64 cap = count * (qint64(sizeof(Wire::Answer)) + qint64(side) * side * 4) + 1;
        const ProcessResult run = DecodeHelper::run({QStringLiteral("--icons"), QString::number(side)}, file,
                                                    at[next].second, timeout, cap, stop);
        if (!run.started)
            return false;
        qsizetype read = 0;
        Picture picture;
        while (next < at.size() && takeAnswer(run.standardOutput, read, side, picture)) {
            out[at[next].first] = picture.status == Status::picture ? picture.image : QImage();
            ++next;
        }
        if (run.stopped)
            return false;
        if (run.exitedNormally && run.exitCode == 0 && next == at.size())
            return true;
        // It ended on the icon after the last it answered: that one has
        // none, and a new helper goes on after it.
        if (next < at.size())
            out[at[next++].first] = QImage();
    }
    return true;
}

// A memory file of `size` bytes whose size nobody can change any more
// (so that a mapping of it never faults), for the preview's answer; -1
// where there is none (the answer then comes through the pipe).
int answerFile(qint64 size)
{
#ifdef __linux__
    const int fd = ::memfd_create("sweepbarrow-picture", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        return -1;
    if (::ftruncate(fd, off_t(size)) != 0 || ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
#else
    Q_UNUSED(size);
    return -1;
#endif
}

struct Mapping {
    void* base;
    size_t size;
};

void unmap(void* info)
{
    const Mapping* mapping = static_cast<const Mapping*>(info);
    ::munmap(mapping->base, mapping->size);
    delete mapping;
}

// The answer in the memory file `fd` of `size` bytes: the header checked,
// then the pixels it declares, taken where they lie (a private mapping:
// the image may be drawn on without touching the file). False for
// anything else.
bool takeMappedAnswer(int fd, qint64 size, int side, Picture& out)
{
    void* base = ::mmap(nullptr, size_t(size), PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
    if (base == MAP_FAILED)
        return false;
    Wire::Answer answer{};
    std::memcpy(&answer, base, sizeof(answer));
    const bool picture = answer.status == quint32(Status::picture);
    const bool valid = std::memcmp(answer.magic, Wire::answerMagic, sizeof(answer.magic)) == 0
        && answer.status <= quint32(Status::unreadable)
        && (picture ? answer.width >= 1 && answer.height >= 1 && answer.width <= quint32(side)
                   && answer.height <= quint32(side) && Wire::answerFormat(answer.format)
                   && qint64(sizeof(answer)) + qint64(answer.width) * answer.height * 4 <= size
                    : answer.width == 0 && answer.height == 0);
    if (!valid || !picture) {
        ::munmap(base, size_t(size));
        if (valid) {
            out = Picture();
            out.status = Status(answer.status);
        }
        return valid;
    }
    QImage image(static_cast<uchar*>(base) + sizeof(answer), int(answer.width), int(answer.height),
                 qsizetype(answer.width) * 4, QImage::Format(answer.format), unmap, new Mapping{base, size_t(size)});
    if (image.isNull())
        return false;
    out = Picture();
    out.status = Status::picture;
    out.image = std::move(image);
    return true;
}

} // namespace

Shown decodePreview(int fd, const QString& path, int side, const ScanStop& stop)
{
    runHook();
    Shown out;
    side = qBound(1, side, 4096);
    const qint64 largest = qint64(sizeof(Wire::Answer)) + qint64(side) * side * 4;
    const QStringList arguments{QStringLiteral("--picture"), QString::fromLatin1(formatHint(path)), QString::number(side)};
    // The pixels come back through a memory file where there is one.
    const int answer = answerFile(largest);
    const ProcessResult run = DecodeHelper::run(arguments, fd, 0, PdfPage::deadlineMs, largest + 1, stop, answer);
    const auto taken = [&] {
        if (answer >= 0)
            return run.standardOutput.isEmpty() && takeMappedAnswer(answer, largest, side, out.picture);
        qsizetype read = 0;
        return !run.outputTruncated && takeAnswer(run.standardOutput, read, side, out.picture)
            && read == run.standardOutput.size();
    };
    if (const std::optional<End> end = DecodeHelper::endOfRun<End>(run, stop))
        out.end = *end;
    else if (run.exitCode == Wire::exitOutOfMemory)
        out.end = End::tooLarge;
    else if (run.exitCode == 0 && taken())
        out.end = End::answered;
    else
        out.end = End::failed;
    if (answer >= 0)
        ::close(answer);
    if (out.end != End::answered)
        out.picture = Picture();
    return out;
}

QString reasonText(End end)
{
    switch (end) {
    case End::tooLarge:
        return QStringLiteral("图片所需内存超出上限，未生成预览");
    case End::tooSlow:
        return QStringLiteral("图片 5 秒内未能生成，已停止");
    case End::failed:
        return QStringLiteral("图片未能生成，文件可能已损坏");
    case End::noHelper:
        return QStringLiteral("无法启动图片预览");
    case End::answered:
    case End::stopped:
        break;
    }
    return QString();
}

QList<std::optional<QImage>> decodeIcons(const QStringList& files, int side, const ScanStop& stop)
{
    QList<std::optional<QImage>> out(files.size());
    if (files.isEmpty())
        return out;
    side = qBound(1, side, 4096);
    const Caps caps = iconCaps(side);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < files.size();) {
        // A chunk of requests in a file of their own.
        const int file = requestFile();
        if (file < 0)
            return out;
        std::vector<std::pair<int, qint64>> at;
        qint64 written = 0;
        for (; i < files.size() && written < chunkBytes; ++i) {
            if (stop.stopRequested())
                break;
            runHook();
            const QByteArray request = requestFor(files[i], caps);
            if (request.isEmpty()) {
                out[i] = QImage();
                continue;
            }
            if (!writeAll(file, request.constData(), request.size())) {
                ::close(file);
                return out;
            }
            at.emplace_back(i, written);
            written += request.size();
        }
        const bool done = at.empty() || decodeRequests(file, at, side, out, clock, stop);
        ::close(file);
        if (!done || stop.stopRequested())
            return out;
    }
    return out;
}

void setDecodeHookForTesting(std::function<void()> hook)
{
    QMutexLocker lock(&g_hookMutex);
    g_hook = std::move(hook);
}

} // namespace Platform::Pictures
