#include "platform/PathBytes.h"

#include <QByteArrayView>

#include <algorithm>
#include <cstdlib>

namespace Platform {

namespace {

constexpr char16_t kEscapeBase = 0xDC00; // byte b that is not text: U+DC00 + b (b >= 0x80)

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

QString pathFromBytes(const QByteArray& raw)
{
    // Nearly every name is UTF-8: decoded at once when no replacement shows.
    QString plain = QString::fromUtf8(raw);
    if (!plain.contains(QChar::ReplacementCharacter))
        return plain;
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

QByteArray pathBytes(const QString& text)
{
    const bool carriesBytes = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() >= kEscapeBase + 0x80 && c.unicode() <= kEscapeBase + 0xFF;
    });
    if (!carriesBytes)
        return text.toUtf8();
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

bool carriesBytes(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isEscapedByte(text, i))
            return true;
    }
    return false;
}

int escapedByteAt(const QString& text, qsizetype i)
{
    return isEscapedByte(text, i) ? int(text.at(i).unicode() - kEscapeBase) : -1;
}

QString realPathOf(const QString& path)
{
    if (path.isEmpty())
        return QString();
    char* resolved = ::realpath(pathBytes(path).constData(), nullptr);
    if (!resolved)
        return QString();
    const QString real = pathFromBytes(QByteArray(resolved));
    std::free(resolved);
    return real;
}

QUrl fileUrlOf(const QString& path)
{
    return QUrl::fromEncoded(QByteArrayLiteral("file://") + pathBytes(path).toPercentEncoding("/"));
}

QString pathOfFileUrl(const QUrl& url)
{
    if (!url.isLocalFile())
        return QString();
    return pathFromBytes(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

} // namespace Platform
