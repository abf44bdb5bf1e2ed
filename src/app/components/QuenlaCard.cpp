#include "QuenlaCard.h"

#include <QPainter>

QuenlaCard::QuenlaCard(bool accentTopLine, int radius, QWidget* parent)
    : QWidget(parent), m_accentTopLine(accentTopLine), m_radius(radius)
{
    setAttribute(Qt::WA_StyledBackground, false);
}

void QuenlaCard::setAccentTopLine(bool on)
{
    m_accentTopLine = on;
    update();
}

void QuenlaCard::setRadius(int radius)
{
    m_radius = radius;
    update();
}

void QuenlaCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Theme::paintCard(painter, QRectF(rect()), m_accentTopLine, m_radius);
}
