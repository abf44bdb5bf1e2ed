#include "app/components/Backdrop.h"

#include "app/components/OverlayEscape.h"

#include <QMouseEvent>
#include <QPainter>

namespace Sweep {

Backdrop::Backdrop(QWidget* parent, double opacity, std::function<void()> onBackdropTap)
    : QWidget(parent), m_opacity(opacity), m_onBackdropTap(std::move(onBackdropTap))
{
    // Escape does what a tap on the backdrop does, unless told otherwise.
    m_onEscape = m_onBackdropTap;
    OverlayEscape::install();
}

void Backdrop::escape()
{
    // The action may delete this backdrop: it runs from a copy.
    const std::function<void()> action = m_onEscape;
    if (action)
        action();
}

bool Backdrop::onFront(const QPoint& pos) const
{
    const QWidget* widget = front();
    return widget && widget->geometry().contains(pos);
}

void Backdrop::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, qRound(255 * m_opacity)));
}

void Backdrop::mousePressEvent(QMouseEvent* event)
{
    m_pressOnBackdrop = event->button() == Qt::LeftButton && !onFront(event->position().toPoint());
    event->accept();
}

void Backdrop::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const bool tap = m_pressOnBackdrop && event->button() == Qt::LeftButton && rect().contains(pos) && !onFront(pos);
    m_pressOnBackdrop = false;
    event->accept();
    if (tap && m_onBackdropTap)
        m_onBackdropTap();
}

} // namespace Sweep
