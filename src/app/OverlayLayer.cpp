#include "app/OverlayLayer.h"

#include <QApplication>
#include <QEvent>
#include <QWheelEvent>

namespace Sweep {

OverlayLayer::OverlayLayer(QWidget* host, QWidget* content, double opacity, std::function<void()> onBackdropTap)
    : Backdrop(host, opacity, std::move(onBackdropTap)), m_host(host), m_content(content)
{
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::StrongFocus);
    if (m_content)
        m_content->setParent(this);
    if (host) {
        host->installEventFilter(this);
        setGeometry(host->rect());
    }
    relayout();
    // Focus that lands beneath the layer while it shows comes back to it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && isVisible() && now->window() == window() && isBeneath(now))
            takeFocus(Qt::OtherFocusReason);
    });
}

void OverlayLayer::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    QWidget* focused = QApplication::focusWidget();
    if (!focused || focused->window() != window() || isBeneath(focused))
        takeFocus(Qt::OtherFocusReason);
}

bool OverlayLayer::isBeneath(const QWidget* widget) const
{
    for (const QWidget* p = widget; p; p = p->parentWidget()) {
        if (p == this)
            return false;
        if (!p->isVisible())
            continue;
        // Inside another layer: beneath only when it is one of the same
        // host that lies lower (a layer of another host is left alone).
        if (const auto* other = qobject_cast<const OverlayLayer*>(p))
            return other->m_host == m_host && other->m_rank < m_rank;
        // A confirmation drawn over the window lies above every layer.
        if (qobject_cast<const Backdrop*>(p))
            return false;
    }
    return true;
}

QList<QWidget*> OverlayLayer::tabStops() const
{
    QList<QWidget*> stops;
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)
            && !w->focusProxy())
            stops.append(w);
    }
    return stops;
}

void OverlayLayer::takeFocus(Qt::FocusReason reason)
{
    // The focus change this makes comes back through focusChanged.
    if (m_takingFocus)
        return;
    m_takingFocus = true;
    const QList<QWidget*> stops = tabStops();
    if (!stops.isEmpty())
        stops.first()->setFocus(reason);
    else
        setFocus(reason);
    m_takingFocus = false;
}

bool OverlayLayer::focusNextPrevChild(bool next)
{
    const QList<QWidget*> stops = tabStops();
    if (stops.isEmpty()) {
        setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    const qsizetype at = stops.indexOf(QApplication::focusWidget());
    qsizetype to = 0;
    if (at < 0)
        to = next ? 0 : stops.size() - 1;
    else
        to = (at + (next ? 1 : -1) + stops.size()) % stops.size();
    stops.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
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
