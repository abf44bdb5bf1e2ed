#include "engines/TrashServiceNames.h"

#include <QRandomGenerator>

namespace TrashRemoval {

namespace {

const QByteArray kPrefix = QByteArrayLiteral(".sweepbarrow-removing-");
const QByteArray kRecordSuffix = QByteArrayLiteral(".name");
constexpr qsizetype kRandomLength = 16;
constexpr char16_t kEscapeBase = 0xDC00; // byte b that is not text: U+DC00 + b (b >= 0x80)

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
    if (dash < 1 || dash > 10)
        return false;
    const QByteArray pid = part.left(dash);
    const QByteArray hex = part.mid(dash + 1);
    return pid.front() != '0' && allOf(pid, isDigit) && !hex.isEmpty() && hex.size() <= 8 && allOf(hex, isLowerHex);
}

// The length of the well-formed UTF-8 sequence at data[i], or 0.
qsizetype utf8Length(const QByteArray& data, qsizetype i)
{
    const auto byte = [&](qsizetype k) { return static_cast<unsigned char>(data.at(k)); };
    const unsigned char c = byte(i);
    if (c < 0x80)
        return 1;
    qsizetype length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0)
            low = 0xA0; // no overlong form
        else if (c == 0xED)
            high = 0x9F; // no surrogate
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0)
            low = 0x90;
        else if (c == 0xF4)
            high = 0x8F; // nothing past U+10FFFF
    } else {
        return 0;
    }
    if (i + length > data.size())
        return 0;
    if (byte(i + 1) < low || byte(i + 1) > high)
        return 0;
    for (qsizetype k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
            return 0;
    }
    return length;
}

// A byte that is not text, as its path text carries it.
bool isEscapedByte(const QString& text, qsizetype i)
{
    const char16_t u = text.at(i).unicode();
    if (u < kEscapeBase + 0x80 || u > kEscapeBase + 0xFF)
        return false;
    // The low half of a pair is text, not an escaped byte.
    return i == 0 || !text.at(i - 1).isHighSurrogate();
}

} // namespace

TrashName TrashName::of(const QByteArray& raw)
{
    if (raw.startsWith(kPrefix)) {
        const QByteArray rest = raw.mid(kPrefix.size());
        if (isRandomPart(rest) || isPidPart(rest))
            return TrashName(raw, Kind::hidden);
        if (rest.endsWith(kRecordSuffix) && isRandomPart(rest.chopped(kRecordSuffix.size())))
            return TrashName(raw, Kind::record);
    }
    return TrashName(raw, Kind::entry);
}

TrashName TrashName::freshHidden()
{
    const QByteArray random = QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    return TrashName(kPrefix + QByteArray(kRandomLength - random.size(), '0') + random, Kind::hidden);
}

QByteArray TrashName::record() const
{
    if (m_kind != Kind::hidden || !isRandomPart(m_raw.mid(kPrefix.size())))
        return QByteArray();
    return m_raw + kRecordSuffix;
}

QByteArray TrashName::hidden() const
{
    return m_kind == Kind::record ? m_raw.chopped(kRecordSuffix.size()) : QByteArray();
}

QByteArray TrashName::leftoverName() const
{
    const QByteArray rest = m_raw.mid(kPrefix.size());
    return QStringLiteral("未删除完的条目-").toUtf8() + rest.mid(rest.lastIndexOf('-') + 1);
}

QString textOf(const QByteArray& raw)
{
    QString text;
    text.reserve(raw.size());
    qsizetype i = 0;
    while (i < raw.size()) {
        qsizetype run = i;
        while (run < raw.size()) {
            const qsizetype length = utf8Length(raw, run);
            if (length == 0)
                break;
            run += length;
        }
        text += QString::fromUtf8(raw.constData() + i, run - i);
        i = run;
        if (i < raw.size()) {
            text += QChar(char16_t(kEscapeBase + static_cast<unsigned char>(raw.at(i))));
            ++i;
        }
    }
    return text;
}

QByteArray bytesOf(const QString& text)
{
    QByteArray raw;
    raw.reserve(text.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isEscapedByte(text, i))
            continue;
        raw += QStringView(text).mid(start, i - start).toUtf8();
        raw += char(text.at(i).unicode() - kEscapeBase);
        start = i + 1;
    }
    raw += QStringView(text).mid(start).toUtf8();
    return raw;
}

QString shownText(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isEscapedByte(text, i))
            shown += QString::asprintf("\\x%02X", unsigned(text.at(i).unicode() - kEscapeBase));
        else
            shown += text.at(i);
    }
    return shown;
}

} // namespace TrashRemoval
