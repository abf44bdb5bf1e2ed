#pragma once
// The two property-list formats, read by hand for PlistReader. Both
// enforce PlistReader's limits while they read: nesting (maxDepth) and the
// size of the values they build (maxValueBytes), so neither a deep nor a
// self-sharing document can run the reader out of stack or memory.

#include <QByteArray>
#include <QVariant>
#include <optional>

namespace PlistReader::Formats {

// What building the values may still spend. Every value costs a fixed
// amount plus the bytes of its text or data, and a container also the
// slots of its elements; each is paid before its memory is taken, so a
// count the document makes up costs nothing. A value referred to from
// many places costs its full size at every place.
class Budget {
public:
    explicit Budget(qint64 bytes) : m_left(bytes) {}
    bool spend(qint64 bytes)
    {
        if (bytes < 0 || bytes > m_left) {
            m_left = 0;
            return false;
        }
        m_left -= bytes;
        return true;
    }

private:
    qint64 m_left;
};

// The cost of one value besides its payload.
inline constexpr qint64 valueCost = 32;

// "bplist00" documents.
std::optional<QVariant> parseBinary(const QByteArray& data);
// XML documents (UTF-8, no internal DTD subset).
std::optional<QVariant> parseXml(const QByteArray& data);

} // namespace PlistReader::Formats
