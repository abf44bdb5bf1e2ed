#include "app/components/EmptyStateView.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app/components/LoadingView.h"
#include "app/components/Theme.h"
#include "app/components/WrapLabel.h"

namespace Sweep {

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
    m_label = buildStateColumn(this, new Ring(this), text, 10);
}

QString EmptyStateView::text() const { return m_label->text(); }

} // namespace Sweep
