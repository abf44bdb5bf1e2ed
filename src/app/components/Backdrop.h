#pragma once
// A dimmed layer with one widget in front of it: black at the given opacity
// over the whole layer. A left press and release both outside the front
// widget is a tap on the backdrop and calls onBackdropTap (when given);
// presses the front widget leaves unhandled reach the layer too and are
// not taps. The report layer and the confirmation overlay are backdrops.

#include <QPointer>
#include <QWidget>
#include <functional>

namespace Sweep {

class Backdrop : public QWidget {
    Q_OBJECT
public:
    double opacity() const { return m_opacity; }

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
    bool m_pressOnBackdrop = false;
};

} // namespace Sweep
