#pragma once
// A confirmation drawn over a screen: a dimmed backdrop over the window
// with a panel centred over the screen.

#include "app/components/Backdrop.h"

#include <QWidget>
#include <functional>

namespace Sweep {

// Draws a panel over a screen: a black layer at opacity 0.35 over the whole
// window of `screen`, the panel centred over the screen. A click on the
// layer calls `onBackdrop` (screens usually close the confirmation then).
// Escape presses the cancel button of a ConfirmPanel; over another panel
// it does what a click on the layer does, unless setEscapeAction() says
// otherwise.
// The overlay lives in the window but goes away with the screen; the
// screen deletes it (or calls close()) when its confirmation closes. It
// takes the panel as its child.
class ConfirmOverlay : public Backdrop {
    Q_OBJECT
public:
    ConfirmOverlay(QWidget* screen, QWidget* panel, std::function<void()> onBackdrop = {});

    QWidget* panel() const { return m_panel; }

    static constexpr double backdropOpacity = 0.35;

protected:
    QWidget* front() const override { return m_panel; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout();

    QWidget* m_screen;
    QWidget* m_panel;
};

} // namespace Sweep
