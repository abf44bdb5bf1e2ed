#pragma once
// The inline marks some texts carry: a run between "**" is bold, a run
// between backquotes is code (monospaced); the marks themselves are not
// shown. Everything else, line breaks and any "<", "&" or single "*"
// included, is text as written. An opening mark without a closing one,
// and an empty run ("****", "``"), stay literal. Inside code nothing is a
// mark. No widget needed.

#include <QList>
#include <QString>

namespace Sweep {

namespace InlineMarks {

struct Segment {
    QString text;
    bool bold = false;
    bool code = false;
    bool operator==(const Segment&) const = default;
};

// The text split into runs, adjacent runs of the same kind merged; empty
// text gives no segment.
QList<Segment> parse(const QString& text);

// The segments' text joined: what the reader sees, without the marks.
QString plainText(const QString& text);

// Rich text for a QLabel: every segment HTML-escaped, bold in <b>, code in
// a <span> with `monoFamily`, spaces and line breaks kept (pre-wrap).
QString toHtml(const QString& text, const QString& monoFamily);

} // namespace InlineMarks

} // namespace Sweep
