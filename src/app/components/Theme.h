#pragma once
// The look of the window in one place: palette, brand gradient, fonts,
// corner radii, button styles, the card style and the symbol images.
// Every value is made once, on first use, and never changes afterwards.
// Sizes are logical pixels (a point of the design is one logical pixel),
// font sizes too: Theme::pixelSize() is the one conversion.

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QLinearGradient>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <optional>

class QAbstractButton;
class QAbstractScrollArea;
class QLabel;
class QApplication;
class QPainter;
class QWidget;

namespace Sweep {

namespace ThemeColors {

// Brand and surfaces.
const QColor& brandGradientStart();  // #FFB35C
const QColor& brandGradientEnd();    // #FF7A3D
const QColor& brandPrimary();        // #FF7A3D, a colour of its own
const QColor& brandDeep();           // #EE6A1F
const QColor& surface();             // white
const QColor& surfaceMuted();        // #F5F6F8
const QColor& line();                // #E5E8EC
const QColor& lineStrong();          // #CBD1D8
const QColor& ink();                 // #121417
const QColor& ink2();                // #5B6470
const QColor& ink3();                // #98A1AC
const QColor& danger();              // #D9432F
const QColor& dangerBg();            // #D9432F at opacity 0.08

// Aliases (always equal to the colour they name).
const QColor& warmBackground();      // surface
const QColor& warmCard();            // surface
const QColor& warmBorder();          // line
const QColor& textPrimary();         // ink
const QColor& textSecondary();       // ink2
const QColor& textTertiary();        // ink3

// The standard named colours of the desktop, fixed so that every desktop
// (and the offscreen platform) shows the same thing.
const QColor& systemRed();           // #FF3B30
const QColor& systemGreen();         // #28CD41
const QColor& systemOrange();        // #FF9500
const QColor& systemBlue();          // #007AFF
const QColor& accent();              // #007AFF: prominent buttons without a tint
const QColor& primaryLabel();        // black at 85 %
const QColor& secondaryLabel();      // black at 50 %
const QColor& separator();           // black at 10 %

// From the top-leading corner (brandGradientStart) to the bottom-trailing
// corner (brandGradientEnd), in object-bounding-box coordinates: set it on a
// QBrush and it stretches over whatever rectangle it fills.
const QLinearGradient& brandGradient();
// The same gradient laid out for one rectangle (logical coordinates): from
// its top-left to its bottom-right corner, colour bands perpendicular to
// that diagonal on screen (so a thin strip runs from start to end).
QLinearGradient brandGradient(const QRectF& rect);

// `color` with its alpha replaced by `opacity` (0..1).
QColor withOpacity(const QColor& color, double opacity);

} // namespace ThemeColors

namespace ThemeFont {

// The system typeface ("Noto Sans CJK SC") at a pixel size from `size`.
QFont title();                                                  // 13.5, semibold
QFont section();                                                // 12.5, semibold
QFont body(double size, QFont::Weight weight = QFont::Normal);
QFont mono(double size = 12, QFont::Weight weight = QFont::Normal);
// "The system font at size N": the same face as body().
QFont system(double size, QFont::Weight weight = QFont::Normal);

} // namespace ThemeFont

namespace ThemeRadius {
inline constexpr int card = 14;
inline constexpr int control = 8;
inline constexpr int panel = 16;
} // namespace ThemeRadius

namespace Theme {

// Family names used by every font of the theme.
QString sansFamily();   // "Noto Sans CJK SC"
QString monoFamily();   // "Noto Sans Mono CJK SC"

// A design size (points = logical pixels) as a whole pixel size.
int pixelSize(double size);

// The one scroll-bar look of the application: slim grey handles on a
// clear track, no arrow buttons. Every scroll area of the window uses it.
QString scrollBarStyleSheet();
void styleScrollBars(QAbstractScrollArea* area);

// Fusion style, the light palette and the application font. The shell
// calls it once, right after making the QApplication. Also registers the
// symbol images.
void apply(QApplication& app);

// Registers the compiled-in symbol images (the resource file lives in a
// static library). Safe to call any number of times; symbol() and apply()
// call it themselves.
void initResources();

// A symbol image by its name ("eye", "folder", "arrow.clockwise",
// "checkmark.seal.fill", "lock.fill", "mic.fill", ...), tinted `color`,
// `size` logical pixels square (1x and 2x pixmaps). A null icon for an
// unknown name.
QIcon symbol(const QString& name, const QColor& color, int size);
QPixmap symbolPixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio = 1.0);
bool hasSymbol(const QString& name);
// All the names symbol() knows, sorted.
QStringList symbolNames();

// The application's logo ("logo.png" beside the program, or in the
// bundle's Resources folder on macOS), looked up afresh on every call;
// nothing when it is missing or unreadable.
std::optional<QPixmap> brandLogo();

// The application's icon (the window's and the launcher's), drawn from the
// one SVG in the resources.
QIcon appIcon();

// Button looks (style sheets on the button itself; fonts via setFont).
enum class ButtonStyle {
    Prominent,   // filled with the tint, white text
    Bordered,    // white, 1 px lineStrong frame, ink text
    Plain,       // no frame, no fill
};
// `tint` is used by Prominent (fill) and Plain (text); an invalid colour
// means accent() for Prominent and ink for Plain. Every styled button
// shows the brand-coloured focus ring while it has the keyboard focus
// (ThemeFocusRing.h).
void styleButton(QAbstractButton* button, ButtonStyle style, const QColor& tint = QColor());

// A label showing `text` as plain text (never rich text), in `font` and
// `color`.
QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);

// `text` as a tool tip shows it, as written: tool tips read anything that
// looks like markup as rich text, so the text goes escaped in a form that
// is always read as rich text.
QString plainToolTip(const QString& text);

// Sets the text colour of a label or button (WindowText, Text, ButtonText).
void setTextColor(QWidget* widget, const QColor& color);

// Paints the card look into `rect` (background, clip, 1 px border, and the
// 2 px gradient strip along the top when `accentTopLine`).
void paintCard(QPainter& painter, const QRectF& rect, bool accentTopLine = false, int radius = ThemeRadius::card);

// A rounded rectangle filled with `fill` (when valid) and stroked with a
// 1 px `stroke` (when valid) centred on the edge of `rect`.
void paintRoundedBox(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill, const QColor& stroke);

} // namespace Theme

} // namespace Sweep
