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
#include <QDateTime>
#include <QList>
#include <QTimeZone>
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
        case Kind::Date: {
            QDateTime when = QDateTime::fromString(text->trimmed(), Qt::ISODate);
            if (!when.isValid())
                return std::nullopt;
            if (when.timeSpec() == Qt::LocalTime)
                when.setTimeZone(QTimeZone::utc());
            return QVariant(when.toUTC());
        }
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
