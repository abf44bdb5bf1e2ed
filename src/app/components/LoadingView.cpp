#include "app/components/LoadingView.h"

#include <QLabel>
#include <QPainter>
#include <QTimerEvent>
#include <QVBoxLayout>

#include "app/components/Theme.h"
#include "app/components/WrapLabel.h"

namespace Sweep {

QLabel* buildStateColumn(QWidget* view, QWidget* indicator, const QString& text, int spacing)
{
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 48, 0, 48);
    layout->setSpacing(spacing);
    layout->addStretch(1);
    layout->addWidget(indicator, 0, Qt::AlignHCenter);
    auto* label = new WrapLabel(text, Qt::PlainText, view);
    label->setAlignment(Qt::AlignHCenter);
    label->setFont(ThemeFont::body(12));
    Theme::setTextColor(label, ThemeColors::ink2());
    // Only the stretches take spare height: the pair stays centred.
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    layout->addWidget(label);
    layout->addStretch(1);
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return label;
}

LoadingView::LoadingView(const QString& text, QWidget* parent) : QWidget(parent)
{
    m_spinner = new Spinner(16, this);
    m_label = buildStateColumn(this, m_spinner, text, 12);
}

QString LoadingView::text() const { return m_label->text(); }
void LoadingView::setText(const QString& text) { m_label->setText(text); }

Spinner::Spinner(int size, QWidget* parent) : QWidget(parent), m_size(size)
{
    setFixedSize(size, size);
}

QSize Spinner::sizeHint() const { return QSize(m_size, m_size); }

bool Spinner::isSpinning() const { return m_timer != 0; }

void Spinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_timer)
        m_timer = startTimer(80);
}

void Spinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_timer) {
        killTimer(m_timer);
        m_timer = 0;
    }
}

void Spinner::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer) {
        m_step = (m_step + 1) % 12;
        update();
    }
}

void Spinner::paintEvent(QPaintEvent*)
{
    // Twelve spokes, the leading one darkest, fading behind it.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal r = m_size / 2.0;
    p.translate(r, r);
    const qreal width = std::max(1.5, m_size / 9.0);
    for (int i = 0; i < 12; ++i) {
        const int age = (m_step - i + 12) % 12;
        QColor c = ThemeColors::ink2();
        c.setAlphaF(float(std::max(0.15, 1.0 - age / 12.0)));
        p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap));
        p.save();
        p.rotate(i * 30.0);
        p.drawLine(QPointF(0, -r * 0.45), QPointF(0, -r + width / 2));
        p.restore();
    }
}

} // namespace Sweep
