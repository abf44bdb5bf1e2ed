// Binary property lists ("bplist00").
//
// Layout: the 8-byte header, the objects, a table of object offsets and a
// 32-byte trailer (6 unused bytes, the byte size of an offset, the byte
// size of an object reference, the number of objects, the top object and
// where the offset table starts; the last three big-endian 64-bit).
// Every object starts with a marker byte: the high nibble is its type, the
// low nibble its size or count (0xF: the count follows as an integer
// object). Containers hold references: indexes into the offset table.
//
// Nothing here trusts the file: every offset, reference and count is
// checked against the bytes that hold it before it is used, a reference
// back into the chain being read is a cycle, and a value referred to from
// many places is made, and paid for, at every place.

#include "platform/PlistFormats.h"
#include "platform/PlistReader.h"

#include <QVariantList>
#include <QVariantMap>

#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace PlistReader::Formats {

namespace {

constexpr qint64 trailerSize = 32;
constexpr qint64 headerSize = 8;
// Seconds between 1970-01-01 and 2001-01-01, the epoch of property-list dates.
constexpr double plistEpochOffset = 978307200.0;
// Dates further than this from the epoch (about 31,000 years) are refused.
constexpr double maxDateSeconds = 1e12;

class BinaryDocument {
public:
    BinaryDocument(const QByteArray& data, Budget& budget)
        : m_bytes(reinterpret_cast<const uchar*>(data.constData())), m_size(data.size()), m_budget(budget)
    {
    }

    std::optional<QVariant> read()
    {
        if (m_size < headerSize + 1 + trailerSize)
            return std::nullopt;
        const uchar* trailer = m_bytes + m_size - trailerSize;
        m_offsetSize = trailer[6];
        m_refSize = trailer[7];
        const quint64 count = bigEndian(trailer + 8, 8);
        const quint64 top = bigEndian(trailer + 16, 8);
        const quint64 tableOffset = bigEndian(trailer + 24, 8);
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8)
            return std::nullopt;
        // Objects lie between the header and the offset table; the table
        // ends where the trailer starts.
        const quint64 tableEnd = quint64(m_size - trailerSize);
        if (tableOffset <= quint64(headerSize) || tableOffset > tableEnd)
            return std::nullopt;
        if (count == 0 || count > (tableEnd - tableOffset) / quint64(m_offsetSize)
            || count > tableOffset - quint64(headerSize))
            return std::nullopt;
        if (top >= count)
            return std::nullopt;
        m_objectsEnd = qint64(tableOffset);
        m_count = count;
        return object(top, 0);
    }

private:
    static quint64 bigEndian(const uchar* p, int size)
    {
        quint64 v = 0;
        for (int i = 0; i < size; ++i)
            v = (v << 8) | p[i];
        return v;
    }

    // True when [pos, pos + length) lies within the objects.
    bool fits(qint64 pos, quint64 length) const
    {
        return pos >= headerSize && pos <= m_objectsEnd && length <= quint64(m_objectsEnd - pos);
    }

    std::optional<qint64> offsetOf(quint64 index) const
    {
        const qint64 entry = m_objectsEnd + qint64(index) * m_offsetSize;
        const quint64 offset = bigEndian(m_bytes + entry, m_offsetSize);
        if (offset < quint64(headerSize) || offset >= quint64(m_objectsEnd))
            return std::nullopt;
        return qint64(offset);
    }

    // The count of a string, data or container object whose marker is at
    // markerPos; pos is moved past the marker and the count.
    std::optional<quint64> countAt(qint64 markerPos, qint64& pos) const
    {
        const quint64 small = m_bytes[markerPos] & 0x0F;
        pos = markerPos + 1;
        if (small != 0x0F)
            return small;
        if (!fits(pos, 1))
            return std::nullopt;
        const uchar intMarker = m_bytes[pos];
        if ((intMarker >> 4) != 0x1 || (intMarker & 0x0F) > 3)
            return std::nullopt;
        const int size = 1 << (intMarker & 0x0F);
        if (!fits(pos + 1, quint64(size)))
            return std::nullopt;
        const quint64 count = bigEndian(m_bytes + pos + 1, size);
        pos += 1 + size;
        return count;
    }

    // The references of a container: `total` of them from `pos`, read
    // where they lie (never copied out, so a count the file makes up costs
    // nothing before it is paid for).
    struct References {
        qint64 pos = 0;
        quint64 total = 0;
    };

    std::optional<References> references(qint64 pos, quint64 count, int perEntry) const
    {
        if (count > quint64(m_objectsEnd) / quint64(perEntry * m_refSize))
            return std::nullopt;
        const quint64 total = count * quint64(perEntry);
        if (!fits(pos, total * quint64(m_refSize)))
            return std::nullopt;
        return References{pos, total};
    }

    // Reference i of refs; absent when it names no object.
    std::optional<quint64> reference(const References& refs, quint64 i) const
    {
        const quint64 ref = bigEndian(m_bytes + refs.pos + qint64(i) * m_refSize, m_refSize);
        if (ref >= m_count)
            return std::nullopt;
        return ref;
    }

    std::optional<QVariant> object(quint64 index, int depth)
    {
        if (depth > maxDepth)
            return std::nullopt;
        // A reference back into the chain being read.
        for (quint64 open : m_chain) {
            if (open == index)
                return std::nullopt;
        }
        m_chain.push_back(index);
        std::optional<QVariant> value = readObject(index, depth);
        m_chain.pop_back();
        return value;
    }

    // Reads one object, paying for its memory first.
    std::optional<QVariant> readObject(quint64 index, int depth)
    {
        const std::optional<qint64> at = offsetOf(index);
        if (!at)
            return std::nullopt;
        const qint64 markerPos = *at;
        const uchar marker = m_bytes[markerPos];
        const int low = marker & 0x0F;

        switch (marker >> 4) {
        case 0x0:
            // Booleans; null and fill bytes are no property-list values.
            if (marker != 0x08 && marker != 0x09)
                return std::nullopt;
            return QVariant(marker == 0x09);
        case 0x1: {
            // Integers of 1, 2, 4 or 8 bytes; 16-byte ones carry an
            // unsigned 64-bit value in their low half.
            if (low > 4)
                return std::nullopt;
            const int size = 1 << low;
            if (!fits(markerPos + 1, quint64(size)))
                return std::nullopt;
            const int keep = size > 8 ? 8 : size;
            return QVariant(qint64(bigEndian(m_bytes + markerPos + 1 + (size - keep), keep)));
        }
        case 0x2: {
            if (low != 2 && low != 3)
                return std::nullopt;
            const int size = 1 << low;
            if (!fits(markerPos + 1, quint64(size)))
                return std::nullopt;
            const quint64 bits = bigEndian(m_bytes + markerPos + 1, size);
            if (size == 4)
                return QVariant(double(std::bit_cast<float>(quint32(bits))));
            return QVariant(std::bit_cast<double>(bits));
        }
        case 0x3: {
            if (marker != 0x33 || !fits(markerPos + 1, 8))
                return std::nullopt;
            const double seconds = std::bit_cast<double>(bigEndian(m_bytes + markerPos + 1, 8));
            if (!std::isfinite(seconds) || std::fabs(seconds) > maxDateSeconds)
                return std::nullopt;
            const qint64 ms = qint64(std::llround((seconds + plistEpochOffset) * 1000.0));
            return QVariant(utcDateTime(ms));
        }
        case 0x4: {
            qint64 pos = 0;
            const std::optional<quint64> length = countAt(markerPos, pos);
            if (!length || !fits(pos, *length) || !m_budget.spend(dataCost(qint64(*length))))
                return std::nullopt;
            return QVariant(QByteArray(reinterpret_cast<const char*>(m_bytes + pos), qsizetype(*length)));
        }
        case 0x5:
        case 0x6: {
            // Paid for before the text is made.
            const std::optional<quint64> length = stringLength(markerPos);
            if (!length || !m_budget.spend(stringCost(qint64(*length))))
                return std::nullopt;
            std::optional<QString> text = readString(markerPos);
            if (!text)
                return std::nullopt;
            return QVariant(*text);
        }
        case 0x8: {
            // Unique ids of keyed archives: 1 to 8 bytes.
            const int size = low + 1;
            if (size > 8 || !fits(markerPos + 1, quint64(size)))
                return std::nullopt;
            return QVariant(quint64(bigEndian(m_bytes + markerPos + 1, size)));
        }
        case 0xA:
        case 0xC: {
            // Arrays, and sets read as arrays. The list's slots are paid
            // for before they are made.
            qint64 pos = 0;
            const std::optional<quint64> count = countAt(markerPos, pos);
            if (!count)
                return std::nullopt;
            const std::optional<References> refs = references(pos, *count, 1);
            if (!refs || !m_budget.spend(listCost(qint64(*count))))
                return std::nullopt;
            QVariantList list;
            list.reserve(qsizetype(*count));
            for (quint64 i = 0; i < *count; ++i) {
                const std::optional<quint64> ref = reference(*refs, i);
                if (!ref)
                    return std::nullopt;
                std::optional<QVariant> v = object(*ref, depth + 1);
                if (!v)
                    return std::nullopt;
                list.append(std::move(*v));
            }
            return QVariant(list);
        }
        case 0xD: {
            qint64 pos = 0;
            const std::optional<quint64> count = countAt(markerPos, pos);
            if (!count)
                return std::nullopt;
            const std::optional<References> refs = references(pos, *count, 2);
            if (!refs || (*count > 0 && !m_budget.spend(mapCost + qint64(*count) * entryCost)))
                return std::nullopt;
            QVariantMap map;
            const quint64 n = *count;
            for (quint64 i = 0; i < n; ++i) {
                // Keys are strings, read directly: never containers.
                const std::optional<quint64> keyRef = reference(*refs, i);
                const std::optional<qint64> keyAt = keyRef ? offsetOf(*keyRef) : std::nullopt;
                if (!keyAt)
                    return std::nullopt;
                const uchar keyType = m_bytes[*keyAt] >> 4;
                if (keyType != 0x5 && keyType != 0x6)
                    return std::nullopt;
                const std::optional<quint64> keyLength = stringLength(*keyAt);
                if (!keyLength || !m_budget.spend(stringCost(qint64(*keyLength))))
                    return std::nullopt;
                std::optional<QString> key = readString(*keyAt);
                if (!key)
                    return std::nullopt;
                const std::optional<quint64> valueRef = reference(*refs, n + i);
                if (!valueRef)
                    return std::nullopt;
                std::optional<QVariant> v = object(*valueRef, depth + 1);
                if (!v)
                    return std::nullopt;
                map.insert(*key, std::move(*v));
            }
            return QVariant(map);
        }
        default:
            return std::nullopt;
        }
    }

    // The characters a string object claims, when its bytes lie within
    // the objects; `body` (when given) is where they start.
    std::optional<quint64> stringLength(qint64 markerPos, qint64* body = nullptr) const
    {
        const bool wide = (m_bytes[markerPos] >> 4) == 0x6;
        qint64 pos = 0;
        const std::optional<quint64> count = countAt(markerPos, pos);
        if (!count || *count > quint64(m_objectsEnd) || !fits(pos, wide ? *count * 2 : *count))
            return std::nullopt;
        if (body)
            *body = pos;
        return count;
    }

    // An ASCII (0x5) or UTF-16 big-endian (0x6) string; a NUL character is
    // refused (nothing real holds one, and it would cut the text short
    // wherever it is handed on as a C string).
    std::optional<QString> readString(qint64 markerPos) const
    {
        const bool wide = (m_bytes[markerPos] >> 4) == 0x6;
        qint64 pos = 0;
        const std::optional<quint64> count = stringLength(markerPos, &pos);
        if (!count)
            return std::nullopt;
        const quint64 length = wide ? *count * 2 : *count;
        const uchar* p = m_bytes + pos;
        if (!wide) {
            if (std::memchr(p, 0, size_t(length)))
                return std::nullopt;
            return QString::fromUtf8(reinterpret_cast<const char*>(p), qsizetype(length));
        }
        QString text(qsizetype(*count), Qt::Uninitialized);
        QChar* d = text.data();
        for (quint64 i = 0; i < *count; ++i) {
            const char16_t unit = char16_t((p[2 * i] << 8) | p[2 * i + 1]);
            if (unit == 0)
                return std::nullopt;
            d[i] = QChar(unit);
        }
        return text;
    }

    const uchar* m_bytes;
    qint64 m_size;
    Budget& m_budget;
    int m_offsetSize = 0;
    int m_refSize = 0;
    quint64 m_count = 0;
    qint64 m_objectsEnd = 0;
    std::vector<quint64> m_chain;
};

} // namespace

std::optional<QVariant> parseBinary(const QByteArray& data, Budget& budget)
{
    return BinaryDocument(data, budget).read();
}

} // namespace PlistReader::Formats
