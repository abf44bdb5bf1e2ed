/*
 * A horizontal strip with one chip per ScanMode, held in a scroll area whose scroll bars are never
 * shown. placeParts() lays the strip out by hand on each resize. It reserves an arrow at each end
 * only while the chips' full width exceeds the strip's width. The row scrolls through its hidden
 * horizontal bar, moved by the arrows (scrollToNextChip), the wheel over the viewport, or a drag
 * on a chip, the row or the viewport (eventFilter). The bar's value and range changes drive
 * updateArrows(). A tapped chip emits chipTapped; setCurrentMode() marks the selected chip and
 * scrolls it into view.
 */
#include "app/ModeStrip.h"

#include "app/components/Theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace Sweep {

namespace {

// Space between a chip's text and its box on each side; sizeHint() counts each twice.
constexpr int kChipPadX = 12;
constexpr int kChipPadY = 5;
constexpr int kRowPadding = 4;   // from the strip's edge to a chip's box
constexpr int kStrokeInset = 1;  // the strip's hairline, kept clear of the row
constexpr int kChipGap = 2;
// The arrow's square size hint, and the width taken from each end of the row while it overflows.
constexpr int kArrowWidth = 22;

QFont chipFont(bool selected)
{
    return ThemeFont::body(12, selected ? QFont::DemiBold : QFont::Normal);
}

} // namespace

ModeChip::ModeChip(ScanMode mode, QWidget* parent) : QAbstractButton(parent), m_mode(mode)
{
    setText(rawValue(mode));
    setCursor(Qt::PointingHandCursor);
    // Tab focus only, so a mouse click does not focus a chip and the focus ring appears only for
    // the keyboard.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text());
}

void ModeChip::setSelected(bool selected)
{
    // Unchanged selection costs no relayout or repaint.
    if (m_selected == selected)
        return;
    m_selected = selected;
    updateGeometry();
    update();
}

QSize ModeChip::sizeHint() const
{
    // Measured with the semibold face so that the chip keeps its width
    // whether it is selected or not; one pixel below for the shadow.
    const QFontMetrics fm(chipFont(true));
    // Example: text advance 48 px gives a width of 48 + 24 = 72; the height is the line height +
    // 10 + 1.
    return QSize(fm.horizontalAdvance(text()) + 2 * kChipPadX, fm.height() + 2 * kChipPadY + 1);
}

void ModeChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so the 1 px stroke falls on whole pixels; two pixels shorter so that
    // the shadow, offset by one, fits in the last row.
    const QRectF box(0.5, 0.5, width() - 1.0, height() - 2.0);
    if (m_selected) {
        QPainterPath shadow;
        shadow.addRoundedRect(box.translated(0, 1), ThemeRadius::control, ThemeRadius::control);
        p.fillPath(shadow, QColor(0, 0, 0, qRound(255 * 0.09)));
        Theme::paintRoundedBox(p, box, ThemeRadius::control, ThemeColors::surface(), ThemeColors::line());
    } else if (underMouse() || isDown()) {
        // The hover or pressed fill is a faint ink wash with no stroke (an invalid QColor); a
        // selected chip keeps its own look while hovered.
        Theme::paintRoundedBox(p, box, ThemeRadius::control, ThemeColors::withOpacity(ThemeColors::ink(), 0.04),
                               QColor());
    }
    if (hasFocus()) {
        QPen pen(ThemeColors::withOpacity(ThemeColors::brandPrimary(), 0.6));
        pen.setWidthF(1.0);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, ThemeRadius::control, ThemeRadius::control);
    }
    p.setFont(chipFont(m_selected));
    p.setPen(m_selected ? ThemeColors::ink() : ThemeColors::ink2());
    // Centred above the shadow row, in the semibold face only when selected.
    p.drawText(QRectF(0, 0, width(), height() - 1.0), Qt::AlignCenter | Qt::TextSingleLine, text());
}

StripArrow::StripArrow(bool towardsEnd, QWidget* parent) : QAbstractButton(parent), m_towardsEnd(towardsEnd)
{
    setCursor(Qt::PointingHandCursor);
    // The chips take the keyboard (Tab), and a chip reached is scrolled
    // into view: the arrows are for the pointer.
    setFocusPolicy(Qt::NoFocus);
    // Holding an arrow scrolls again after 350 ms, then every 120 ms, one chip per step.
    setAutoRepeat(true);
    setAutoRepeatDelay(350);
    setAutoRepeatInterval(120);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    setAccessibleName(towardsEnd ? QStringLiteral("向右滚动") : QStringLiteral("向左滚动"));
    setToolTip(towardsEnd ? QStringLiteral("更多") : QStringLiteral("返回"));
}

QSize StripArrow::sizeHint() const
{
    return QSize(kArrowWidth, kArrowWidth);
}

void StripArrow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The hover box is inset 3.5 px vertically, so it stays shorter than the strip.
    const QRectF box = QRectF(rect()).adjusted(1.5, 3.5, -1.5, -3.5);
    if (isEnabled() && (underMouse() || isDown()))
        Theme::paintRoundedBox(p, box, ThemeRadius::control - 2, ThemeColors::withOpacity(ThemeColors::ink(), isDown() ? 0.08 : 0.05),
                               QColor());
    QPen pen(isEnabled() ? ThemeColors::ink2() : ThemeColors::withOpacity(ThemeColors::ink3(), 0.45));
    pen.setWidthF(1.6);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    const QPointF c = QRectF(rect()).center();
    const qreal w = 3.2;
    const qreal h = 5.5;
    // dir flips the chevron. Example, towards the end: points (cx−1.6, cy−5.5), (cx+1.6, cy),
    // (cx−1.6, cy+5.5) draw a ">".
    const qreal dir = m_towardsEnd ? 1 : -1;
    QPainterPath chevron;
    chevron.moveTo(c.x() - dir * w / 2, c.y() - h);
    chevron.lineTo(c.x() + dir * w / 2, c.y());
    chevron.lineTo(c.x() - dir * w / 2, c.y() + h);
    p.drawPath(chevron);
}

ModeStrip::ModeStrip(ScanMode current, QWidget* parent) : QWidget(parent), m_current(current)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // Laid out by hand (placeParts): the arrows stand at the ends only
    // while the row overflows, decided and placed in one step.
    m_back = new StripArrow(false, this);
    m_back->setObjectName(QStringLiteral("stripBack"));
    m_forward = new StripArrow(true, this);
    m_forward->setObjectName(QStringLiteral("stripForward"));
    connect(m_back, &QAbstractButton::clicked, this, [this] { scrollToNextChip(false); });
    connect(m_forward, &QAbstractButton::clicked, this, [this] { scrollToNextChip(true); });
    m_back->hide();
    m_forward->hide();

    // Scroll bars stay hidden but keep their range: every scroll on the strip goes through the
    // horizontal bar's value.
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));

    auto* row = new QWidget(m_scroll);
    row->setAutoFillBackground(false);
    auto* layout = new QHBoxLayout(row);
    // Inside the hairline; a chip's last pixel row holds its shadow.
    const int pad = kRowPadding - kStrokeInset;
    layout->setContentsMargins(pad, pad, pad, pad - 1);
    layout->setSpacing(kChipGap);
    // The row can never be squeezed below its chips' total width, so any excess becomes the bar's
    // scroll range.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    for (ScanMode mode : allCases<ScanMode>()) {
        auto* chip = new ModeChip(mode, row);
        chip->setSelected(mode == m_current);
        connect(chip, &QAbstractButton::clicked, this, [this, mode] { emit chipTapped(mode); });
        // Filters on each chip, the row and the viewport, so a drag can start anywhere on the
        // strip.
        chip->installEventFilter(this);
        layout->addWidget(chip);
        m_chips.insert(mode, chip);
    }
    layout->addStretch(1);
    row->installEventFilter(this);
    m_scroll->setWidget(row);
    row->setAutoFillBackground(false);   // setWidget() turns it on
    m_scroll->viewport()->installEventFilter(this);
    // Fixed to the row's own height; the strip adds only the hairline insets (sizeHint).
    m_scroll->setFixedHeight(row->sizeHint().height());
    QScrollBar* bar = m_scroll->horizontalScrollBar();
    // Both value and range changes re-judge the arrows: scrolling reaches an end, or a resize
    // changes how much can scroll.
    connect(bar, &QScrollBar::valueChanged, this, &ModeStrip::updateArrows);
    connect(bar, &QScrollBar::rangeChanged, this, &ModeStrip::updateArrows);
}

QSize ModeStrip::sizeHint() const
{
    // Prefers the width that shows every chip without arrows.
    return QSize(fullWidth(), m_scroll->height() + 2 * kStrokeInset);
}

QSize ModeStrip::minimumSizeHint() const
{
    // Two arrows plus 80 px of row.
    return QSize(2 * kArrowWidth + 80, m_scroll->height() + 2 * kStrokeInset);
}

void ModeStrip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeParts();
}

void ModeStrip::placeParts()
{
    // Judged against the whole strip, not the viewport the arrows narrow:
    // showing them never makes the chips fit, so they do not flicker.
    const bool overflows = fullWidth() > width();
    // Example: width 300 and fullWidth 400 overflow. inner spans x 1–298; back sits at x 1,
    // forward at 298 + 1 − 22 = 277 (both 22 wide); the row starts at 23 and is 254 wide.
    const QRect inner = rect().adjusted(kStrokeInset, kStrokeInset, -kStrokeInset, -kStrokeInset);
    QRect row = inner;
    if (overflows) {
        m_back->setGeometry(inner.left(), inner.top(), kArrowWidth, inner.height());
        m_forward->setGeometry(inner.right() + 1 - kArrowWidth, inner.top(), kArrowWidth, inner.height());
        row.adjust(kArrowWidth, 0, -kArrowWidth, 0);
    }
    // Clamped at 0 when the strip is narrower than the two arrows.
    m_scroll->setGeometry(row.left(), row.top(), std::max(0, row.width()), m_scroll->height());
    m_back->setVisible(overflows);
    m_forward->setVisible(overflows);
    updateArrows();
}

void ModeStrip::updateArrows()
{
    // isVisibleTo(this) reads what placeParts() set, even while the strip itself is hidden.
    const bool overflows = m_forward->isVisibleTo(this);
    const QScrollBar* bar = m_scroll->horizontalScrollBar();
    // Back is disabled at the start of the range and forward at its end, and both whenever the row
    // fits.
    m_back->setEnabled(overflows && bar->value() > bar->minimum());
    m_forward->setEnabled(overflows && bar->value() < bar->maximum());
}

void ModeStrip::scrollToNextChip(bool towardsEnd)
{
    QScrollBar* bar = m_scroll->horizontalScrollBar();
    const int left = bar->value();
    const int right = left + m_scroll->viewport()->width();
    const int margin = 8;
    const QList<ScanMode> modes = allCases<ScanMode>();
    if (towardsEnd) {
        for (ScanMode mode : modes) {
            const QRect g = m_chips.value(mode)->geometry();
            // Towards the end: the first chip, in mode order, whose right edge reaches the
            // viewport's right edge. Its right edge is brought 8 px inside. Example: viewport 200
            // wide, value 0, chip right 230 gives a value of 230 + 1 + 8 − 200 = 39.
            if (g.right() >= right) {
                bar->setValue(g.right() + 1 + margin - m_scroll->viewport()->width());
                return;
            }
        }
        // No chip cut off: go to the end; values past the range are clamped by the scroll bar.
        bar->setValue(bar->maximum());
    } else {
        for (auto it = modes.crbegin(); it != modes.crend(); ++it) {
            const QRect g = m_chips.value(*it)->geometry();
            // Backwards: the last chip whose left edge lies before the viewport's left edge is
            // brought to 8 px from it.
            if (g.left() < left) {
                bar->setValue(g.left() - margin);
                return;
            }
        }
        bar->setValue(bar->minimum());
    }
}

int ModeStrip::fullWidth() const
{
    // The row's preferred width plus the hairline inset on both sides; placeParts() compares it
    // with the strip's width.
    return m_scroll->widget()->sizeHint().width() + 2 * kStrokeInset;
}

void ModeStrip::setCurrentMode(ScanMode mode)
{
    m_current = mode;
    for (auto it = m_chips.cbegin(); it != m_chips.cend(); ++it)
        it.value()->setSelected(it.key() == mode);
    // Brings the newly selected chip into view with 8 px to spare at the sides.
    if (ModeChip* chip = m_chips.value(mode))
        m_scroll->ensureWidgetVisible(chip, 8, 0);
}

void ModeStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The strip is four pixels rounder than its chips.
    const int r = ThemeRadius::control + 4;
    Theme::paintRoundedBox(p, QRectF(rect()), r, ThemeColors::surfaceMuted(),
                           ThemeColors::line());
}

bool ModeStrip::eventFilter(QObject* watched, QEvent* event)
{
    QScrollBar* bar = m_scroll->horizontalScrollBar();
    switch (event->type()) {
    case QEvent::FocusIn:
        // A chip the keyboard reaches shows whole.
        if (auto* chip = qobject_cast<ModeChip*>(watched))
            m_scroll->ensureWidgetVisible(chip, 8, 0);
        break;
    case QEvent::Wheel: {
        // Only the viewport scrolls on the wheel; the event is then consumed. A pixel delta is
        // used when present, otherwise the angle delta halved (one 120 notch moves 60 px). In both
        // cases the horizontal part is preferred.
        if (watched != m_scroll->viewport())
            break;
        auto* wheel = static_cast<QWheelEvent*>(event);
        int delta = 0;
        if (!wheel->pixelDelta().isNull())
            delta = wheel->pixelDelta().x() != 0 ? wheel->pixelDelta().x() : wheel->pixelDelta().y();
        else
            delta = (wheel->angleDelta().x() != 0 ? wheel->angleDelta().x() : wheel->angleDelta().y()) / 2;
        bar->setValue(bar->value() - delta);
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The press is only recorded, not consumed, so the chip still goes down and can click.
        if (mouse->button() == Qt::LeftButton) {
            m_pressed = true;
            m_dragging = false;
            m_pressPos = mouse->globalPosition().toPoint();
            m_pressScroll = bar->value();
        }
        break;
    }
    case QEvent::MouseMove: {
        if (!m_pressed)
            break;
        auto* mouse = static_cast<QMouseEvent*>(event);
        const int dx = mouse->globalPosition().toPoint().x() - m_pressPos.x();
        // A drag begins only after the platform's start-drag distance and only when there is
        // something to scroll.
        if (!m_dragging && qAbs(dx) >= QApplication::startDragDistance() && bar->maximum() > 0)
            m_dragging = true;
        if (m_dragging) {
            // Follows the pointer from the value at the press; the chip is released so that
            // letting go makes no click.
            bar->setValue(m_pressScroll - dx);
            if (auto* chip = qobject_cast<ModeChip*>(watched))
                chip->setDown(false);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        const bool dragged = m_dragging;
        m_pressed = false;
        m_dragging = false;
        if (dragged) {
            // A drag is not a tap: a chip that is not down lets the
            // release pass without a click.
            if (auto* chip = qobject_cast<ModeChip*>(watched)) {
                chip->setDown(false);
                // After a drag, the release reaches the chip, which is no longer down and so emits
                // no click; on the row or the viewport the release is consumed.
                return false;
            }
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace Sweep
