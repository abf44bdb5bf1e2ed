#pragma once
// The two property-list formats, read by hand for PlistReader. Both
// enforce PlistReader's limits while they read: nesting (maxDepth) and the
// memory of the values they build (maxValueBytes), so neither a deep nor a
// self-sharing document can run the reader out of stack or memory.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace PlistReader::Formats {

// What building the values may still spend, charged before the memory
// is taken, so a count the document makes up costs nothing. The charge is
// what the heap really gives out for a value: the block of its text or
// data (with Qt's array header and the allocator's own header and
// rounding), the slot a list holds it in, the tree node a dictionary
// holds it and its key in. Numbers, booleans and dates live inside their
// slot (a date only as utcDateTime builds it). A value referred to from
// many places is made, and paid for, at every place.
class Budget {
public:
    explicit Budget(qint64 bytes) : m_left(bytes), m_total(bytes) {}
    bool spend(qint64 bytes)
    {
        if (bytes < 0 || bytes > m_left) {
            m_left = 0;
            return false;
        }
        m_left -= bytes;
        return true;
    }
    // What has been charged so far.
    qint64 spent() const { return m_total - m_left; }

private:
    qint64 m_left;
    qint64 m_total;
};

// The heap block that holds `bytes`: the allocator adds its 8-byte header,
// rounds to 16 and gives out no block under 32.
constexpr qint64 heapBlock(qint64 bytes)
{
    const qint64 block = (bytes + 8 + 15) & ~qint64(15);
    return block < 32 ? 32 : block;
}
// Qt's header in front of the elements of a string, a byte array or a list.
inline constexpr qint64 arrayHeader = 16;
// A string of `units` UTF-16 units (or made from that many UTF-8 bytes,
// which is what it is sized for); its terminating NUL too.
constexpr qint64 stringCost(qint64 units) { return heapBlock(arrayHeader + 2 * (units + 1)); }
// A byte array of `bytes` bytes, with its terminating NUL.
constexpr qint64 dataCost(qint64 bytes) { return heapBlock(arrayHeader + bytes + 1); }
// One slot of a list: the value itself.
inline constexpr qint64 slotCost = qint64(sizeof(QVariant));
// A list's block with room for `count` values.
constexpr qint64 listCost(qint64 count) { return heapBlock(arrayHeader + count * slotCost); }
// A dictionary's shared data (a counter and the tree's head), taken with
// its first entry.
inline constexpr qint64 mapCost = heapBlock(qint64(sizeof(QMapData<std::map<QString, QVariant>>)));
// One entry of a dictionary: the tree node holding the links, the key and
// the value (the key's text is charged apart).
inline constexpr qint64 entryCost = heapBlock(32 + qint64(sizeof(QString)) + slotCost);

// A date of the lists: `ms` milliseconds from 1970 in UTC. Built this way
// it is held in the date value itself; one built with a time zone object
// takes a heap block of some 200 bytes of its own on Qt 6.4.
inline QDateTime utcDateTime(qint64 ms)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::UTC);
#else
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
#endif
}

// "bplist00" documents.
std::optional<QVariant> parseBinary(const QByteArray& data, Budget& budget);
// XML documents (UTF-8, no internal DTD subset). Taken by value: the
// document type and XML declarations are blanked out in place.
std::optional<QVariant> parseXml(QByteArray data, Budget& budget);

} // namespace PlistReader::Formats
