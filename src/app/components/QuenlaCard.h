#pragma once
// The card look of the window's main cards: white, rounded (14 by default),
// edged by a 1 px hairline, with an optional 2 px brand-gradient strip along
// the top edge. Put a layout on it like on any QWidget.

#include <QWidget>

#include "app/components/Theme.h"

namespace Sweep {

class QuenlaCard : public QWidget {
    Q_OBJECT
public:
    explicit QuenlaCard(bool accentTopLine = false, int radius = ThemeRadius::card, QWidget* parent = nullptr);

    bool accentTopLine() const { return m_accentTopLine; }
    int radius() const { return m_radius; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_accentTopLine;
    int m_radius;
};

// A rounded box behind a group of widgets: filled with `fill` and edged by
// a 1 px `stroke` (either may be an invalid colour: left out).
class RoundedBox : public QWidget {
    Q_OBJECT
public:
    RoundedBox(qreal radius, const QColor& fill, const QColor& stroke, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius;
    QColor m_fill;
    QColor m_stroke;
};

} // namespace Sweep
