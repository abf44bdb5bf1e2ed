#pragma once
// The strip of the thirteen scan modes at the top of the window: one chip
// per mode in declaration order, the chip of the current mode drawn
// selected. When the window is narrower than the chips the row scrolls
// sideways, by the wheel (either direction) or by dragging; it never wraps.
// Then an arrow button stands at each end, so that the row shows it goes
// on: a click (held, it repeats) brings the next chip cut off on that side
// into view, and the arrow of a side with nothing more is off. A chip the
// keyboard focus reaches (Tab) is scrolled into view. A click on a chip
// (the selected one included) emits chipTapped.

#include "app/ScanMode.h"

#include <QAbstractButton>
#include <QHash>
#include <QPoint>
#include <QScrollArea>

namespace Sweep {

class ModeChip : public QAbstractButton {
    Q_OBJECT
public:
    ModeChip(ScanMode mode, QWidget* parent = nullptr);
    ScanMode mode() const { return m_mode; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ScanMode m_mode;
    bool m_selected = false;
};

// One of the strip's two scroll arrows: a chevron pointing `towardsEnd`
// (right) or back (left).
class StripArrow : public QAbstractButton {
    Q_OBJECT
public:
    StripArrow(bool towardsEnd, QWidget* parent = nullptr);
    bool towardsEnd() const { return m_towardsEnd; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_towardsEnd;
};

class ModeStrip : public QWidget {
    Q_OBJECT
public:
    explicit ModeStrip(ScanMode current, QWidget* parent = nullptr);

    // Follows the main view's mode, whatever changed it.
    void setCurrentMode(ScanMode mode);
    ScanMode currentMode() const { return m_current; }

    ModeChip* chip(ScanMode mode) const { return m_chips.value(mode); }
    QScrollArea* scrollArea() const { return m_scroll; }
    // The width that shows every chip without scrolling.
    int fullWidth() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The scroll arrows (shown only while the chips do not all fit).
    StripArrow* backArrow() const { return m_back; }
    StripArrow* forwardArrow() const { return m_forward; }
    // Scrolls the row so that the next chip cut off (or hidden) on that side
    // shows whole; the arrows' action.
    void scrollToNextChip(bool towardsEnd);

signals:
    void chipTapped(ScanMode mode);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The row and, while the chips do not all fit, an arrow at each end.
    void placeParts();
    // Each arrow on while there is more on its side.
    void updateArrows();

    QScrollArea* m_scroll;
    StripArrow* m_back;
    StripArrow* m_forward;
    QHash<ScanMode, ModeChip*> m_chips;
    ScanMode m_current;
    // Dragging the row sideways.
    bool m_pressed = false;
    bool m_dragging = false;
    QPoint m_pressPos;
    int m_pressScroll = 0;
};

} // namespace Sweep
