#include "LoadingView.h"

#include <QLabel>
#include <QPainter>
#include <QTimerEvent>
#include <QVBoxLayout>

#include "Theme.h"
#include "WrapLabel.h"

LoadingView::LoadingView(const QString& text, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 48, 0, 48);
    layout->setSpacing(12);
    layout->addStretch(1);
    m_spinner = new Spinner(16, this);
    layout->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_label = new WrapLabel(text, Qt::PlainText, this);
    m_label->setAlignment(Qt::AlignHCenter);
    m_label->setFont(ThemeFont::body(12));
    Theme::setTextColor(m_label, ThemeColors::ink2());
    layout->addWidget(m_label);
    layout->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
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
