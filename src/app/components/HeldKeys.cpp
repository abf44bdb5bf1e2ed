#include "app/components/HeldKeys.h"

#include "app/components/ThemeFocusRing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QSet>

namespace Sweep::HeldKeys {

namespace {

class Watcher : public QObject {
public:
    using QObject::QObject;

    // Whether the press repeats a held key; the key is down after it
    // either way.
    bool judge(const QKeyEvent* key)
    {
        // The same press again, on its way to a parent of the widget that
        // had it: no other key event comes between.
        if (m_last.valid && m_last.event == key && m_last.key == keyOf(key) && m_last.time == key->timestamp()
            && m_last.marked == key->isAutoRepeat())
            return m_last.repeat;
        const quint64 k = keyOf(key);
        const bool repeat = key->isAutoRepeat() || m_down.contains(k)
            || (key->timestamp() != 0 && m_releasedAt.value(k, 0) == key->timestamp());
        m_down.insert(k);
        m_last = Last{.valid = true, .event = key, .key = k, .time = key->timestamp(), .marked = key->isAutoRepeat(),
                      .repeat = repeat};
        return repeat;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool press = event->type() == QEvent::KeyPress;
            const bool repeat = press ? judge(key) : false;
            if (!press)
                released(key);
            auto* button = qobject_cast<QAbstractButton*>(watched);
            if (!button || !answers(button, key))
                return false;
            event->accept();
            const bool space = key->key() == Qt::Key_Space || key->key() == Qt::Key_Select;
            if (press && !repeat && button->isEnabled() && (space || button->hasFocus()))
                button->click();
            return true;
        }
        case QEvent::ApplicationStateChange:
            // Keys let go while another application had the keyboard are
            // never seen going up.
            if (qApp->applicationState() != Qt::ApplicationActive) {
                m_down.clear();
                m_last.valid = false;
            }
            return false;
        default:
            return false;
        }
    }

private:
    struct Last {
        bool valid = false;
        const QKeyEvent* event = nullptr;
        quint64 key = 0;
        quint64 time = 0;
        bool marked = false;
        bool repeat = false;
    };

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
        m_last.valid = false;
        const quint64 k = keyOf(key);
        if (key->timestamp() != 0)
            m_releasedAt.insert(k, key->timestamp());
        if (!key->isAutoRepeat())
            m_down.remove(k);
    }

    QSet<quint64> m_down;
    QHash<quint64, quint64> m_releasedAt;
    Last m_last;
};

QPointer<Watcher>& instance()
{
    static QPointer<Watcher> watcher;
    return watcher;
}

} // namespace

void install()
{
    if (instance() || !qApp)
        return;
    instance() = new Watcher(qApp);
    qApp->installEventFilter(instance());
}

bool isRepeat(const QKeyEvent* press)
{
    install();
    if (!press)
        return false;
    if (Watcher* watcher = instance())
        return watcher->judge(press);
    return press->isAutoRepeat();
}

} // namespace Sweep::HeldKeys
