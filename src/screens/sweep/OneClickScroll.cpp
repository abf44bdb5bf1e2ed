#include "screens/sweep/OneClickScroll.h"

#include "app/components/Theme.h"

#include <QEvent>
#include <QLayout>
#include <QResizeEvent>
#include <algorithm>

namespace Sweep {

OneClickScroll::OneClickScroll(QWidget* parent) : QScrollArea(parent)
{
    setWidgetResizable(false);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Theme::styleScrollBars(this);
    viewport()->setAutoFillBackground(false);
}

void OneClickScroll::hold(QWidget* content)
{
    content->setAutoFillBackground(false);
    setWidget(content);
    content->installEventFilter(this);
    refit();
}

void OneClickScroll::refit()
{
    fit(true);
}

void OneClickScroll::fit(bool afresh)
{
    QWidget* content = widget();
    if (!content || m_fitting)
        return;
    m_fitting = true;
    // Every nested layout measures afresh (each would otherwise wait for its
    // own posted request, and the content would be sized from stale hints
    // for a few turns of the event loop, squeezing the sections meanwhile).
    // A fit that follows such a request only reads the settled hints, so
    // fits do not chase each other.
    if (afresh) {
        for (QWidget* child : content->findChildren<QWidget*>()) {
            if (child->layout() && !child->isHidden())
                child->updateGeometry();
        }
    }
    if (QLayout* layout = content->layout()) {
        if (afresh)
            layout->invalidate();
        layout->activate();
    }
    const int w = viewport()->width();
    const int h = content->hasHeightForWidth() ? content->heightForWidth(w) : content->sizeHint().height();
    content->resize(w, std::max({h, content->minimumSizeHint().height(), viewport()->height()}));
    m_fitting = false;
}

void OneClickScroll::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    refit();
}

bool OneClickScroll::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        QMetaObject::invokeMethod(this, [this] { fit(false); }, Qt::QueuedConnection);
    return QScrollArea::eventFilter(watched, event);
}

} // namespace Sweep
