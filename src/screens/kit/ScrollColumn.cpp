#include "screens/kit/ScrollColumn.h"

#include "app/components/Theme.h"

#include <QEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace Sweep {

ScrollColumn::ScrollColumn(QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("screenScroll"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    Theme::styleScrollBars(this);
    m_body = new QWidget();
    m_body->setObjectName(QStringLiteral("screenBody"));
    m_body->setAutoFillBackground(false);
    m_stack = new QVBoxLayout(m_body);
    setWidget(m_body);
    m_body->installEventFilter(this);
}

int ScrollColumn::neededBodyHeight(int width) const
{
    QLayout* layout = m_body->layout();
    layout->activate();
    if (layout->hasHeightForWidth())
        return std::max(layout->totalHeightForWidth(width), layout->totalMinimumHeightForWidth(width));
    return std::max(layout->totalSizeHint().height(), layout->totalMinimumSize().height());
}

void ScrollColumn::refit()
{
    fit(true);
}

void ScrollColumn::fit(bool afresh)
{
    if (m_fitting)
        return;
    m_fitting = true;
    if (afresh) {
        // Every nested layout measures afresh (each would otherwise wait for
        // its own posted request, and the body would be sized from stale
        // hints meanwhile, squeezing its parts).
        for (QWidget* child : m_body->findChildren<QWidget*>()) {
            if (child->layout() && !child->isHidden())
                child->updateGeometry();
        }
        m_body->layout()->invalidate();
    }
    const QSize full = maximumViewportSize();
    int width = full.width();
    int need = neededBodyHeight(width);
    const bool scrolls = need > full.height();
    if (scrolls) {
        width -= verticalScrollBar()->sizeHint().width();
        need = neededBodyHeight(width);
    }
    setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    m_body->resize(std::max(0, width), std::max(full.height(), need));
    m_fitting = false;
}

void ScrollColumn::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // Only a new width changes what the parts need (wrapped texts, the
    // content area's least height); a new height only changes the room.
    fit(event->size().width() != event->oldSize().width());
}

bool ScrollColumn::eventFilter(QObject* watched, QEvent* event)
{
    // The body's layout has already run when its request reaches a filter:
    // only its settled hints are read.
    if (watched == m_body && event->type() == QEvent::LayoutRequest)
        fit(false);
    return QScrollArea::eventFilter(watched, event);
}

} // namespace Sweep
