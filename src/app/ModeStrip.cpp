#include "app/ModeStrip.h"

#include "app/components/Theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace Sweep {

namespace {

constexpr int kChipPadX = 12;
constexpr int kChipPadY = 5;
constexpr int kRowPadding = 4;   // from the strip's edge to a chip's box
constexpr int kStrokeInset = 1;  // the strip's hairline, kept clear of the row
constexpr int kChipGap = 2;

QFont chipFont(bool selected)
{
    return ThemeFont::body(12, selected ? QFont::DemiBold : QFont::Normal);
}

} // namespace

ModeChip::ModeChip(ScanMode mode, QWidget* parent) : QAbstractButton(parent), m_mode(mode)
{
    setText(rawValue(mode));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text());
}

void ModeChip::setSelected(bool selected)
{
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
    return QSize(fm.horizontalAdvance(text()) + 2 * kChipPadX, fm.height() + 2 * kChipPadY + 1);
}

void ModeChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0.5, 0.5, width() - 1.0, height() - 2.0);
    if (m_selected) {
        QPainterPath shadow;
        shadow.addRoundedRect(box.translated(0, 1), ThemeRadius::control, ThemeRadius::control);
        p.fillPath(shadow, QColor(0, 0, 0, qRound(255 * 0.09)));
        Theme::paintRoundedBox(p, box, ThemeRadius::control, ThemeColors::surface(), ThemeColors::line());
    } else if (underMouse() || isDown()) {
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
    p.drawText(QRectF(0, 0, width(), height() - 1.0), Qt::AlignCenter | Qt::TextSingleLine, text());
}

ModeStrip::ModeStrip(ScanMode current, QWidget* parent) : QWidget(parent), m_current(current)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(kStrokeInset, kStrokeInset, kStrokeInset, kStrokeInset);
    outer->setSpacing(0);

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
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    for (ScanMode mode : allCases<ScanMode>()) {
        auto* chip = new ModeChip(mode, row);
        chip->setSelected(mode == m_current);
        connect(chip, &QAbstractButton::clicked, this, [this, mode] { emit chipTapped(mode); });
        chip->installEventFilter(this);
        layout->addWidget(chip);
        m_chips.insert(mode, chip);
    }
    layout->addStretch(1);
    row->installEventFilter(this);
    m_scroll->setWidget(row);
    row->setAutoFillBackground(false);   // setWidget() turns it on
    m_scroll->viewport()->installEventFilter(this);
    m_scroll->setFixedHeight(row->sizeHint().height());
    outer->addWidget(m_scroll);
}

int ModeStrip::fullWidth() const
{
    return m_scroll->widget()->sizeHint().width() + 2 * kStrokeInset;
}

void ModeStrip::setCurrentMode(ScanMode mode)
{
    m_current = mode;
    for (auto it = m_chips.cbegin(); it != m_chips.cend(); ++it)
        it.value()->setSelected(it.key() == mode);
    if (ModeChip* chip = m_chips.value(mode))
        m_scroll->ensureWidgetVisible(chip, 8, 0);
}

void ModeStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int r = ThemeRadius::control + 4;
    Theme::paintRoundedBox(p, QRectF(rect()), r, ThemeColors::surfaceMuted(),
                           ThemeColors::line());
}

bool ModeStrip::eventFilter(QObject* watched, QEvent* event)
{
    QScrollBar* bar = m_scroll->horizontalScrollBar();
    switch (event->type()) {
    case QEvent::Wheel: {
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
        if (!m_dragging && qAbs(dx) >= QApplication::startDragDistance() && bar->maximum() > 0)
            m_dragging = true;
        if (m_dragging) {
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
