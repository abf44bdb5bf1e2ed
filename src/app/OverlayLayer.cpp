#include "app/OverlayLayer.h"

#include <QEvent>
#include <QWheelEvent>

namespace Sweep {

OverlayLayer::OverlayLayer(QWidget* host, QWidget* content, double opacity, std::function<void()> onBackdropTap)
    : Backdrop(host, opacity, std::move(onBackdropTap)), m_host(host), m_content(content)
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

void OverlayLayer::wheelEvent(QWheelEvent* event)
{
    event->accept();
}

} // namespace Sweep
