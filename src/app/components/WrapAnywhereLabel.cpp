#include "app/components/WrapAnywhereLabel.h"

#include "app/components/Theme.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>

#include <climits>
#include <cmath>

namespace Sweep {

WrapAnywhereLabel::WrapAnywhereLabel(const QString& text, QWidget* parent) : QWidget(parent), m_text(text)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(text);
}

void WrapAnywhereLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    textChanged();
}

void WrapAnywhereLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment & Qt::AlignHorizontal_Mask;
    update();
}

void WrapAnywhereLabel::setMaxLines(int lines)
{
    m_maxLines = std::max(0, lines);
    textChanged();
}

void WrapAnywhereLabel::setElideMode(Qt::TextElideMode mode)
{
    m_elide = mode;
    textChanged();
}

void WrapAnywhereLabel::setToolTipText(const QString& tip)
{
    m_toolTip = tip;
    refreshToolTip();
}

void WrapAnywhereLabel::textChanged()
{
    updateGeometry();
    update();
    refreshToolTip();
}

void WrapAnywhereLabel::refreshToolTip()
{
    const QString tip = !m_toolTip.isEmpty() ? m_toolTip : isCut() ? m_text : QString();
    setToolTip(tip.isEmpty() ? QString() : Theme::plainToolTip(tip));
}

QList<WrapAnywhereLabel::Line> WrapAnywhereLabel::lay(int width) const
{
    // Plain text: a line break starts a new line, nothing else is special.
    QTextLayout layout(m_text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<Line> lines;
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, y));
        const int top = int(std::floor(y));
        y += line.height();
        lines.append(Line{m_text.mid(line.textStart(), line.textLength()), top, int(std::ceil(y)) - top});
    }
    layout.endLayout();
    if (lines.isEmpty())
        lines.append(Line{QString(), 0, fontMetrics().height()});
    return lines;
}

QList<WrapAnywhereLabel::Line> WrapAnywhereLabel::fit(int width, int height) const
{
    const QList<Line> all = lay(width);
    int count = 0;
    while (count < all.size() && (m_maxLines == 0 || count < m_maxLines)
           && (count == 0 || all.at(count).top + all.at(count).height <= height))
        ++count;
    QList<Line> shown = all.mid(0, count);
    if (count < all.size()) {
        // The last line shown carries the rest of the text, cut to fit.
        Line& last = shown.last();
        int start = 0;
        for (int i = 0; i < count - 1; ++i)
            start += shown.at(i).text.size();
        QString rest = m_text.mid(start);
        rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
        last.text = fontMetrics().elidedText(rest, m_elide, std::max(1, width));
    }
    return shown;
}

QStringList WrapAnywhereLabel::shownLines() const
{
    QStringList out;
    for (const Line& line : fit(width(), height()))
        out << line.text;
    return out;
}

bool WrapAnywhereLabel::isCut() const
{
    return fit(width(), height()).size() < lay(width()).size();
}

int WrapAnywhereLabel::heightForWidth(int width) const
{
    const QList<Line> lines = fit(width, INT_MAX);
    return lines.last().top + lines.last().height;
}

QSize WrapAnywhereLabel::sizeHint() const
{
    const int oneLine = fontMetrics().horizontalAdvance(m_text) + 1;
    const int w = width() > 1 ? width() : oneLine;
    return {oneLine, heightForWidth(w)};
}

QSize WrapAnywhereLabel::minimumSizeHint() const
{
    return {std::min(40, fontMetrics().horizontalAdvance(m_text) + 1), fontMetrics().height()};
}

void WrapAnywhereLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    for (const Line& line : fit(width(), height()))
        painter.drawText(QRect(0, line.top, width(), line.height), int(m_alignment) | Qt::AlignTop | Qt::TextSingleLine,
                         line.text);
}

void WrapAnywhereLabel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refreshToolTip();
}

void WrapAnywhereLabel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        textChanged();
}

} // namespace Sweep
