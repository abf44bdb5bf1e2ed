#include "platform/PictureDecoder.h"

#include "platform/BoundedRead.h"
#include "platform/IcnsEntries.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace Platform::Pictures {

namespace {

// Whether the reader's format decodes at a smaller size without holding
// the whole picture first: a JPEG coded in one pass (`sequential`) does.
// The PNG plugin takes the option but decodes whole and scales afterwards,
// and Qt's WebP plugin cannot decode smaller at all.
bool decodesSmaller(QImageReader& reader, bool sequential)
{
    return isJpeg(reader.format()) && sequential && reader.supportsOption(QImageIOHandler::ScaledSize);
}

// A picture decoded by `reader`, at most `caps.side` on a side.
// `sequential`: for a JPEG, whether it is coded in one pass.
Picture readPicture(QImageReader& reader, const Caps& caps, bool vector, bool sequential = false)
{
    Picture out;
    out.status = Status::unreadable;
    const QSize size = reader.size();
    const int side = qMax(1, caps.side);
    if (vector) {
        // Drawn at the size shown: the caps above bound what drawing costs.
        const QSize declared = size.isValid() && !size.isEmpty() ? size : QSize(side, side);
        if (caps.growVectors || declared.width() > side || declared.height() > side)
            reader.setScaledSize(declared.scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
        else
            reader.setScaledSize(declared);
    } else {
        const bool scalesWhileDecoding = decodesSmaller(reader, sequential);
        if (size.isValid() && !size.isEmpty()) {
            const qint64 pixelCount = qint64(size.width()) * size.height();
            if (pixelCount > caps.maxPixels || (!scalesWhileDecoding && pixelCount > caps.maxWholePixels)) {
                out.status = Status::refused;
                return out;
            }
            if (size.width() > side || size.height() > side)
                reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
        } else if (!scalesWhileDecoding && reader.format() != "icns") {
            // A size only known once decoded: an .icns without PNG entries
            // (its older entries have small fixed sizes); nothing else.
            out.status = Status::refused;
            return out;
        }
    }
    QImage image = reader.read();
    if (image.isNull())
        return out;
    if (image.width() > side || image.height() > side)
        image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    out.status = isBlank(image) ? Status::blank : Status::picture;
    out.image = std::move(image);
    return out;
}

// A reader of `device` for a picture named `hint`, turned by its own
// orientation. Qt, asked for a format with detection on, loads every
// image plugin in turn (and each one's libraries) until one claims it,
// and all of them for a format a built-in handler reads (PNG): a helper,
// which starts afresh for each picture, would pay for them all. So the
// one plugin or built-in handler that claims the name is tried first;
// only where none does is the picture detected by its content, as
// before. Either way the handler is the one Qt would have chosen (its
// plugins claim only the names they list).
std::unique_ptr<QImageReader> readerFor(QIODevice* device, const QByteArray& hint)
{
    auto reader = std::make_unique<QImageReader>(device, hint);
    reader->setAutoDetectImageFormat(false);
    reader->setAutoTransform(true);
    if (reader->canRead() || reader->error() != QImageReader::UnsupportedFormatError)
        return reader;
    reader = std::make_unique<QImageReader>(device, hint);
    reader->setAutoTransform(true);
    return reader;
}

Picture refused()
{
    Picture out;
    out.status = Status::refused;
    return out;
}

} // namespace

bool isBlank(const QImage& image)
{
    if (image.isNull() || !image.hasAlphaChannel())
        return false;
    const QImage argb = image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_ARGB32_Premultiplied
        ? image
        : image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) != 0)
                return false;
        }
    }
    return true;
}

Picture decodeBytes(QByteArray bytes, const QByteArray& formatHint, const Caps& caps)
{
    QByteArray hint = formatHint;
    // No picture format but a compressed SVG is gzip: its real size is
    // known only once inflated.
    if (isGzip(bytes) || hint == "svgz")
        return refused();
    const int side = qMax(1, caps.side);
    // Whether the bytes went through the look inside their format that
    // tells what they really hold (an .ico's entries, an SVG's elements).
    bool lookedInside = false;
    bool vector = false;
    if (std::optional<QByteArray> png = icnsPngEntry(bytes, side)) {
        // Of an .icns, only the PNG entry that suits the size shown (the
        // plugin would decode one whole, at whatever size it declares).
        bytes = std::move(*png);
        hint = "png";
    } else if (looksLikeIco(bytes)) {
        // Of an .ico, only the entry that suits, by its own header.
        std::optional<IcoPicture> picture = icoPicture(bytes, side, caps.maxWholePixels);
        if (!picture)
            return refused();
        bytes = std::move(picture->bytes);
        hint = picture->format;
        lookedInside = true;
    } else if (looksLikeSvg(bytes, hint)) {
        if (bytes.size() > caps.svgBytes || !svgWithinCaps(bytes, caps.svgCost))
            return refused();
        hint = "svg";
        vector = true;
        lookedInside = true;
    }
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return Picture();
    const std::unique_ptr<QImageReader> reader = readerFor(&buffer, hint);
    if (!reader->canRead())
        return Picture();
    // The plugin took the bytes for a format whose claims were not checked
    // (an .ico directory of more entries than are looked at, say).
    if (!lookedInside && needsLookInside(reader->format()))
        return refused();
    return readPicture(*reader, caps, vector, isJpeg(reader->format()) && sequentialJpeg(bytes));
}

Picture decodeFd(int fd, const QByteArray& formatHint, const Caps& caps)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return Picture();
    const bool large = st.st_size > caps.fileBytes;
    const QByteArray& suffix = formatHint;
    // An SVG by its name has a cap of its own.
    const qint64 cap = looksLikeSvg(QByteArray(), suffix) ? caps.svgBytes : caps.fileBytes;
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return Picture();
    if (!large || !caps.streamLarger) {
        BoundedReadOptions options;
        options.cap = cap;
        FileRead read = readBoundedFd(fd, options);
        if (read.status == FileReadStatus::tooLarge)
            return refused();
        if (!read.ok())
            return Picture();
        return decodeBytes(std::move(read.data), suffix, caps);
    }
    // A raster picture too large to hold whole (a photograph) is decoded
    // as it is read; the formats that must be looked into first never are.
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return Picture();
    const std::unique_ptr<QImageReader> reader = readerFor(&file, suffix);
    if (!reader->canRead())
        return Picture();
    if (needsLookInside(reader->format()) || reader->format() == "icns")
        return refused();
    // Only a JPEG's frame header tells how it decodes: nothing else is read again.
    bool sequential = false;
    if (isJpeg(reader->format())) {
        QByteArray jpegHead(jpegHeadBytes, Qt::Uninitialized);
        const ssize_t got = ::pread(fd, jpegHead.data(), size_t(jpegHead.size()), 0);
        jpegHead.truncate(got > 0 ? got : 0);
        sequential = sequentialJpeg(jpegHead);
    }
    return readPicture(*reader, caps, false, sequential);
}

} // namespace Platform::Pictures
