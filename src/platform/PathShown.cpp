// The two forms of a path text that leave the program as text: the shown
// form (rows, confirmations, the report, the Markdown, the preview's title)
// and the shell word 复制路径 puts on the clipboard, each with its reading
// back (PathBytes.h).

#include "platform/PathBytes.h"

#include <cstring>
#include <string_view>

namespace Platform {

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

// The value of `digits` hex digits at raw[at], or -1.
int hexAt(const QByteArray& raw, qsizetype at, int digits)
{
    if (at + digits > raw.size())
        return -1;
    int value = 0;
    for (int k = 0; k < digits; ++k) {
        const int digit = hexValue(raw.at(at + k));
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

bool isControl(char16_t u)
{
    return u < 0x20 || u == 0x7F;
}

// A character the eye does not see, or that moves or breaks what follows:
// C1 controls, the bidirectional controls, the zero-width characters, the
// word joiner and invisible operators, the line and paragraph separators
// and the byte-order mark; and the other characters Unicode draws as
// nothing (its default-ignorable ones: the soft hyphen, the fillers that
// draw as a blank, variation selectors that change nothing in a name).
bool isUnseen(char16_t u)
{
    return (u >= 0x80 && u <= 0x9F) || u == 0x00AD || u == 0x034F || u == 0x061C || u == 0x115F || u == 0x1160
        || u == 0x17B4 || u == 0x17B5 || (u >= 0x180B && u <= 0x180F) || (u >= 0x200B && u <= 0x200F)
        || u == 0x2028 || u == 0x2029 || (u >= 0x202A && u <= 0x202E) || (u >= 0x2060 && u <= 0x206F)
        || u == 0x3164 || (u >= 0xFE00 && u <= 0xFE0E) || u == 0xFEFF || u == 0xFFA0 || (u >= 0xFFF0 && u <= 0xFFF8);
}

// A part of an emoji sequence: a symbol, a skin-tone modifier, the emoji
// presentation selector.
bool isEmojiPart(char32_t point)
{
    const QChar::Category category = QChar::category(point);
    return category == QChar::Symbol_Other || category == QChar::Symbol_Modifier || point == 0xFE0F;
}

// The code point that ends just before text[i], or 0.
char32_t pointBefore(const QString& text, qsizetype i)
{
    if (i <= 0)
        return 0;
    if (i >= 2 && text.at(i - 1).isLowSurrogate() && text.at(i - 2).isHighSurrogate())
        return QChar::surrogateToUcs4(text.at(i - 2), text.at(i - 1));
    return text.at(i - 1).unicode();
}

// The code point that starts at text[i], or 0.
char32_t pointAt(const QString& text, qsizetype i)
{
    if (i >= text.size())
        return 0;
    if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
    return text.at(i).unicode();
}

// The zero-width joiner at text[i] joins two emoji into the one picture
// they draw (a woman and a laptop into a technologist): seen, and kept.
bool joinsEmoji(const QString& text, qsizetype i)
{
    return text.at(i).unicode() == 0x200D && isEmojiPart(pointBefore(text, i)) && isEmojiPart(pointAt(text, i + 1));
}

QString hexByte(unsigned value)
{
    return QString::asprintf("\\x%02X", value);
}

} // namespace

QString shownPath(const QString& text)
{
    const auto plain = [&](qsizetype i) {
        const char16_t u = text.at(i).unicode();
        return escapedByteAt(text, i) < 0 && u != u'\\' && !isControl(u) && (!isUnseen(u) || joinsEmoji(text, i));
    };
    qsizetype first = 0;
    while (first < text.size() && plain(first))
        ++first;
    if (first == text.size())
        return text;
    QString shown = text.left(first);
    shown.reserve(text.size() + 16);
    for (qsizetype i = first; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (const int byte = escapedByteAt(text, i); byte >= 0)
            shown += hexByte(unsigned(byte));
        else if (u == u'\\')
            shown += QLatin1String("\\\\");
        else if (u == u'\n')
            shown += QLatin1String("\\n");
        else if (u == u'\t')
            shown += QLatin1String("\\t");
        else if (u == u'\r')
            shown += QLatin1String("\\r");
        else if (isControl(u))
            shown += hexByte(u);
        else if (isUnseen(u) && !joinsEmoji(text, i))
            shown += QString::asprintf("\\u%04X", unsigned(u));
        else
            shown += text.at(i);
    }
    return shown;
}

QString pathFromShown(const QString& shown)
{
    if (!shown.contains(QLatin1Char('\\')))
        return shown;
    const QByteArray raw = pathBytes(shown);
    QByteArray bytes;
    bytes.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw.at(i);
        if (c != '\\' || i + 1 >= raw.size()) {
            bytes += c;
            continue;
        }
        const char e = raw.at(i + 1);
        if (e == '\\' || e == 'n' || e == 't' || e == 'r') {
            bytes += e == '\\' ? '\\' : e == 'n' ? '\n' : e == 't' ? '\t' : '\r';
            ++i;
            continue;
        }
        if (e == 'x') {
            // A byte that is not text (80..FF) or a control character: what
            // shownPath writes so, and nothing else.
            const int value = hexAt(raw, i + 2, 2);
            if (value >= 0x80 || (value > 0 && isControl(char16_t(value)))) { // no path holds a NUL
                bytes += char(value);
                i += 3;
                continue;
            }
        } else if (e == 'u') {
            const int value = hexAt(raw, i + 2, 4);
            if (value >= 0 && isUnseen(char16_t(value))) {
                bytes += QString(QChar(char16_t(value))).toUtf8();
                i += 5;
                continue;
            }
        }
        bytes += c; // kept as written
    }
    return pathFromBytes(bytes);
}

QString pathFromByteEscapes(const QString& shown)
{
    const QByteArray raw = pathBytes(shown);
    if (!raw.contains("\\x"))
        return shown;
    QByteArray bytes;
    bytes.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw.at(i) == '\\' && i + 1 < raw.size() && raw.at(i + 1) == 'x') {
            const int value = hexAt(raw, i + 2, 2);
            if (value >= 0x80) {
                bytes += char(value);
                i += 3;
                continue;
            }
        }
        bytes += raw.at(i);
    }
    return pathFromBytes(bytes);
}

namespace {

// Stands bare in a shell word: what GNU ls leaves unquoted, less the few
// characters it leaves bare only in some places ("#", "~", "{", "}", "]").
bool isBare(const QString& path, qsizetype i)
{
    const char16_t u = path.at(i).unicode();
    if (u < 0x80)
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
            || QLatin1String("%+,-./:@_").contains(QChar(u));
    return escapedByteAt(path, i) < 0 && !isUnseen(u);
}

// Written in a $'...' segment: a byte that is not text, a control
// character, a character that is not seen.
bool needsEscape(const QString& path, qsizetype i)
{
    const char16_t u = path.at(i).unicode();
    return escapedByteAt(path, i) >= 0 || isControl(u) || isUnseen(u);
}

QString ansiEscape(const QString& path, qsizetype i)
{
    const char16_t u = path.at(i).unicode();
    if (const int byte = escapedByteAt(path, i); byte >= 0)
        return hexByte(unsigned(byte));
    if (u == u'\n')
        return QStringLiteral("\\n");
    if (u == u'\t')
        return QStringLiteral("\\t");
    if (u == u'\r')
        return QStringLiteral("\\r");
    QString written;
    for (const char byte : QString(path.at(i)).toUtf8())
        written += hexByte(static_cast<unsigned char>(byte));
    return written;
}

} // namespace

QString shellPathText(const QString& path)
{
    bool bare = !path.isEmpty();
    for (qsizetype i = 0; i < path.size() && bare; ++i)
        bare = isBare(path, i);
    if (bare)
        return path;
    enum class Segment { none, quoted, ansi } open = Segment::none;
    QString word;
    word.reserve(path.size() + 8);
    const auto close = [&] {
        if (open != Segment::none)
            word += QLatin1Char('\'');
        open = Segment::none;
    };
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (needsEscape(path, i)) {
            if (open != Segment::ansi) {
                close();
                word += QLatin1String("$'");
                open = Segment::ansi;
            }
            word += ansiEscape(path, i);
        } else if (path.at(i) == QLatin1Char('\'')) {
            close();
            word += QLatin1String("\\'");
        } else {
            if (open != Segment::quoted) {
                close();
                word += QLatin1Char('\'');
                open = Segment::quoted;
            }
            word += path.at(i);
        }
    }
    close();
    return word;
}

namespace {

// One quoted segment from raw[i] (just past its opening quote), i left on
// the closing `quote`: plain bytes appended, each backslash answered by
// `escape` with i on the character after it. False when it does not
// close, or a character in `stops` comes first.
template <typename Escape>
bool readQuoted(const QByteArray& raw, qsizetype& i, char quote, std::string_view stops, QByteArray& bytes,
                Escape escape)
{
    for (; i < raw.size(); ++i) {
        const char c = raw.at(i);
        if (c == quote)
            return true;
        if (stops.find(c) != std::string_view::npos)
            return false;
        if (c != '\\') {
            bytes += c;
            continue;
        }
        if (++i >= raw.size())
            return false;
        escape();
    }
    return false;
}

// One $'...' segment from raw[i] (just past "$'"): its bytes appended,
// i left on the closing quote. False when it does not close.
bool readAnsi(const QByteArray& raw, qsizetype& i, QByteArray& bytes)
{
    return readQuoted(raw, i, '\'', {}, bytes, [&raw, &i, &bytes] {
        const char e = raw.at(i);
        switch (e) {
        case 'x': {
            int value = -1;
            for (int digits = 0; digits < 2 && i + 1 < raw.size() && hexValue(raw.at(i + 1)) >= 0; ++digits)
                value = (value < 0 ? 0 : value * 16) + hexValue(raw.at(++i));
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
    });
}

// One "..." segment from raw[i] (just past the opening quote), i left on
// the closing quote. False when it does not close or would expand (an
// expansion is not one fixed path).
bool readDouble(const QByteArray& raw, qsizetype& i, QByteArray& bytes)
{
    return readQuoted(raw, i, '"', "$`!", bytes, [&raw, &i, &bytes] {
        const char e = raw.at(i);
        if (e == '$' || e == '`' || e == '"' || e == '\\')
            bytes += e;
        else if (e != '\n') {
            bytes += '\\';
            bytes += e;
        }
    });
}

// What ends or expands an unquoted word: another word, an operator, a
// parameter or command, a glob, a brace list, history.
constexpr char kUnquoted[] = " \t\n|&;<>()$`*?[{}!";

} // namespace

std::optional<QString> pathOfShellText(const QString& text)
{
    if (!text.contains(QLatin1Char('\'')) && !text.contains(QLatin1Char('"')))
        return std::nullopt;
    const QByteArray raw = pathBytes(text);
    QByteArray bytes;
    bytes.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw.at(i);
        if (c == '\'') {
            const qsizetype end = raw.indexOf('\'', i + 1);
            if (end < 0)
                return std::nullopt;
            bytes += raw.mid(i + 1, end - i - 1);
            i = end;
        } else if (c == '$' && i + 1 < raw.size() && raw.at(i + 1) == '\'') {
            i += 2;
            if (!readAnsi(raw, i, bytes))
                return std::nullopt;
        } else if (c == '"') {
            ++i;
            if (!readDouble(raw, i, bytes))
                return std::nullopt;
        } else if (c == '\\') {
            if (++i >= raw.size())
                return std::nullopt;
            if (raw.at(i) != '\n')
                bytes += raw.at(i);
        } else if (std::memchr(kUnquoted, c, sizeof kUnquoted - 1)) {
            return std::nullopt; // another word, an operator or an expansion
        } else {
            bytes += c;
        }
    }
    if (bytes.isEmpty() || bytes.contains('\0'))
        return std::nullopt; // no path is empty or holds a NUL
    return pathFromBytes(bytes);
}

} // namespace Platform
