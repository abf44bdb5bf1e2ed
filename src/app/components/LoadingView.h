#pragma once
// A scan under way: a small spinning indicator above the text, centred in
// all the space it is given, 48 px padding above and below. The spinner
// only animates while it is visible.

#include <QString>
#include <QWidget>

class QLabel;

namespace Sweep {

class Spinner;

class LoadingView : public QWidget {
    Q_OBJECT
public:
    explicit LoadingView(const QString& text, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);

private:
    Spinner* m_spinner;
    QLabel* m_label;
};

// The layout the loading and the empty state share: `indicator` above
// `text` (ink2, 12 px), `spacing` apart, centred in `view`, 48 px padding
// above and below. Returns the caption.
QLabel* buildStateColumn(QWidget* view, QWidget* indicator, const QString& text, int spacing);

// The indeterminate spinner on its own (16 px by default).
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(int size = 16, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    bool isSpinning() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    int m_size;
    int m_step = 0;
    int m_timer = 0;
};

} // namespace Sweep
