#pragma once
// Escape closes the topmost overlay of the window it is pressed in,
// wherever the focus is: on a control of the overlay, on its dimmed
// backdrop after a click there, or on an overlay beneath it. An overlay is
// a backdrop (the report, a confirmation, the update offer: each says what
// Escape does on it) or a floating window that lies above every window of the
// application while it shows (the preview). The topmost is the one drawn
// last: a floating window that shows, else the backdrop of the window
// painted over the others. A held Escape closes one overlay, not the ones
// beneath it in turn; with no overlay up, Escape goes on to the focused
// widget as usual. Dialogs and pop-ups (a message box, a menu) keep their
// own Escape.

#include <QWidget>
#include <functional>

namespace Sweep::OverlayEscape {

// Starts watching the application's keys (once; needs a QApplication).
void install();

// A floating window that Escape closes by `close` while it is visible, over
// any overlay of any window. Forgotten when the window goes.
void addFloating(QWidget* window, std::function<void()> close);

// The overlay Escape would close, pressed in `window`; nullptr when none.
QWidget* topmost(const QWidget* window);

} // namespace Sweep::OverlayEscape
