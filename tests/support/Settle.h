#pragma once
// Waiting for what a screen test measures, never for a stretch of time:
// settleLayout() lays a widget tree out until nothing in it moves any
// more, waitFor() waits for a condition with a patience generous enough
// for a machine under full load (it returns as soon as the condition
// holds, so a quick machine never waits it out), backgroundDone() waits
// for the work handed to the thread pool and for what it handed back, and
// timersDueBy() for every timer that was due by a given time from now.

#include <QCoreApplication>
#include <QLayout>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <memory>

namespace SweepTest {

// Milliseconds a test waits for something that is bound to happen.
inline constexpr int patience = 60000;

template <typename Condition>
[[nodiscard]] bool waitFor(Condition condition)
{
    return QTest::qWaitFor(condition, patience);
}

// The work of the global thread pool has finished and what it posted back
// to the main thread has been handled.
[[nodiscard]] inline bool backgroundDone()
{
    QCoreApplication::processEvents();
    if (!QThreadPool::globalInstance()->waitForDone(patience))
        return false;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return true;
}

// Every timer started before this call and due within `ms` from now has
// fired (a precise timer of `ms` started now fires after them), and the
// events they posted have been handled. What a test measures here is that
// something due by then did, or did not, happen.
[[nodiscard]] inline bool timersDueBy(int ms)
{
    auto fired = std::make_shared<bool>(false);
    QTimer::singleShot(ms, Qt::PreciseTimer, qApp, [fired] { *fired = true; });
    if (!waitFor([fired] { return *fired; }))
        return false;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return true;
}

namespace SettleDetail {

inline int depth(const QWidget* w)
{
    int d = 0;
    for (const QWidget* p = w; p; p = p->parentWidget())
        ++d;
    return d;
}

struct Shape {
    QList<QRect> geometry;
    QList<QSize> least;
    bool operator==(const Shape&) const = default;
};

// A widget gone since is a change too.
inline Shape shapeOf(const QList<QPointer<QWidget>>& widgets)
{
    Shape s;
    for (const QPointer<QWidget>& w : widgets) {
        s.geometry << (w ? w->geometry() : QRect(-1, -1, -1, -1));
        s.least << (w ? w->minimumSizeHint() : QSize(-1, -1));
    }
    return s;
}

} // namespace SettleDetail

// Delivers the pending events and redoes every layout of `root` that a
// change left undone, deepest first (a child's new size reaches its
// parent's layout before that is redone), until one whole pass redoes no
// layout and moves, resizes or changes the least size of no widget.
// False when it never comes to rest (a layout that keeps changing).
[[nodiscard]] inline bool settleLayout(QWidget* root)
{
    for (int pass = 0; pass < 100; ++pass) {
        QList<QWidget*> found = root->findChildren<QWidget*>();
        found.prepend(root);
        std::stable_sort(found.begin(), found.end(), [](const QWidget* a, const QWidget* b) {
            return SettleDetail::depth(a) > SettleDetail::depth(b);
        });
        const QList<QPointer<QWidget>> widgets(found.cbegin(), found.cend());
        const SettleDetail::Shape before = SettleDetail::shapeOf(widgets);
        bool redone = false;
        for (const QPointer<QWidget>& w : widgets) {
            if (w && w->isVisible() && w->layout())
                redone = w->layout()->activate() || redone;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        if (!redone && SettleDetail::shapeOf(widgets) == before && root->findChildren<QWidget*>().size() + 1 == widgets.size())
            return true;
    }
    return false;
}

} // namespace SweepTest
