#include "app/components/ShrinkLabel.h"

#include <QFontMetricsF>
#include <QPainter>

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

QFont ShrinkLabel::fittedFont() const
{
    QFont f = font();
    const int full = f.pixelSize() > 0 ? f.pixelSize() : QFontMetrics(f).height();
    const int smallest = std::max(1, int(std::ceil(full * m_minimumScale)));
    for (int px = full; px >= smallest; --px) {
        f.setPixelSize(px);
        if (QFontMetricsF(f).horizontalAdvance(m_text) <= width())
            return f;
    }
    f.setPixelSize(smallest);
    return f;
}

QString ShrinkLabel::shownText() const
{
    // Plain text on one line: a line break would start a second one.
    QString oneLine = m_text;
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QFontMetrics(fittedFont()).elidedText(oneLine, Qt::ElideRight, width());
}

QSize ShrinkLabel::sizeHint() const
{
    const QFontMetrics fm(font());
    return QSize(fm.horizontalAdvance(m_text), fm.height());
}

QSize ShrinkLabel::minimumSizeHint() const
{
    return QSize(0, QFontMetrics(font()).height());
}

void ShrinkLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(fittedFont());
    painter.setPen(m_color.isValid() ? m_color : palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}

} // namespace Sweep
