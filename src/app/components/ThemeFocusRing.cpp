#include "app/components/ThemeFocusRing.h"

#include "app/components/HeldKeys.h"
#include "app/components/Theme.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace Sweep {

FocusRing::FocusRing(QAbstractButton* button, qreal radius) : QWidget(button), m_radius(radius)
{
    setObjectName(QStringLiteral("focusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    button->installEventFilter(this);
    HeldKeys::install();
    follow();
}

void FocusRing::attach(QAbstractButton* button, qreal radius)
{
    if (!button || of(button))
        return;
    new FocusRing(button, radius);
}

FocusRing* FocusRing::of(const QWidget* button)
{
    return button ? button->findChild<FocusRing*>(QStringLiteral("focusRing"), Qt::FindDirectChildrenOnly) : nullptr;
}

void FocusRing::follow()
{
    auto* button = parentWidget();
    if (!button)
        return;
    setGeometry(button->rect());
    setVisible(button->hasFocus());
    if (isVisible())
        raise();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::Resize:
        case QEvent::Show:
            follow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(rect()).adjusted(width / 2.0, width / 2.0, -width / 2.0, -width / 2.0);
    p.setPen(QPen(ThemeColors::brandPrimary(), width));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(outer, m_radius, m_radius);
    const QRectF inner = QRectF(rect()).adjusted(width + 0.5, width + 0.5, -width - 0.5, -width - 0.5);
    p.setPen(QPen(ThemeColors::surface(), 1));
    p.drawRoundedRect(inner, std::max<qreal>(0, m_radius - width), std::max<qreal>(0, m_radius - width));
}

} // namespace Sweep
