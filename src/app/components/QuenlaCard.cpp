#include "app/components/QuenlaCard.h"

#include <QPainter>

namespace Sweep {

QuenlaCard::QuenlaCard(bool accentTopLine, int radius, QWidget* parent)
    : QWidget(parent), m_accentTopLine(accentTopLine), m_radius(radius)
{
    setAttribute(Qt::WA_StyledBackground, false);
}

void QuenlaCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Theme::paintCard(painter, QRectF(rect()), m_accentTopLine, m_radius);
}

RoundedBox::RoundedBox(qreal radius, const QColor& fill, const QColor& stroke, QWidget* parent)
    : QWidget(parent), m_radius(radius), m_fill(fill), m_stroke(stroke)
{
}

void RoundedBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Theme::paintRoundedBox(painter, QRectF(rect()), m_radius, m_fill, m_stroke);
}

} // namespace Sweep
