#pragma once
// A one-line plain-text label that shrinks its font to fit its width, down
// to a minimum scale, and then cuts the text off with "…". Its least width
// is the whole text at that minimum scale, so in a layout that has the
// room it always shows whole.

#include <QFont>
#include <QString>
#include <QWidget>

namespace Sweep {

class ShrinkLabel : public QWidget {
    Q_OBJECT
public:
    explicit ShrinkLabel(const QString& text = QString(), double minimumScale = 0.7, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    void setColor(const QColor& color);

    // The font and text as they are drawn at the current width.
    QFont fittedFont() const;
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString oneLine() const;
    QFont smallestFont() const;

    QString m_text;
    double m_minimumScale;
    QColor m_color;
};

} // namespace Sweep
