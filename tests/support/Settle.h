#pragma once
// Waiting for what a screen test measures, never for a stretch of time:
// settleLayout() lays a widget tree out until nothing in it moves any
// more, and waitFor() waits for a condition with a patience generous
// enough for a machine under full load (it returns as soon as the
// condition holds, so a quick machine never waits it out).

#include <QCoreApplication>
#include <QLayout>
#include <QList>
#include <QRect>
#include <QSize>
#include <QTest>
#include <QWidget>
#include <algorithm>

namespace SweepTest {

// Milliseconds a test waits for something that is bound to happen.
inline constexpr int patience = 60000;

template <typename Condition>
[[nodiscard]] bool waitFor(Condition condition)
{
    return QTest::qWaitFor(condition, patience);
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

inline Shape shapeOf(const QList<QWidget*>& widgets)
{
    Shape s;
    for (const QWidget* w : widgets) {
        s.geometry << w->geometry();
        s.least << w->minimumSizeHint();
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
        QList<QWidget*> widgets = root->findChildren<QWidget*>();
        widgets.prepend(root);
        std::stable_sort(widgets.begin(), widgets.end(), [](const QWidget* a, const QWidget* b) {
            return SettleDetail::depth(a) > SettleDetail::depth(b);
        });
        const SettleDetail::Shape before = SettleDetail::shapeOf(widgets);
        bool redone = false;
        for (QWidget* w : widgets) {
            if (w->isVisible() && w->layout())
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
