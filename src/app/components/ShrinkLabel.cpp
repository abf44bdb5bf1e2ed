#include "app/components/ShrinkLabel.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace Sweep {

ShrinkLabel::ShrinkLabel(const QString& text, double minimumScale, QWidget* parent)
    : QWidget(parent), m_text(text), m_minimumScale(minimumScale)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ShrinkLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

void ShrinkLabel::setColor(const QColor& color)
{
    m_color = color;
    update();
}

namespace {

int fullPixelSize(const QFont& font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : QFontMetrics(font).height();
}

} // namespace

QString ShrinkLabel::oneLine() const
{
    // Plain text on one line: a line break would start a second one.
    QString line = m_text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

QFont ShrinkLabel::smallestFont() const
{
    QFont f = font();
    f.setPixelSize(std::max(1, int(std::ceil(fullPixelSize(f) * m_minimumScale))));
    return f;
}

QFont ShrinkLabel::fittedFont() const
{
    QFont f = font();
    const int full = fullPixelSize(f);
    const int smallest = smallestFont().pixelSize();
    const QString line = oneLine();
    for (int px = full; px >= smallest; --px) {
        f.setPixelSize(px);
        if (QFontMetricsF(f).horizontalAdvance(line) <= width())
            return f;
    }
    f.setPixelSize(smallest);
    return f;
}

QString ShrinkLabel::shownText() const
{
    return QFontMetrics(fittedFont()).elidedText(oneLine(), Qt::ElideRight, width());
}

QSize ShrinkLabel::sizeHint() const
{
    const QFontMetrics fm(font());
    return QSize(fm.horizontalAdvance(oneLine()), fm.height());
}

QSize ShrinkLabel::minimumSizeHint() const
{
    // The whole text at the smallest scale: a layout with room to spare
    // never cuts it; only a label set narrower than that shows "…".
    const int whole = int(std::ceil(QFontMetricsF(smallestFont()).horizontalAdvance(oneLine())));
    return QSize(whole, QFontMetrics(font()).height());
}

void ShrinkLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(fittedFont());
    painter.setPen(m_color.isValid() ? m_color : palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}

} // namespace Sweep
