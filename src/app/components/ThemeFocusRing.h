#pragma once
// The keyboard focus ring of the theme's buttons: while a button has the
// focus, a 2 px ring in the brand colour runs along its rounded edge with
// a 1 px white line inside it, so the ring shows on a white, a red and a
// brand-coloured button alike. Theme::styleButton() puts it on every
// button it styles; the ring is a child of the button that ignores the
// mouse. With the ring goes the key of a focused button: Return and Enter
// press it, as Space does. A press clicks once, on the press, however long
// the key is held (the repeats of a held key are told apart even where the
// system sends them as releases and presses); a release never clicks.

#include <QWidget>

class QAbstractButton;

namespace Sweep {

class FocusRing : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 2;

    // Puts a ring on `button` (once; further calls do nothing).
    static void attach(QAbstractButton* button, qreal radius = 6);
    // The ring of `button`, or nullptr.
    static FocusRing* of(const QWidget* button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    FocusRing(QAbstractButton* button, qreal radius);
    void follow();

    qreal m_radius;
};

} // namespace Sweep
