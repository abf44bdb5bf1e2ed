#include "app/components/InlineMarks.h"

#include <vector>

namespace Sweep {

namespace InlineMarks {

namespace {

// One character of the text, or a "**" pair standing where it was found.
struct Element {
    QChar ch;
    bool code = false;      // inside a code span
    bool marker = false;    // a "**" outside code
    bool paired = false;    // a marker that opens or closes bold
};

std::vector<Element> elements(const QString& text)
{
    std::vector<Element> out;
    out.reserve(size_t(text.size()));
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('`')) {
            const qsizetype close = text.indexOf(QLatin1Char('`'), i + 1);
            if (close > i + 1) {
                for (qsizetype k = i + 1; k < close; ++k)
                    out.push_back({text.at(k), true, false, false});
                i = close + 1;
                continue;
            }
            out.push_back({c, false, false, false});   // unmatched or empty: literal
            ++i;
            continue;
        }
        if (c == QLatin1Char('*') && i + 1 < n && text.at(i + 1) == QLatin1Char('*')) {
            out.push_back({QChar(), false, true, false});
            i += 2;
            continue;
        }
        out.push_back({c, false, false, false});
        ++i;
    }
    return out;
}

void pairMarkers(std::vector<Element>& els)
{
    std::vector<size_t> markers;
    for (size_t k = 0; k < els.size(); ++k)
        if (els[k].marker)
            markers.push_back(k);
    size_t m = 0;
    while (m + 1 < markers.size()) {
        const size_t open = markers[m], close = markers[m + 1];
        if (close > open + 1) {   // something between the marks
            els[open].paired = els[close].paired = true;
            m += 2;
        } else {
            ++m;                  // "****": the first pair stays literal
        }
    }
}

void append(QList<Segment>& out, const QString& text, bool bold, bool code)
{
    if (text.isEmpty())
        return;
    if (!out.isEmpty() && out.last().bold == bold && out.last().code == code)
        out.last().text += text;
    else
        out.append(Segment{text, bold, code});
}

} // namespace

QList<Segment> parse(const QString& text)
{
    std::vector<Element> els = elements(text);
    pairMarkers(els);
    QList<Segment> out;
    bool bold = false;
    for (const Element& e : els) {
        if (e.marker) {
            if (e.paired)
                bold = !bold;
            else
                append(out, QStringLiteral("**"), bold, false);
            continue;
        }
        append(out, QString(e.ch), bold, e.code);
    }
    return out;
}

QString plainText(const QString& text)
{
    QString out;
    for (const Segment& s : parse(text))
        out += s.text;
    return out;
}

QString toHtml(const QString& text, const QString& monoFamily)
{
    QString family = monoFamily;
    family.remove(QLatin1Char('\'')).remove(QLatin1Char('"')).remove(QLatin1Char(';'));
    QString html = QStringLiteral("<p style=\"white-space:pre-wrap; margin:0;\">");
    for (const Segment& s : parse(text)) {
        QString part = s.text.toHtmlEscaped();
        if (s.code)
            part = QStringLiteral("<span style=\"font-family:'%1', monospace;\">%2</span>").arg(family, part);
        if (s.bold)
            part = QStringLiteral("<b>%1</b>").arg(part);
        html += part;
    }
    html += QStringLiteral("</p>");
    return html;
}

} // namespace InlineMarks

} // namespace Sweep
