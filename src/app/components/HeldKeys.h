#pragma once
// One press of a key is one act, however long the key is held.
//
// A held key repeats. Qt marks a repeat with isAutoRepeat(), but under X11
// the server sends each repeat as a release and a press carrying the same
// time, and Qt only marks the pair when it finds the press already queued
// behind the release: otherwise both arrive unmarked, as a real release
// and a real press would. They are told apart here by their time (no hand
// releases and presses a key within the same millisecond), and a press of
// a key that is already down (no release since) is a repeat too.
//
// One filter of the application sees every press and every release,
// whichever widget gets it, so a key that went up over another widget is
// known to be up. It also presses the buttons: the keys a button answers
// (Space and Select always, Return and Enter on a button with the theme's
// focus ring) click it on a press that is not a repeat, never on a
// release: by the time a release could be told from the first half of a
// repeat pair, the click would already have happened.
//
// Everything else that acts on a key (a tick box row's Space, Escape on an
// overlay) asks isRepeat() and acts on the key going down only.

class QKeyEvent;

namespace Sweep::HeldKeys {

// Starts watching the application's keys (once; needs a QApplication).
void install();

// Whether `press` (a key press) is a repeat of a key already held down, not
// the key going down. A press is judged once: asked again about the same
// press, as it travels from the focus widget to its parents, the answer
// stays the same.
bool isRepeat(const QKeyEvent* press);

} // namespace Sweep::HeldKeys
