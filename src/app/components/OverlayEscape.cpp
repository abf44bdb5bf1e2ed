#include "app/components/OverlayEscape.h"

#include "app/components/Backdrop.h"
#include "app/components/HeldKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QList>
#include <QPointer>
#include <algorithm>

namespace Sweep::OverlayEscape {

namespace {

// The closing action of a floating window, kept as its child.
class FloatingClose : public QObject {
public:
    FloatingClose(QWidget* window, std::function<void()> close) : QObject(window), close(std::move(close)) {}
    std::function<void()> close;
};

QList<QPointer<QWidget>>& floating()
{
    static QList<QPointer<QWidget>> windows;
    return windows;
}

FloatingClose* closeOf(const QWidget* window)
{
    if (!window)
        return nullptr;
    for (QObject* child : window->children()) {
        if (auto* close = dynamic_cast<FloatingClose*>(child))
            return close;
    }
    return nullptr;
}

// Where the widget lies in the stacking order of `top`: its index among its
// siblings at every level down from `top` (a later sibling is drawn over an
// earlier one, raise() moves a widget last).
QList<qsizetype> stackPath(const QWidget* widget, const QWidget* top)
{
    QList<qsizetype> path;
    for (const QWidget* w = widget; w && w != top; w = w->parentWidget()) {
        const QObject* parent = w->parent();
        path.prepend(parent ? parent->children().indexOf(const_cast<QWidget*>(w)) : 0);
    }
    return path;
}

// The windows whose Escape this handles: plain windows and tool windows,
// not dialogs or pop-ups, which close themselves.
bool handledWindow(const QWidget* window)
{
    const Qt::WindowType type = window->windowType();
    return type == Qt::Window || type == Qt::Tool || type == Qt::Widget;
}

class Watcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Escape || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        const QWidget* window = static_cast<QWidget*>(watched)->window();
        if (!handledWindow(window))
            return false;
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window)
            return false;
        QWidget* overlay = topmost(window);
        if (!overlay)
            return false;
        event->accept();
        // The key going down closes one overlay; its repeats close none.
        if (HeldKeys::isRepeat(key))
            return true;
        if (FloatingClose* close = closeOf(overlay)) {
            if (close->close)
                close->close();
        } else if (auto* backdrop = qobject_cast<Backdrop*>(overlay)) {
            backdrop->escape();
        }
        return true;
    }
};

} // namespace

void install()
{
    static QPointer<Watcher> watcher;
    if (watcher || !qApp)
        return;
    HeldKeys::install();
    watcher = new Watcher(qApp);
    qApp->installEventFilter(watcher);
}

void addFloating(QWidget* window, std::function<void()> close)
{
    if (!window)
        return;
    install();
    delete closeOf(window);
    new FloatingClose(window, std::move(close));
    floating().removeAll(nullptr);
    if (!floating().contains(window))
        floating().append(window);
}

QWidget* topmost(const QWidget* window)
{
    if (!window)
        return nullptr;
    floating().removeAll(nullptr);
    for (const QPointer<QWidget>& w : std::as_const(floating())) {
        if (w->isVisible())
            return w;
    }
    QWidget* best = nullptr;
    QList<qsizetype> bestPath;
    for (Backdrop* backdrop : window->findChildren<Backdrop*>()) {
        if (!backdrop->isVisible())
            continue;
        const QList<qsizetype> path = stackPath(backdrop, window);
        if (!best || std::lexicographical_compare(bestPath.cbegin(), bestPath.cend(), path.cbegin(), path.cend())) {
            best = backdrop;
            bestPath = path;
        }
    }
    return best;
}

} // namespace Sweep::OverlayEscape
