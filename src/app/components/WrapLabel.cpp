#include "app/components/WrapLabel.h"

namespace Sweep {

WrapLabel::WrapLabel(QWidget* parent) : QLabel(parent)
{
    setWordWrap(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

WrapLabel::WrapLabel(const QString& text, Qt::TextFormat format, QWidget* parent) : WrapLabel(parent)
{
    setTextFormat(format);
    setText(text);
}

QSize WrapLabel::minimumSizeHint() const
{
    // One line at least; the real height comes from heightForWidth().
    const QMargins m = contentsMargins();
    return QSize(std::min(QLabel::minimumSizeHint().width(), 40), fontMetrics().height() + m.top() + m.bottom());
}

QSize WrapLabel::sizeHint() const
{
    const QSize natural = QLabel::sizeHint();
    const int w = width() > 1 ? width() : natural.width();
    return QSize(natural.width(), heightForWidth(w));
}

} // namespace Sweep
