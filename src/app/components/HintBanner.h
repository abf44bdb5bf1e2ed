#pragma once
// The explanatory note at the top of a screen, on a light brand tint. The
// text's inline marks are rendered: a run between "**" in bold, a run
// between backquotes in a monospaced font, without the marks; everything
// else (line breaks included) is shown as written, never as HTML. A text
// that names a place of the system is shown as Platform::placeText() words it.

#include <QString>
#include <QWidget>

class QLabel;

namespace Sweep {

class HintBanner : public QWidget {
    Q_OBJECT
public:
    explicit HintBanner(const QString& text, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    // The label that shows the rendered text (for tests).
    QLabel* label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QLabel* m_label;
};

} // namespace Sweep
