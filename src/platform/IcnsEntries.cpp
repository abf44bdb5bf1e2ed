#include "platform/IcnsEntries.h"

#include <QByteArrayView>

namespace Platform {

namespace {

constexpr int maxEntries = 256;

quint32 bigEndian32(QByteArrayView data, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return quint32(quint8(data[at + i])); };
    return (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
}

} // namespace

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
    static const QByteArray pngMark("\x89PNG\r\n\x1a\n");
    if (data.size() < 8 || !data.startsWith("icns"))
        return std::nullopt;
    const qsizetype end = qMin<qsizetype>(data.size(), qsizetype(bigEndian32(data, 4)));
    qsizetype at = 8;
    QByteArrayView best;
    qint64 bestSide = 0;
    for (int n = 0; n < maxEntries && at + 8 <= end; ++n) {
        const qsizetype length = qsizetype(bigEndian32(data, at + 4));
        if (length < 8 || length > end - at)
            break;
        const QByteArrayView entry = QByteArrayView(data).sliced(at + 8, length - 8);
        // The width and height of a PNG stand in its header chunk.
        if (entry.size() >= 24 && entry.startsWith(pngMark)) {
            const qint64 side = qMax(bigEndian32(entry, 16), bigEndian32(entry, 20));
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

} // namespace Platform
