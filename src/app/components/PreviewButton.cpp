#include "app/components/PreviewButton.h"

#include <QEvent>
#include <QMouseEvent>

#include "app/components/Theme.h"
#include "platform/PlaceTexts.h"

namespace Sweep {

PreviewButton::PreviewButton(std::function<void()> action, QWidget* parent)
    : QToolButton(parent), m_action(std::move(action))
{
    setIcon(Theme::symbol(QStringLiteral("eye"), ThemeColors::ink2(), 14));
    setIconSize(QSize(14, 14));
    setToolTip(Platform::placeText(QStringLiteral("QuickLook 大图预览（图片/视频/PDF/文档）")));
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    Theme::styleButton(this, Theme::ButtonStyle::Plain);
    connect(this, &QToolButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
}

namespace {

class DoubleClickFilter : public QObject {
public:
    DoubleClickFilter(QWidget* target, std::function<void()> action) : QObject(target), m_action(std::move(action))
    {
        install(target);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ChildAdded) {
            auto* ce = static_cast<QChildEvent*>(event);
            if (auto* w = qobject_cast<QWidget*>(ce->child()))
                install(w);
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() == Qt::LeftButton && m_action) {
                m_action();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void install(QWidget* w)
    {
        w->installEventFilter(this);
        for (QObject* child : w->children())
            if (auto* cw = qobject_cast<QWidget*>(child))
                install(cw);
    }

    std::function<void()> m_action;
};

} // namespace

namespace QuickLookActions {

void onDoubleClick(QWidget* widget, std::function<void()> action)
{
    if (widget)
        new DoubleClickFilter(widget, std::move(action));
}

} // namespace QuickLookActions

} // namespace Sweep
