#include "app/components/ConfirmOverlay.h"

#include "app/components/ConfirmPanel.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QPushButton>
#include <algorithm>

namespace Sweep {

ConfirmOverlay::ConfirmOverlay(QWidget* screen, QWidget* panel, std::function<void()> onBackdrop)
    : Backdrop(screen ? screen->window() : nullptr, backdropOpacity, std::move(onBackdrop)), m_screen(screen), m_panel(panel)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    if (m_panel) {
        m_panel->setParent(this);
        m_panel->show();
    }
    // Escape cancels, as the panel's cancel button does.
    if (auto* confirm = qobject_cast<ConfirmPanel*>(m_panel)) {
        QPointer<QPushButton> cancel = confirm->cancelButton();
        setEscapeAction([cancel] {
            if (cancel)
                cancel->click();
        });
    }
    if (QWidget* window = parentWidget())
        window->installEventFilter(this);
    if (m_screen && m_screen != parentWidget()) {
        m_screen->installEventFilter(this);
        // The overlay lives in the window but belongs to the screen.
        QPointer<ConfirmOverlay> self(this);
        connect(m_screen, &QObject::destroyed, this, [self] {
            if (self) {
                self->m_screen = nullptr;
                self->hide();
                self->deleteLater();
            }
        });
    }
    // Keys must not reach the screen under the layer (a Space on a list row
    // or a button there would change what the panel is about): focus that
    // lands beneath it while it shows goes back to the panel.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (!now || !isVisible() || now == this || isAncestorOf(now) || now->window() != window())
            return;
        if (m_panel)
            m_panel->setFocus(Qt::OtherFocusReason);
        else
            setFocus(Qt::OtherFocusReason);
    });
    relayout();
    raise();
    show();
    if (m_panel)
        m_panel->setFocus(Qt::OtherFocusReason);
}

void ConfirmOverlay::relayout()
{
    QWidget* window = parentWidget();
    if (window)
        setGeometry(window->rect());
    if (!m_panel)
        return;
    // Centre the panel over the screen's content (the whole overlay when the
    // screen is the window itself).
    QRect area = rect();
    if (m_screen && window && m_screen != window && m_screen->isVisible())
        area = QRect(m_screen->mapTo(window, QPoint(0, 0)), m_screen->size());
    const int w = m_panel->minimumWidth() > 0 && m_panel->minimumWidth() == m_panel->maximumWidth()
                      ? m_panel->minimumWidth()
                      : std::min(m_panel->sizeHint().width(), area.width());
    int h = m_panel->hasHeightForWidth() ? m_panel->heightForWidth(w) : m_panel->sizeHint().height();
    if (h <= 0)
        h = m_panel->sizeHint().height();
    h = std::min(h, std::max(0, height() - 24));
    QRect r(0, 0, w, h);
    r.moveCenter(area.center());
    // Keep it inside the window.
    r.moveTop(std::clamp(r.top(), 12, std::max(12, height() - h - 12)));
    r.moveLeft(std::clamp(r.left(), 0, std::max(0, width() - w)));
    m_panel->setGeometry(r);
}

bool ConfirmOverlay::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::LayoutRequest:
        if (watched == parentWidget() || watched == m_screen)
            relayout();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace Sweep
