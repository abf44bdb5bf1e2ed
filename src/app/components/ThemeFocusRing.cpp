#include "app/components/ThemeFocusRing.h"

#include "app/components/Theme.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace Sweep {

FocusRing::FocusRing(QAbstractButton* button, qreal radius) : QWidget(button), m_radius(radius)
{
    setObjectName(QStringLiteral("focusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    button->installEventFilter(this);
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
        case QEvent::KeyPress: {
            // Return and Enter press the button that has the focus, as in
            // every desktop dialog (a button the focus has not reached is
            // never pressed by them; no button is a default button).
            const auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                auto* button = static_cast<QAbstractButton*>(parentWidget());
                event->accept();
                if (!key->isAutoRepeat() && button->hasFocus() && button->isEnabled())
                    button->click();
                return true;
            }
            break;
        }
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
