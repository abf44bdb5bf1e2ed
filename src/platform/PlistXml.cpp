// XML property lists, read with QXmlStreamReader.
//
// The document is taken as UTF-8. Before the XML reader sees it, the
// prolog (declaration, comments, processing instructions and one document
// type declaration) is checked here, and the XML declaration and the
// document type declaration are blanked out: an encoding the declaration
// names is not followed, a property list has no use for a document type,
// and an internal subset could declare entities. The XML reader takes the
// document in small pieces, so it never holds a decoded copy of it all.
// Every tag is also looked over once for its attributes: a property list
// needs at most one (`version` on <plist>), and the XML reader checks each
// attribute against every other, so a tag with a great many of them would
// hold it for minutes. Nesting is counted on the elements the XML reader
// reports, so markup inside comments or strings cannot hide it.

#include "platform/PlistFormats.h"
#include "platform/PlistReader.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QVariantList>
#include <QVariantMap>
#include <QXmlStreamReader>

#include <cstring>

namespace PlistReader::Formats {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Checks the prolog and blanks the XML declaration and the document type
// declaration (the document is only written to when it holds one). False
// when the prolog holds anything else, a second document type, or an
// internal subset.
bool cleanProlog(QByteArray& doc)
{
    const char* d = doc.constData();
    const qsizetype size = doc.size();
    qsizetype pos = doc.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const qsizetype start = pos;
    bool seenDoctype = false;
    QList<std::pair<qsizetype, qsizetype>> blanks;
    auto startsAt = [&](qsizetype at, const char* word) {
        const qsizetype n = qsizetype(std::strlen(word));
        return size - at >= n && std::memcmp(d + at, word, size_t(n)) == 0;
    };
    auto blankAll = [&] {
        for (const auto& [from, to] : blanks)
            std::memset(doc.data() + from, ' ', size_t(to - from));
        return true;
    };
    for (;;) {
        while (pos < size && isBlank(d[pos]))
            ++pos;
        if (pos >= size)
            return false;
        if (startsAt(pos, "<?")) {
            const qsizetype end = doc.indexOf("?>", pos + 2);
            if (end < 0)
                return false;
            // The declaration itself ("<?xml" then a blank), only where a
            // declaration may stand; anywhere else the XML reader refuses it.
            if (pos == start && startsAt(pos, "<?xml") && pos + 5 < size && isBlank(d[pos + 5]))
                blanks.append({pos, end + 2});
            pos = end + 2;
        } else if (startsAt(pos, "<!--")) {
            const qsizetype end = doc.indexOf("-->", pos + 4);
            if (end < 0)
                return false;
            pos = end + 3;
        } else if (startsAt(pos, "<!DOCTYPE")) {
            if (seenDoctype)
                return false;
            seenDoctype = true;
            qsizetype end = pos + 9;
            char quote = 0;
            for (; end < size; ++end) {
                const char c = d[end];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                } else if (c == '[' || c == '<') {
                    return false;
                }
            }
            if (end >= size)
                return false;
            blanks.append({pos, end + 1});
            pos = end + 1;
        } else if (startsAt(pos, "<!")) {
            return false;
        } else {
            return d[pos] == '<' && blankAll();
        }
    }
}

// The longest date text read; longer ones are refused unread.
constexpr qsizetype maxDateLength = 64;

// Most attributes one element may carry; real lists use one at most.
constexpr int maxAttributes = 8;

// True when no tag of the document carries more than maxAttributes
// attributes (counted by their "=" outside quoted values); comments,
// CDATA sections and processing instructions are passed over. One pass:
// text holds no "<" of its own, and a quoted value may hold ">".
bool fewAttributes(const QByteArray& doc)
{
    const qsizetype size = doc.size();
    const char* d = doc.constData();
    qsizetype pos = 0;
    auto skipPast = [&](qsizetype from, const char* end) {
        const qsizetype at = doc.indexOf(end, from);
        return at < 0 ? size : at + qsizetype(std::strlen(end));
    };
    while (pos < size) {
        const char* lt = static_cast<const char*>(std::memchr(d + pos, '<', size_t(size - pos)));
        if (!lt)
            return true;
        pos = lt - d;
        const QByteArrayView rest(d + pos, size - pos);
        if (rest.startsWith("<!--")) {
            pos = skipPast(pos + 4, "-->");
        } else if (rest.startsWith("<![CDATA[")) {
            pos = skipPast(pos + 9, "]]>");
        } else if (rest.startsWith("<?")) {
            pos = skipPast(pos + 2, "?>");
        } else {
            int attributes = 0;
            char quote = 0;
            for (++pos; pos < size; ++pos) {
                const char c = d[pos];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '=') {
                    if (++attributes > maxAttributes)
                        return false;
                } else if (c == '>') {
                    break;
                }
            }
            ++pos;
        }
    }
    return true;
}

class XmlDocument {
public:
    XmlDocument(QIODevice* device, Budget& budget) : m_xml(device), m_budget(budget) {}

    std::optional<QVariant> read()
    {
        if (nextTag() != QXmlStreamReader::StartElement)
            return std::nullopt;
        std::optional<QVariant> value;
        if (m_xml.name() == QLatin1String("plist")) {
            if (nextTag() != QXmlStreamReader::StartElement)
                return std::nullopt;
            value = readValue(0);
            if (!value || nextTag() != QXmlStreamReader::EndElement)
                return std::nullopt;
        } else {
            value = readValue(0);
            if (!value)
                return std::nullopt;
        }
        // Only comments, processing instructions and blanks may follow.
        for (;;) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::EndDocument:
                return m_xml.hasError() ? std::nullopt : value;
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
                continue;
            case QXmlStreamReader::Characters:
                if (m_xml.isWhitespace())
                    continue;
                return std::nullopt;
            default:
                return std::nullopt;
            }
        }
    }

private:
    // The next element start or end; blanks, comments and processing
    // instructions between elements are skipped, anything else is Invalid.
    QXmlStreamReader::TokenType nextTag()
    {
        for (;;) {
            const QXmlStreamReader::TokenType t = m_xml.readNext();
            switch (t) {
            case QXmlStreamReader::StartElement:
            case QXmlStreamReader::EndElement:
                return t;
            case QXmlStreamReader::StartDocument:
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
                continue;
            case QXmlStreamReader::Characters:
                if (m_xml.isWhitespace())
                    continue;
                return QXmlStreamReader::Invalid;
            default:
                return QXmlStreamReader::Invalid;
            }
        }
    }

    // The text of the current element up to its end; absent when it holds
    // an element, an entity reference or a NUL character.
    std::optional<QString> readText()
    {
        QString text;
        for (;;) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::Characters:
                text += m_xml.text();
                continue;
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
                continue;
            case QXmlStreamReader::EndElement:
                if (text.contains(QChar(u'\0')))
                    return std::nullopt;
                // Text put together from pieces keeps the room it grew.
                if (text.capacity() > text.size())
                    text.squeeze();
                return text;
            default:
                return std::nullopt;
            }
        }
    }

    // The value whose start element is the current token.
    std::optional<QVariant> readValue(int depth)
    {
        if (depth > maxDepth)
            return std::nullopt;
        const QStringView name = m_xml.name();
        if (name == QLatin1String("dict"))
            return readDict(depth);
        if (name == QLatin1String("array"))
            return readArray(depth);
        if (name == QLatin1String("true") || name == QLatin1String("false")) {
            const bool v = name == QLatin1String("true");
            if (nextTag() != QXmlStreamReader::EndElement)
                return std::nullopt;
            return QVariant(v);
        }
        enum class Kind { String, Integer, Real, Date, Data } kind;
        if (name == QLatin1String("string"))
            kind = Kind::String;
        else if (name == QLatin1String("integer"))
            kind = Kind::Integer;
        else if (name == QLatin1String("real"))
            kind = Kind::Real;
        else if (name == QLatin1String("date"))
            kind = Kind::Date;
        else if (name == QLatin1String("data"))
            kind = Kind::Data;
        else
            return std::nullopt;

        std::optional<QString> text = readText();
        if (!text)
            return std::nullopt;
        switch (kind) {
        case Kind::String:
            if (!m_budget.spend(stringCost(text->capacity())))
                return std::nullopt;
            return QVariant(*text);
        case Kind::Integer:
            return integer(text->trimmed());
        case Kind::Real:
            return real(text->trimmed());
        case Kind::Date:
            return date(std::move(*text).trimmed());
        case Kind::Data: {
            // Base64 with blanks and line breaks anywhere.
            const QByteArray bytes = QByteArray::fromBase64(text->toLatin1());
            if (!m_budget.spend(dataCost(bytes.capacity())))
                return std::nullopt;
            return QVariant(bytes);
        }
        }
        return std::nullopt;
    }

    // The list's room is paid for before it grows (doubling, as a list
    // grows by itself).
    std::optional<QVariant> readArray(int depth)
    {
        QVariantList list;
        for (;;) {
            const QXmlStreamReader::TokenType t = nextTag();
            if (t == QXmlStreamReader::EndElement)
                return QVariant(list);
            if (t != QXmlStreamReader::StartElement)
                return std::nullopt;
            if (list.size() == list.capacity()) {
                const qsizetype room = qMax<qsizetype>(8, list.capacity() * 2);
                if (!m_budget.spend(listCost(room)))
                    return std::nullopt;
                list.reserve(room);
            }
            std::optional<QVariant> v = readValue(depth + 1);
            if (!v)
                return std::nullopt;
            list.append(std::move(*v));
        }
    }

    std::optional<QVariant> readDict(int depth)
    {
        QVariantMap map;
        for (;;) {
            const QXmlStreamReader::TokenType t = nextTag();
            if (t == QXmlStreamReader::EndElement)
                return QVariant(map);
            if (t != QXmlStreamReader::StartElement || m_xml.name() != QLatin1String("key"))
                return std::nullopt;
            std::optional<QString> key = readText();
            const qint64 cost = entryCost + (map.isEmpty() ? mapCost : 0);
            if (!key || !m_budget.spend(cost + stringCost(key->capacity())))
                return std::nullopt;
            if (nextTag() != QXmlStreamReader::StartElement)
                return std::nullopt;
            std::optional<QVariant> v = readValue(depth + 1);
            if (!v)
                return std::nullopt;
            map.insert(*key, std::move(*v));
        }
    }

    // Decimal, optionally signed; values above the signed range keep their
    // 64 bits. "0x" introduces a hexadecimal value.
    static std::optional<QVariant> integer(const QString& text)
    {
        bool ok = false;
        const qint64 v = text.toLongLong(&ok, 10);
        if (ok)
            return QVariant(v);
        const quint64 u = text.toULongLong(&ok, 10);
        if (ok)
            return QVariant(qint64(u));
        if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
            const quint64 h = text.mid(2).toULongLong(&ok, 16);
            if (ok)
                return QVariant(qint64(h));
        }
        return std::nullopt;
    }

    // An ISO 8601 date; one without a zone is taken as UTC. The form the
    // lists are written in ("2024-05-01T12:30:00Z", or without the "Z") is
    // read here; any other form Qt's ISO reader knows is read by it, with
    // the zone written out (a wall time read as local time costs a time
    // zone look-up a date, and means nothing in a file from elsewhere).
    static std::optional<QVariant> date(QString text)
    {
        // The longest form (fraction and offset) is some 35 characters.
        if (text.size() > maxDateLength)
            return std::nullopt;
        if (const std::optional<qint64> ms = plainDate(text))
            return QVariant(utcDateTime(*ms));
        const qsizetype n = text.size();
        const bool zoned = n > 10
            && (text.endsWith(QLatin1Char('Z')) || text.endsWith(QLatin1Char('z'))
                || text.indexOf(QLatin1Char('+'), 10) >= 0 || text.indexOf(QLatin1Char('-'), 10) >= 0);
        if (!zoned)
            text += n == 10 ? QLatin1String("T00:00:00Z") : QLatin1String("Z");
        const QDateTime when = QDateTime::fromString(text, Qt::ISODate);
        if (!when.isValid())
            return std::nullopt;
        return QVariant(utcDateTime(when.toMSecsSinceEpoch()));
    }

    // "YYYY-MM-DDTHH:MM:SS" with or without a trailing "Z", in UTC, as
    // milliseconds from 1970; absent for any other text.
    static std::optional<qint64> plainDate(QStringView text)
    {
        if (text.size() == 20 && text[19] != QLatin1Char('Z'))
            return std::nullopt;
        if (text.size() != 19 && text.size() != 20)
            return std::nullopt;
        static constexpr char pattern[] = "dddd-dd-ddTdd:dd:dd";
        int digits[14];
        int k = 0;
        for (int i = 0; i < 19; ++i) {
            const char16_t c = text[i].unicode();
            if (pattern[i] == 'd') {
                if (c < u'0' || c > u'9')
                    return std::nullopt;
                digits[k++] = int(c - u'0');
            } else if (c != char16_t(pattern[i])) {
                return std::nullopt;
            }
        }
        auto number = [&](int from, int count) {
            int v = 0;
            for (int i = from; i < from + count; ++i)
                v = v * 10 + digits[i];
            return v;
        };
        const QDate day(number(0, 4), number(4, 2), number(6, 2));
        const int hour = number(8, 2), minute = number(10, 2), second = number(12, 2);
        if (!day.isValid() || number(0, 4) == 0 || hour > 23 || minute > 59 || second > 59)
            return std::nullopt;
        constexpr qint64 unixEpochDay = 2440588; // Julian day of 1970-01-01
        return ((day.toJulianDay() - unixEpochDay) * 86400 + (hour * 60 + minute) * 60 + second) * 1000;
    }

    static std::optional<QVariant> real(const QString& text)
    {
        const QString lower = text.toLower();
        if (lower == QLatin1String("+infinity") || lower == QLatin1String("infinity"))
            return QVariant(std::numeric_limits<double>::infinity());
        if (lower == QLatin1String("-infinity"))
            return QVariant(-std::numeric_limits<double>::infinity());
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        return QVariant(v);
    }

    QXmlStreamReader m_xml;
    Budget& m_budget;
};

} // namespace

std::optional<QVariant> parseXml(QByteArray data, Budget& budget)
{
    // A NUL byte is never part of an XML document (and a UTF-16 one, full
    // of them, is not read).
    if (std::memchr(data.constData(), 0, size_t(data.size())))
        return std::nullopt;
    if (!cleanProlog(data) || !fewAttributes(data))
        return std::nullopt;
    QBuffer device(&data);
    if (!device.open(QIODevice::ReadOnly))
        return std::nullopt;
    return XmlDocument(&device, budget).read();
}

} // namespace PlistReader::Formats
