#include "app/components/Theme.h"
#include "app/components/ThemeFocusRing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QStyleFactory>
#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QSvgRenderer>
#include <cmath>
#include <mutex>

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerSymbolResources()
{
    Q_INIT_RESOURCE(icons);
}

namespace Sweep {

namespace {

QColor rgb(double r, double g, double b, double a = 1.0)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

} // namespace

namespace ThemeColors {

// Function-local statics: made once, on first use, thread-safe.
const QColor& brandGradientStart() { static const QColor c = rgb(1.0, 0.702, 0.361); return c; }
const QColor& brandGradientEnd() { static const QColor c = rgb(1.0, 0.478, 0.239); return c; }
const QColor& brandPrimary() { static const QColor c = rgb(1.0, 0.478, 0.239); return c; }
const QColor& brandDeep() { static const QColor c = rgb(0.933, 0.416, 0.122); return c; }
const QColor& surface() { static const QColor c(Qt::white); return c; }
const QColor& surfaceMuted() { static const QColor c = rgb(0.961, 0.965, 0.973); return c; }
const QColor& line() { static const QColor c = rgb(0.898, 0.910, 0.925); return c; }
const QColor& lineStrong() { static const QColor c = rgb(0.796, 0.820, 0.847); return c; }
const QColor& ink() { static const QColor c = rgb(0.071, 0.078, 0.090); return c; }
const QColor& ink2() { static const QColor c = rgb(0.357, 0.392, 0.439); return c; }
const QColor& ink3() { static const QColor c = rgb(0.596, 0.631, 0.675); return c; }
const QColor& danger() { static const QColor c = rgb(0.851, 0.263, 0.184); return c; }
const QColor& dangerBg() { static const QColor c = rgb(0.851, 0.263, 0.184, 0.08); return c; }

const QColor& warmBackground() { static const QColor c = surface(); return c; }
const QColor& warmCard() { static const QColor c = surface(); return c; }
const QColor& warmBorder() { static const QColor c = line(); return c; }
const QColor& textPrimary() { static const QColor c = ink(); return c; }
const QColor& textSecondary() { static const QColor c = ink2(); return c; }
const QColor& textTertiary() { static const QColor c = ink3(); return c; }

const QColor& systemRed() { static const QColor c(0xFF, 0x3B, 0x30); return c; }
const QColor& systemGreen() { static const QColor c(0x28, 0xCD, 0x41); return c; }
const QColor& systemOrange() { static const QColor c(0xFF, 0x95, 0x00); return c; }
const QColor& systemBlue() { static const QColor c(0x00, 0x7A, 0xFF); return c; }
const QColor& accent() { static const QColor c = systemBlue(); return c; }
const QColor& primaryLabel() { static const QColor c = rgb(0, 0, 0, 0.85); return c; }
const QColor& secondaryLabel() { static const QColor c = rgb(0, 0, 0, 0.5); return c; }
const QColor& separator() { static const QColor c = rgb(0, 0, 0, 0.1); return c; }

const QLinearGradient& brandGradient()
{
    static const QLinearGradient g = [] {
        QLinearGradient gradient(0, 0, 1, 1);
        gradient.setCoordinateMode(QGradient::ObjectMode);
        gradient.setColorAt(0, brandGradientStart());
        gradient.setColorAt(1, brandGradientEnd());
        return gradient;
    }();
    return g;
}

QLinearGradient brandGradient(const QRectF& rect)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setColorAt(0, brandGradientStart());
    gradient.setColorAt(1, brandGradientEnd());
    return gradient;
}

QColor withOpacity(const QColor& color, double opacity)
{
    QColor c = color;
    c.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return c;
}

} // namespace ThemeColors

namespace Theme {

QString sansFamily() { return QStringLiteral("Noto Sans CJK SC"); }
QString monoFamily() { return QStringLiteral("Noto Sans Mono CJK SC"); }

int pixelSize(double size)
{
    return std::max(1, int(std::lround(size)));
}

} // namespace Theme

namespace ThemeFont {

namespace {
QFont make(const QString& family, QFont::StyleHint hint, double size, QFont::Weight weight)
{
    QFont font(family);
    font.setStyleHint(hint);
    font.setPixelSize(Theme::pixelSize(size));
    font.setWeight(weight);
    return font;
}
} // namespace

QFont title() { return body(13.5, QFont::DemiBold); }
QFont section() { return body(12.5, QFont::DemiBold); }
QFont body(double size, QFont::Weight weight) { return make(Theme::sansFamily(), QFont::SansSerif, size, weight); }
QFont mono(double size, QFont::Weight weight) { return make(Theme::monoFamily(), QFont::Monospace, size, weight); }
QFont system(double size, QFont::Weight weight) { return body(size, weight); }

} // namespace ThemeFont

namespace Theme {

void initResources()
{
    static std::once_flag once;
    std::call_once(once, [] { registerSymbolResources(); });
}

QString scrollBarStyleSheet()
{
    return QStringLiteral(
        "QScrollBar:vertical { width: 8px; background: transparent; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgba(0,0,0,0.28); border-radius: 3px; min-height: 24px;"
        " margin: 0 1px; }"
        "QScrollBar:horizontal { height: 8px; background: transparent; margin: 0; }"
        "QScrollBar::handle:horizontal { background: rgba(0,0,0,0.28); border-radius: 3px; min-width: 24px;"
        " margin: 1px 0; }"
        "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }");
}

void styleScrollBars(QAbstractScrollArea* area)
{
    if (!area)
        return;
    area->verticalScrollBar()->setStyleSheet(scrollBarStyleSheet());
    area->horizontalScrollBar()->setStyleSheet(scrollBarStyleSheet());
}

void apply(QApplication& app)
{
    initResources();
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(fusion);

    QPalette p;
    const QColor white = ThemeColors::surface();
    const QColor ink = ThemeColors::ink();
    p.setColor(QPalette::Window, white);
    p.setColor(QPalette::WindowText, ink);
    p.setColor(QPalette::Base, white);
    p.setColor(QPalette::AlternateBase, ThemeColors::surfaceMuted());
    p.setColor(QPalette::Text, ink);
    p.setColor(QPalette::Button, white);
    p.setColor(QPalette::ButtonText, ink);
    p.setColor(QPalette::BrightText, white);
    p.setColor(QPalette::Highlight, ThemeColors::brandPrimary());
    p.setColor(QPalette::HighlightedText, white);
    p.setColor(QPalette::ToolTipBase, white);
    p.setColor(QPalette::ToolTipText, ink);
    p.setColor(QPalette::PlaceholderText, ThemeColors::ink3());
    p.setColor(QPalette::Link, ThemeColors::systemBlue());
    p.setColor(QPalette::Light, white);
    p.setColor(QPalette::Midlight, ThemeColors::surfaceMuted());
    p.setColor(QPalette::Mid, ThemeColors::line());
    p.setColor(QPalette::Dark, ThemeColors::lineStrong());
    p.setColor(QPalette::Shadow, ThemeColors::ink3());
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, ThemeColors::ink3());
    app.setPalette(p);

    app.setFont(ThemeFont::body(13));
}

// ---- symbols -------------------------------------------------------------

namespace {
QString symbolResource(const QString& name)
{
    return QStringLiteral(":/symbols/%1.svg").arg(name);
}
} // namespace

bool hasSymbol(const QString& name)
{
    initResources();
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return false;
    return QFile::exists(symbolResource(name));
}

QStringList symbolNames()
{
    initResources();
    QStringList names;
    const QStringList files = QDir(QStringLiteral(":/symbols")).entryList({QStringLiteral("*.svg")}, QDir::Files);
    for (const QString& f : files)
        names.append(f.chopped(4));
    names.sort();
    return names;
}

QPixmap symbolPixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio)
{
    if (!hasSymbol(name) || size <= 0)
        return QPixmap();
    // Each symbol is parsed and drawn once per colour, size and pixel
    // ratio: cards and rows ask for the same few again and again.
    static QHash<QString, QPixmap> drawn;
    const QString key = QStringLiteral("%1|%2|%3|%4").arg(name).arg(color.rgba()).arg(size).arg(devicePixelRatio);
    if (const auto it = drawn.constFind(key); it != drawn.constEnd())
        return *it;
    QSvgRenderer renderer(symbolResource(name));
    if (!renderer.isValid())
        return QPixmap();
    const int px = std::max(1, int(std::lround(size * devicePixelRatio)));
    QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, px, px));
        // Every symbol is drawn in one colour: tint what was drawn.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    drawn.insert(key, pixmap);
    return pixmap;
}

QIcon symbol(const QString& name, const QColor& color, int size)
{
    if (!hasSymbol(name))
        return QIcon();
    QIcon icon;
    for (qreal dpr : {1.0, 2.0}) {
        const QPixmap pm = symbolPixmap(name, color, size, dpr);
        icon.addPixmap(pm, QIcon::Normal);
        icon.addPixmap(symbolPixmap(name, ThemeColors::withOpacity(color, color.alphaF() * 0.35), size, dpr),
                       QIcon::Disabled);
    }
    return icon;
}

// ---- logo ----------------------------------------------------------------

std::optional<QPixmap> brandLogo()
{
    const QString dir = QCoreApplication::applicationDirPath();
    if (dir.isEmpty())
        return std::nullopt;
    QString path;
    for (const QString& candidate : {dir + QStringLiteral("/../Resources/logo.png"), dir + QStringLiteral("/logo.png")}) {
        if (QFileInfo(candidate).isFile()) {
            path = candidate;
            break;
        }
    }
    if (path.isEmpty())
        return std::nullopt;
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return QPixmap::fromImage(image);
}

QIcon appIcon()
{
    initResources();
    QSvgRenderer renderer(QStringLiteral(":/sweepbarrow.svg"));
    QIcon icon;
    if (!renderer.isValid())
        return icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        renderer.render(&p, QRectF(0, 0, size, size));
        p.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

// ---- buttons and painting ------------------------------------------------

namespace {
QString css(const QColor& c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(QString::number(c.alphaF(), 'f', 3));
}
} // namespace

void styleButton(QAbstractButton* button, ButtonStyle style, const QColor& tint)
{
    if (!button)
        return;
    QString sheet;
    switch (style) {
    case ButtonStyle::Prominent: {
        const QColor fill = tint.isValid() ? tint : ThemeColors::accent();
        sheet = QStringLiteral(
                    "QAbstractButton { color: #FFFFFF; background: %1; border: 1px solid %1; border-radius: 6px;"
                    " padding: 4px 12px; outline: none; }"
                    "QAbstractButton:hover { background: %2; border-color: %2; }"
                    "QAbstractButton:pressed { background: %3; border-color: %3; }"
                    "QAbstractButton:focus { border: 1px solid %3; }"
                    "QAbstractButton:disabled { color: rgba(255,255,255,0.85); background: %4; border-color: %4; }")
                    .arg(css(fill), css(fill.lighter(108)), css(fill.darker(112)),
                         css(ThemeColors::withOpacity(fill, 0.4)));
        break;
    }
    case ButtonStyle::Bordered:
        sheet = QStringLiteral(
                    "QAbstractButton { color: %1; background: #FFFFFF; border: 1px solid %2; border-radius: 6px;"
                    " padding: 4px 12px; outline: none; }"
                    "QAbstractButton:hover { background: %3; }"
                    "QAbstractButton:pressed { background: %4; }"
                    "QAbstractButton:focus { border: 1px solid %5; }"
                    "QAbstractButton:disabled { color: %6; border-color: %4; }")
                    .arg(css(ThemeColors::ink()), css(ThemeColors::lineStrong()), css(ThemeColors::surfaceMuted()),
                         css(ThemeColors::line()), css(ThemeColors::ink3()), css(ThemeColors::ink3()));
        break;
    case ButtonStyle::Plain: {
        const QColor text = tint.isValid() ? tint : ThemeColors::ink();
        sheet = QStringLiteral(
                    "QAbstractButton { color: %1; background: transparent; border: none; padding: 2px; outline: none; }"
                    "QAbstractButton:hover { background: %2; border-radius: 4px; }"
                    "QAbstractButton:disabled { color: %3; }")
                    .arg(css(text), css(ThemeColors::withOpacity(ThemeColors::ink(), 0.06)),
                         css(ThemeColors::withOpacity(text, 0.3)));
        break;
    }
    }
    button->setStyleSheet(sheet);
    button->setCursor(Qt::PointingHandCursor);
    // The keyboard focus shows as a brand-coloured ring on every style, and
    // only so ("outline: none" keeps the style's own focus box away).
    FocusRing::attach(button, style == ButtonStyle::Plain ? 4 : 6);
}

QString plainToolTip(const QString& text)
{
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    setTextColor(label, color);
    return label;
}

void setTextColor(QWidget* widget, const QColor& color)
{
    if (!widget)
        return;
    QPalette p = widget->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Active, role, color);
        p.setColor(QPalette::Inactive, role, color);
    }
    widget->setPalette(p);
}

void paintRoundedBox(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill, const QColor& stroke)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (fill.isValid()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(rect, radius, radius);
    }
    if (stroke.isValid()) {
        // A 1 px line centred on the edge; keep it inside the widget.
        painter.setPen(QPen(stroke, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
    painter.restore();
}

void paintCard(QPainter& painter, const QRectF& rect, bool accentTopLine, int radius)
{
    paintRoundedBox(painter, rect, radius, ThemeColors::surface(), ThemeColors::line());
    if (!accentTopLine)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The strip follows the card's rounded top corners: clip a 2 px band
    // from the card's shape.
    QPainterPath card;
    card.addRoundedRect(rect, radius, radius);
    QPainterPath band;
    band.addRect(QRectF(rect.left(), rect.top(), rect.width(), 2));
    painter.fillPath(card.intersected(band), ThemeColors::brandGradient(band.boundingRect()));
    painter.restore();
}

} // namespace Theme

} // namespace Sweep
