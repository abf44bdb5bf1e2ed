/*
 * Picks one picture out of an .icns or .ico/.cur buffer by walking the container's own table, with
 * each offset and length checked against the buffer first. For .icns only PNG entries count; for
 * .ico each picture is sized from its own header and dropped above maxPixels. Both formats choose
 * through pictureSuitsBetter, and the byte readers below rely on their callers' bounds checks.
 */
#include "platform/IcnsEntries.h"

#include <QByteArrayView>

#include <utility>

namespace Platform {

namespace {

// Bounds both the .icns entries scanned and the .ico entry count accepted.
constexpr int maxEntries = 256;

// Four bytes from `at`, most significant first: 00 00 01 00 gives 256.
quint32 bigEndian32(QByteArrayView data, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return quint32(quint8(data[at + i])); };
    return (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
}

quint32 littleEndian32(QByteArrayView data, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return quint32(quint8(data[at + i])); };
    return byte(0) | (byte(1) << 8) | (byte(2) << 16) | (byte(3) << 24);
}

quint16 littleEndian16(QByteArrayView data, qsizetype at)
{
    return quint16(quint8(data[at]) | (quint8(data[at + 1]) << 8));
}

const QByteArray& pngMark()
{
    static const QByteArray mark("\x89PNG\r\n\x1a\n");
    return mark;
}

// The width and height a PNG's header chunk declares, unchecked; nothing
// when `entry` is no PNG long enough to hold them.
std::optional<std::pair<quint32, quint32>> pngDeclaredSize(QByteArrayView entry)
{
    // 24 bytes cover the 8-byte signature, the first chunk's length and type, then the width at 16
    // and the height at 20; the chunk type is not checked here.
    if (entry.size() < 24 || !entry.startsWith(QByteArrayView(pngMark())))
        return std::nullopt;
    return std::make_pair(bigEndian32(entry, 16), bigEndian32(entry, 20));
}

// The size a picture inside an .ico holds, from its own header: a PNG's
// header chunk, or a bitmap's info header (whose height counts the colour
// rows and the mask rows). An invalid size when neither is there.
QSize icoEntrySize(QByteArrayView entry, bool* png)
{
    *png = entry.startsWith(QByteArrayView(pngMark()));
    if (*png) {
        const auto declared = pngDeclaredSize(entry);
        if (!declared || entry.sliced(12, 4) != QByteArrayView("IHDR"))
            return QSize();
        const auto [width, height] = *declared;
        // A side of zero or over 2^31-1 is refused; sides between 2^30 and that limit are clamped
        // to 2^30.
        if (width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff)
            return QSize();
        return QSize(int(qMin<quint32>(width, 1u << 30)), int(qMin<quint32>(height, 1u << 30)));
    }
    if (entry.size() < 12)
        return QSize();
    const quint32 headerSize = littleEndian32(entry, 0);
    qint64 width = 0;
    qint64 height = 0;
    // A 12-byte header holds 16-bit sides at 4 and 6; a header of 40 bytes or more holds signed
    // 32-bit sides at 4 and 8.
    if (headerSize == 12) {
        width = littleEndian16(entry, 4);
        height = littleEndian16(entry, 6);
    } else if (headerSize >= 40 && entry.size() >= 16) {
        width = qint32(littleEndian32(entry, 4));
        height = qint32(littleEndian32(entry, 8));
    } else {
        return QSize();
    }
    // A negative height (rows stored top-down) counts by its size; halving leaves the colour rows,
    // so a 32x64 header gives 32x32.
    height = qAbs(height) / 2;
    if (width <= 0 || height <= 0 || width > (1 << 30) || height > (1 << 30))
        return QSize();
    return QSize(int(width), int(height));
}

} // namespace

// With pixels 48: a best of 32 is too small, so any larger side wins, even 256; a best of 64 is
// big enough, so only 48 to 63 replaces it.
bool pictureSuitsBetter(qint64 side, qint64 bestSide, bool haveBest, int pixels)
{
    if (!haveBest)
        return true;
    if (bestSide < pixels)
        return side > bestSide;
    return side >= pixels && side < bestSide;
}

std::optional<QByteArray> icnsPngEntry(const QByteArray& data, int pixels)
{
    if (data.size() < 8 || !data.startsWith("icns"))
        return std::nullopt;
    const qsizetype end = qMin<qsizetype>(data.size(), qsizetype(bigEndian32(data, 4)));
    qsizetype at = 8;
    QByteArrayView best;
    qint64 bestSide = 0;
    for (int n = 0; n < maxEntries && at + 8 <= end; ++n) {
        const qsizetype length = qsizetype(bigEndian32(data, at + 4));
        // Lengths include the 8-byte type and length header; a bad one ends the walk, since no
        // later entry can be located.
        if (length < 8 || length > end - at)
            break;
        const QByteArrayView entry = QByteArrayView(data).sliced(at + 8, length - 8);
        if (const auto declared = pngDeclaredSize(entry)) {
            const qint64 side = qMax(declared->first, declared->second);
            if (pictureSuitsBetter(side, bestSide, !best.isNull(), pixels)) {
                best = entry;
                bestSide = side;
            }
        }
        at += length;
    }
    if (best.isNull())
        return std::nullopt;
    return best.toByteArray();
}

bool looksLikeIco(const QByteArray& data)
{
    // A 6-byte header and at least one 16-byte directory entry; the reserved word is 0, the type 1
    // (icon) or 2 (cursor).
    if (data.size() < 6 + 16 || littleEndian16(data, 0) != 0)
        return false;
    const quint16 type = littleEndian16(data, 2);
    const quint16 count = littleEndian16(data, 4);
    return (type == 1 || type == 2) && count >= 1 && count <= maxEntries;
}

std::optional<IcoPicture> icoPicture(const QByteArray& data, int pixels, qint64 maxPixels)
{
    if (!looksLikeIco(data))
        return std::nullopt;
    const int count = littleEndian16(data, 4);
    int best = -1;
    qint64 bestSide = 0;
    QSize bestSize;
    bool bestPng = false;
    for (int i = 0; i < count && 6 + 16 * (i + 1) <= data.size(); ++i) {
        const qsizetype dir = 6 + 16 * i;
        const qint64 length = littleEndian32(data, dir + 8);
        const qint64 offset = littleEndian32(data, dir + 12);
        // A bad directory entry is skipped, since the next entry's place does not depend on it;
        // comparing length with size minus offset avoids an overflowing sum.
        if (length <= 0 || offset < 6 || offset > data.size() || length > data.size() - offset)
            continue;
        bool png = false;
        const QSize size = icoEntrySize(QByteArrayView(data).sliced(offset, length), &png);
        // The area comes from the picture's own header, in 64 bits: 256x256 is 65536 against
        // maxPixels.
        if (!size.isValid() || qint64(size.width()) * size.height() > maxPixels)
            continue;
        const qint64 side = qMax(size.width(), size.height());
        if (pictureSuitsBetter(side, bestSide, best >= 0, pixels)) {
            best = i;
            bestSide = side;
            bestSize = size;
            bestPng = png;
        }
    }
    if (best < 0)
        return std::nullopt;
    const qsizetype dir = 6 + 16 * best;
    const qsizetype length = littleEndian32(data, dir + 8);
    const qsizetype offset = littleEndian32(data, dir + 12);
    IcoPicture picture;
    picture.size = bestSize;
    if (bestPng) {
        picture.bytes = data.mid(offset, length);
        picture.format = "png";
        return picture;
    }
    // A bitmap entry alone, as an icon file of one entry (its directory
    // entry kept, its data right after it).
    constexpr char newOffset[4] = {22, 0, 0, 0};
    // The reserved word and type are copied, so a cursor stays a cursor; then count 1, the 12
    // directory bytes before the offset, and offset 22, i.e. the 6 header bytes plus the 16
    // directory bytes.
    picture.bytes = data.left(4) + QByteArray("\x01\x00", 2) + data.mid(dir, 12) + QByteArray(newOffset, 4)
        + data.mid(offset, length);
    picture.format = "ico";
    return picture;
}

} // namespace Platform
