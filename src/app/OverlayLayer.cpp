#include "app/OverlayLayer.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace Sweep {

OverlayLayer::OverlayLayer(QWidget* host, QWidget* content, double opacity, std::function<void()> onBackdropTap)
    : QWidget(host), m_host(host), m_content(content), m_opacity(opacity), m_onBackdropTap(std::move(onBackdropTap))
{
    setAttribute(Qt::WA_NoMousePropagation);
    if (m_content)
        m_content->setParent(this);
    if (host) {
        host->installEventFilter(this);
        setGeometry(host->rect());
    }
    relayout();
}

bool OverlayLayer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host && event->type() == QEvent::Resize)
        setGeometry(m_host->rect());
    return QWidget::eventFilter(watched, event);
}

void OverlayLayer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void OverlayLayer::relayout()
{
    if (!m_content)
        return;
    QSize size = m_content->size();
    const QSize hint = m_content->sizeHint();
    if (m_content->minimumSize() == m_content->maximumSize())
        size = m_content->minimumSize();
    else if (hint.isValid())
        size = hint.expandedTo(m_content->minimumSizeHint()).boundedTo(this->size());
    m_content->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
}

void OverlayLayer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, qRound(255 * m_opacity)));
}

void OverlayLayer::mousePressEvent(QMouseEvent* event)
{
    // Presses on blank parts of the content reach the layer too; only the
    // dimmed area around the content is the backdrop.
    const QPoint pos = event->position().toPoint();
    m_pressOnBackdrop = event->button() == Qt::LeftButton && !(m_content && m_content->geometry().contains(pos));
    event->accept();
}

void OverlayLayer::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const bool tap = m_pressOnBackdrop && event->button() == Qt::LeftButton && rect().contains(pos)
        && !(m_content && m_content->geometry().contains(pos));
    m_pressOnBackdrop = false;
    event->accept();
    if (tap && m_onBackdropTap)
        m_onBackdropTap();
}

void OverlayLayer::wheelEvent(QWheelEvent* event)
{
    event->accept();
}

} // namespace Sweep
