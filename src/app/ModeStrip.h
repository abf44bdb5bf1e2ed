#pragma once
// The strip of the thirteen scan modes at the top of the window: one chip
// per mode in declaration order, the chip of the current mode drawn
// selected. When the window is narrower than the chips the row scrolls
// sideways, by the wheel (either direction) or by dragging; it never wraps.
// A click on a chip (the selected one included) emits chipTapped.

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

signals:
    void chipTapped(ScanMode mode);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QScrollArea* m_scroll;
    QHash<ScanMode, ModeChip*> m_chips;
    ScanMode m_current;
    // Dragging the row sideways.
    bool m_pressed = false;
    bool m_dragging = false;
    QPoint m_pressPos;
    int m_pressScroll = 0;
};

} // namespace Sweep
