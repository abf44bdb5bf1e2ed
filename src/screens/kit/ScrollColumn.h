#pragma once
// A vertical stack that scrolls as a whole only when it must: its body is
// as wide as the viewport and as high as the viewport, or as high as the
// body needs at that width (texts wrapped at that width) when that is
// taller; only then does the vertical scroll bar show, and the body is laid
// out again at the narrower width. Nothing in the body is ever squeezed
// below its minimum. No horizontal scrolling, no frame, no background of
// its own.
//
// A screen that changes several parts at once (rows shown, heights fixed)
// calls refit() afterwards: every nested layout then measures afresh and
// the body takes its new height at once, not a few turns of the event loop
// later while each nested layout waits for its own posted request.
//
//   auto* column = new ScrollColumn(this);
//   column->stack()->addWidget(...);

#include <QScrollArea>

class QVBoxLayout;

namespace Sweep {

class ScrollColumn : public QScrollArea {
    Q_OBJECT
public:
    explicit ScrollColumn(QWidget* parent = nullptr);

    QWidget* body() const { return m_body; }
    QVBoxLayout* stack() const { return m_stack; }
    // The height the body needs at `width`: every part at its preferred
    // height, wrapped texts whole (a part that takes the room left, such as
    // a screen's content area, prefers its least height).
    int neededBodyHeight(int width) const;
    // Sizes the body to the viewport again, every nested layout measured
    // afresh from its parts' current hints (done on every change of width;
    // a change of height or of the body's layout only reads the settled
    // hints, so fits never chase each other).
    void refit();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fit(bool afresh);

    QWidget* m_body = nullptr;
    QVBoxLayout* m_stack = nullptr;
    bool m_fitting = false;
};

} // namespace Sweep
