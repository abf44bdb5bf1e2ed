#pragma once
// The one-click screen's one vertical scroll: its content is as wide as
// the viewport and as high as it needs, at least as high as the viewport
// (so a short content still fills the screen). It follows the content's
// size changes.

#include <QScrollArea>

namespace Sweep {

class OneClickScroll : public QScrollArea {
    Q_OBJECT
public:
    explicit OneClickScroll(QWidget* parent = nullptr);

    // Takes `content` as the scrolled widget.
    void hold(QWidget* content);
    // Sizes the content to the viewport again.
    void refit();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fit(bool afresh);

    bool m_fitting = false;
};

} // namespace Sweep
