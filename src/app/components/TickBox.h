#pragma once
// The one tick box of the application, the platform's check box in the
// theme's colours: a 16 px rounded square (radius 4); unticked white with a
// 1 px ThemeColors::lineStrong border; ticked filled with
// ThemeColors::brandPrimary and a white tick; a box that cannot be used is
// drawn at 40 % opacity.
//
//   TickBox::paint(painter, rect, ticked, enabled);  // painted rows
//   TickBox::apply(checkBox);                        // a QCheckBox widget

#include <QRectF>

class QCheckBox;
class QPainter;

namespace Sweep::TickBox {

inline constexpr int size = 16;

// Draws the box centred in `rect` (at most `size` square).
void paint(QPainter* painter, const QRectF& rect, bool ticked, bool enabled = true);
// Makes a check box widget draw its box with paint().
void apply(QCheckBox* box);

} // namespace Sweep::TickBox
