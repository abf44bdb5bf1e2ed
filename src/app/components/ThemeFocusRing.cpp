#include "app/components/ThemeFocusRing.h"

#include "app/components/Theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSet>

namespace Sweep {

namespace {

// One press of a key is one click, however long the key is held.
//
// A held key repeats. Qt marks a repeat with isAutoRepeat(), but under X11
// the server sends each repeat as a release and a press carrying the same
// time, and Qt only marks the pair when it finds the press already queued
// behind the release: otherwise both arrive unmarked, as a real release
// and a real press would. They are told apart here by their time (no hand
// releases and presses a key within the same millisecond), and a press of
// a key that is already down (no release since) is a repeat too.
//
// The keys a button answers (Space and Select always, Return and Enter on
// a button with the theme's ring) click it on a press that is not a
// repeat, never on a release: by the time a release could be told from
// the first half of a repeat pair, the click would already have happened.
// One filter of the application sees every release, whichever widget gets
// it, so a key that went up over another widget is known to be up.
class HeldKeys : public QObject {
public:
    static void install()
    {
        if (s_instance || !qApp)
            return;
        s_instance = new HeldKeys(qApp);
        qApp->installEventFilter(s_instance);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool press = event->type() == QEvent::KeyPress;
            if (!press)
                released(key);
            auto* button = qobject_cast<QAbstractButton*>(watched);
            if (!button || !answers(button, key))
                return false;
            event->accept();
            const bool space = key->key() == Qt::Key_Space || key->key() == Qt::Key_Select;
            if (press && fresh(key) && button->isEnabled() && (space || button->hasFocus()))
                button->click();
            return true;
        }
        case QEvent::ApplicationStateChange:
            // Keys let go while another application had the keyboard are
            // never seen going up.
            if (qApp->applicationState() != Qt::ApplicationActive)
                m_down.clear();
            return false;
        default:
            return false;
        }
    }

private:
    using QObject::QObject;

    static quint64 keyOf(const QKeyEvent* key)
    {
        return key->nativeScanCode() != 0 ? (quint64(1) << 32) | key->nativeScanCode() : quint64(uint(key->key()));
    }

    static bool answers(const QAbstractButton* button, const QKeyEvent* key)
    {
        switch (key->key()) {
        case Qt::Key_Space:
        case Qt::Key_Select:
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Return and Enter press the button that has the focus, as in
            // every desktop dialog (a button the focus has not reached is
            // never pressed by them; no button is a default button).
            return (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && FocusRing::of(button);
        default:
            return false;
        }
    }

    void released(const QKeyEvent* key)
    {
        const quint64 k = keyOf(key);
        if (key->timestamp() != 0)
            m_releasedAt.insert(k, key->timestamp());
        if (!key->isAutoRepeat())
            m_down.remove(k);
    }

    // Whether this press is the key going down, not the key held; the key
    // is down after it either way.
    bool fresh(const QKeyEvent* key)
    {
        const quint64 k = keyOf(key);
        const bool repeat = key->isAutoRepeat() || m_down.contains(k)
            || (key->timestamp() != 0 && m_releasedAt.value(k, 0) == key->timestamp());
        m_down.insert(k);
        return !repeat;
    }

    static inline QPointer<HeldKeys> s_instance;
    QSet<quint64> m_down;
    QHash<quint64, quint64> m_releasedAt;
};

} // namespace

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
