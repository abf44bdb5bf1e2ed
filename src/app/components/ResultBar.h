#pragma once
// The one-line outcome of a screen's last action, tinted by its kind: text
// at opacity 0.9 on the same tone at 0.08, radius 8, no border, no icon.
// The text is plain text (it may hold line breaks).

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;

namespace Sweep {

enum class BarKind { ok, warn, err };

// ok: ThemeColors::brandDeep(), warn: systemOrange(), err: systemRed().
QColor barKindColor(BarKind kind);

// The pair a screen keeps for its result bar (absent while no bar shows).
struct BarMessage {
    QString text;
    BarKind kind = BarKind::ok;
    bool operator==(const BarMessage&) const = default;
};

class ResultBar : public QWidget {
    Q_OBJECT
public:
    ResultBar(const QString& text, BarKind kind, QWidget* parent = nullptr);

    QString text() const;
    BarKind kind() const { return m_kind; }
    void setMessage(const QString& text, BarKind kind);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_label;
    BarKind m_kind;
};

} // namespace Sweep
