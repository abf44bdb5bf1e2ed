#pragma once
// A dimmed layer with one widget in front of it: black at the given opacity
// over the whole layer. A left press and release both outside the front
// widget is a tap on the backdrop and calls onBackdropTap (when given);
// presses the front widget leaves unhandled reach the layer too and are
// not taps. The report layer and the confirmation overlay are backdrops.
// Escape, wherever the focus is, runs the escape action of the topmost
// backdrop of the window (OverlayEscape.h); one without an action keeps
// the key from the backdrops beneath it and does nothing.

#include <QPointer>
#include <QWidget>
#include <functional>

namespace Sweep {

class Backdrop : public QWidget {
    Q_OBJECT
public:
    double opacity() const { return m_opacity; }

    // What Escape does while this is the topmost backdrop (closing it, as
    // its cancel or close button would); at first what a tap on it does.
    void setEscapeAction(std::function<void()> action) { m_onEscape = std::move(action); }
    bool closesOnEscape() const { return static_cast<bool>(m_onEscape); }
    void escape();

protected:
    Backdrop(QWidget* parent, double opacity, std::function<void()> onBackdropTap);

    // The widget in front: presses on it are not on the backdrop.
    virtual QWidget* front() const = 0;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool onFront(const QPoint& pos) const;

    double m_opacity;
    std::function<void()> m_onBackdropTap;
    std::function<void()> m_onEscape;
    bool m_pressOnBackdrop = false;
};

} // namespace Sweep
