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

QString shownPath(const QString& text)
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

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

QString pathFromShown(const QString& shown)
{
    const QByteArray raw = pathBytes(shown);
    if (!raw.contains("\\x"))
        return shown;
    QByteArray bytes;
    bytes.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw.at(i) == '\\' && i + 3 < raw.size() && raw.at(i + 1) == 'x') {
            const int high = hexValue(raw.at(i + 2));
            const int low = hexValue(raw.at(i + 3));
            if (high >= 8 && low >= 0) {
                bytes += char(high * 16 + low);
                i += 3;
                continue;
            }
        }
        bytes += raw.at(i);
    }
    return pathFromBytes(bytes);
}

QString shellPathText(const QString& path)
{
    bool carriesBytes = false;
    for (qsizetype i = 0; i < path.size() && !carriesBytes; ++i)
        carriesBytes = isEscapedByte(path, i);
    if (!carriesBytes)
        return path;
    QString quoted = QStringLiteral("$'");
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t u = path.at(i).unicode();
        if (isEscapedByte(path, i))
            quoted += QString::asprintf("\\x%02X", unsigned(u - kEscapeBase));
        else if (u == '\\' || u == '\'')
            quoted += QLatin1Char('\\') + path.at(i);
        else if (u < 0x20 || u == 0x7F)
            quoted += QString::asprintf("\\x%02X", unsigned(u));
        else
            quoted += path.at(i);
    }
    return quoted + QLatin1Char('\'');
}

std::optional<QString> pathOfShellText(const QString& text)
{
    if (text.size() < 3 || !text.startsWith(QLatin1String("$'")) || !text.endsWith(QLatin1Char('\'')))
        return std::nullopt;
    const QByteArray raw = pathBytes(text.mid(2, text.size() - 3));
    QByteArray bytes;
    bytes.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw.at(i);
        if (c == '\'')
            return std::nullopt; // the quoting ends before the text does
        if (c != '\\') {
            bytes += c;
            continue;
        }
        if (i + 1 >= raw.size())
            return std::nullopt; // a lone "\" escapes the closing quote
        const char e = raw.at(++i);
        switch (e) {
        case 'x': {
            int value = -1;
            int digits = 0;
            while (digits < 2 && i + 1 < raw.size() && hexValue(raw.at(i + 1)) >= 0) {
                value = (value < 0 ? 0 : value * 16) + hexValue(raw.at(++i));
                ++digits;
            }
            if (value < 0)
                bytes += "\\x";
            else
                bytes += char(value);
            break;
        }
        case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': {
            int value = e - '0';
            for (int digits = 1; digits < 3 && i + 1 < raw.size() && raw.at(i + 1) >= '0' && raw.at(i + 1) <= '7'; ++digits)
                value = value * 8 + (raw.at(++i) - '0');
            bytes += char(value & 0xFF);
            break;
        }
        case 'n': bytes += '\n'; break;
        case 't': bytes += '\t'; break;
        case 'r': bytes += '\r'; break;
        case 'a': bytes += '\a'; break;
        case 'b': bytes += '\b'; break;
        case 'f': bytes += '\f'; break;
        case 'v': bytes += '\v'; break;
        case 'e': case 'E': bytes += '\x1B'; break;
        case '\\': case '\'': case '"': case '?': bytes += e; break;
        default: // kept as written, as the shell keeps it
            bytes += '\\';
            bytes += e;
            break;
        }
    }
    if (bytes.contains('\0'))
        return std::nullopt; // no path holds a NUL
    return pathFromBytes(bytes);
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
