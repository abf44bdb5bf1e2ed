#pragma once
// The small eye button a list row offers for a preview; the tooltip reads
// "QuickLook 大图预览（图片/视频/PDF/文档）". Also the double-click helper
// that makes a whole row (blank parts included) preview on a double click.

#include <QToolButton>
#include <functional>

namespace Sweep {

class PreviewButton : public QToolButton {
    Q_OBJECT
public:
    explicit PreviewButton(std::function<void()> action, QWidget* parent = nullptr);

private:
    std::function<void()> m_action;
};

namespace QuickLookActions {
// Calls `action` on a left double click anywhere on `widget`, its children
// (also those added later) included. For item views use their own
// doubleClicked signal instead.
void onDoubleClick(QWidget* widget, std::function<void()> action);
} // namespace QuickLookActions

} // namespace Sweep
