/*
 * Classifies and makes the byte names a Trash removal uses. A name is hidden when the fixed prefix
 * is followed by 16 lower-case hex digits, or by the earlier "<pid>-<hex>" form. It is a record
 * when a present-form hidden name is followed by ".name", and any other name is an entry. record()
 * and hidden() convert between the two present forms.
 */
#include "engines/TrashServiceNames.h"

#include <QRandomGenerator>

namespace TrashRemoval {

namespace {

const QByteArray kPrefix = QByteArrayLiteral(".sweepbarrow-removing-");
const QByteArray kRecordSuffix = QByteArrayLiteral(".name");
constexpr qsizetype kRandomLength = 16;

bool isLowerHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

bool allOf(const QByteArray& text, bool (*test)(char))
{
    for (const char c : text) {
        if (!test(c))
            return false;
    }
    return true;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The random part of the present form.
bool isRandomPart(const QByteArray& part)
{
    return part.size() == kRandomLength && allOf(part, isLowerHex);
}

// "<pid>-<hex>" as earlier versions wrote it: a decimal pid without
// leading zeros, then 32 random bits in lower-case hex.
bool isPidPart(const QByteArray& part)
{
    const qsizetype dash = part.indexOf('-');
    // indexOf gives -1 when there is no dash, and 0 for an empty pid; both fail, as does a pid of
    // more than 10 digits.
    if (dash < 1 || dash > 10)
        return false;
    const QByteArray pid = part.left(dash);
    const QByteArray hex = part.mid(dash + 1);
    return pid.front() != '0' && allOf(pid, isDigit) && !hex.isEmpty() && hex.size() <= 8 && allOf(hex, isLowerHex);
}

} // namespace

TrashName TrashName::of(const QByteArray& raw)
{
    return TrashName(raw);
}

TrashName TrashName::freshHidden()
{
    // number(…, 16) drops leading zeros, e.g. 0xabc gives "abc", so 13 '0's pad it to 16 digits; a
    // 64-bit value never exceeds 16 hex digits.
    const QByteArray random = QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    return TrashName(kPrefix + QByteArray(kRandomLength - random.size(), '0') + random);
}

TrashName::Kind TrashName::kind() const
{
    if (m_raw.startsWith(kPrefix)) {
        const QByteArray rest = m_raw.mid(kPrefix.size());
        if (isRandomPart(rest) || isPidPart(rest))
            return Kind::hidden;
        if (rest.endsWith(kRecordSuffix) && isRandomPart(rest.chopped(kRecordSuffix.size())))
            return Kind::record;
    }
    return Kind::entry;
}

QByteArray TrashName::record() const
{
    // Only the present form keeps one.
    if (!m_raw.startsWith(kPrefix) || !isRandomPart(m_raw.mid(kPrefix.size())))
        return QByteArray();
    return m_raw + kRecordSuffix;
}

QByteArray TrashName::hidden() const
{
    return kind() == Kind::record ? m_raw.chopped(kRecordSuffix.size()) : QByteArray();
}

QByteArray TrashName::leftoverName() const
{
    const QByteArray rest = m_raw.mid(kPrefix.size());
    // In the present form the rest has no dash, so all 16 digits are kept; for "1234-beef" only
    // "beef" is kept.
    return QStringLiteral("未删除完的条目-").toUtf8() + rest.mid(rest.lastIndexOf('-') + 1);
}

} // namespace TrashRemoval
