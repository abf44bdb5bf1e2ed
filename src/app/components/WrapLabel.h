#pragma once
// A word-wrapping label whose height follows its width: layouts give it
// exactly the height its text needs at the width it gets (a plain
// word-wrapped QLabel asks for the height of a guessed, narrower width).

#include <QLabel>

namespace Sweep {

class WrapLabel : public QLabel {
    Q_OBJECT
public:
    explicit WrapLabel(QWidget* parent = nullptr);
    WrapLabel(const QString& text, Qt::TextFormat format, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
};

} // namespace Sweep
