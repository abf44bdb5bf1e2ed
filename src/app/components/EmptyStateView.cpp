#include "EmptyStateView.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "Theme.h"
#include "WrapLabel.h"

namespace {
// The 28 px ring, stroked 1.5 px with lineStrong.
class Ring : public QWidget {
public:
    explicit Ring(QWidget* parent) : QWidget(parent) { setFixedSize(28, 28); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ThemeColors::lineStrong(), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75));
    }
};
} // namespace

EmptyStateView::EmptyStateView(const QString& text, QWidget* parent) : EmptyStateView(QString(), text, parent) {}

EmptyStateView::EmptyStateView(const QString& /*emoji*/, const QString& text, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 48, 0, 48);
    layout->setSpacing(10);
    layout->addStretch(1);
    auto* ring = new Ring(this);
    layout->addWidget(ring, 0, Qt::AlignHCenter);
    m_label = new WrapLabel(text, Qt::PlainText, this);
    m_label->setAlignment(Qt::AlignHCenter);
    m_label->setFont(ThemeFont::body(12));
    Theme::setTextColor(m_label, ThemeColors::ink2());
    layout->addWidget(m_label);
    layout->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QString EmptyStateView::text() const { return m_label->text(); }
