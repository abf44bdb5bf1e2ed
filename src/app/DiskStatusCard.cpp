#include "app/DiskStatusCard.h"

#include "app/DiskStatusText.h"
#include "app/components/LoadingView.h"
#include "app/components/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace Sweep {

namespace {

// The drive symbol on a muted 40 × 40 tile.
class DriveTile : public QWidget {
public:
    explicit DriveTile(QWidget* parent) : QWidget(parent) { setFixedSize(40, 40); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        Theme::paintRoundedBox(p, QRectF(rect()), ThemeRadius::control, ThemeColors::surfaceMuted(), QColor());
        const int size = 18;
        const QPixmap icon = Theme::symbolPixmap(QStringLiteral("externaldrive"), ThemeColors::ink2(), size,
                                                 devicePixelRatioF());
        p.drawPixmap(QRect((width() - size) / 2, (height() - size) / 2, size, size), icon);
    }
};

} // namespace

DiskGauge::DiskGauge(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setContentsMargins(0, 2, 0, 2);
}

void DiskGauge::setUsedPercent(double percent)
{
    m_percent = percent;
    update();
}

double DiskGauge::fillWidth() const
{
    return DiskStatusText::gaugeFillWidth(width(), m_percent);
}

QSize DiskGauge::sizeHint() const
{
    return QSize(200, barHeight + 4);
}

QSize DiskGauge::minimumSizeHint() const
{
    return QSize(barHeight, barHeight + 4);
}

void DiskGauge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, 2, width(), barHeight);
    const qreal r = barHeight / 2.0;
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, r, r);
    p.fillPath(trackPath, ThemeColors::surfaceMuted());

    const QRectF fill(0, 2, fillWidth(), barHeight);
    QPainterPath fillPath;
    fillPath.addRoundedRect(fill, r, r);
    QLinearGradient gradient(fill.topLeft(), fill.bottomRight());
    gradient.setColorAt(0, ThemeColors::brandGradientStart());
    gradient.setColorAt(1, ThemeColors::brandGradientEnd());
    p.fillPath(fillPath, gradient);
}

DiskStatusCard::DiskStatusCard(const std::optional<DiskInfo>& info, QWidget* parent)
    : QuenlaCard(true, ThemeRadius::card, parent), m_info(info)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(16);
    row->addWidget(new DriveTile(this), 0, Qt::AlignVCenter);

    auto* stack = new QVBoxLayout();
    stack->setSpacing(6);
    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(6);
    auto* title = Theme::plainLabel(QStringLiteral("启动盘实时状态"), ThemeFont::body(12.5, QFont::DemiBold), ThemeColors::ink(), this);
    titleRow->addWidget(title);
    m_capacity = Theme::plainLabel(QString(), ThemeFont::mono(11.5), ThemeColors::ink2(), this);
    titleRow->addWidget(m_capacity);
    titleRow->addStretch(1);
    stack->addLayout(titleRow);

    m_gauge = new DiskGauge(this);
    stack->addWidget(m_gauge);
    m_spinner = new Spinner(16, this);
    stack->addWidget(m_spinner, 0, Qt::AlignLeft);
    row->addLayout(stack, 1);

    refresh();
}

void DiskStatusCard::setInfo(const std::optional<DiskInfo>& info)
{
    m_info = info;
    refresh();
}

QString DiskStatusCard::capacityText() const
{
    return m_info ? m_capacity->text() : QString();
}

void DiskStatusCard::refresh()
{
    if (m_info) {
        m_capacity->setText(DiskStatusText::capacityText(*m_info));
        m_gauge->setUsedPercent(m_info->usedPercent());
    } else {
        m_capacity->clear();
    }
    m_capacity->setVisible(m_info.has_value());
    m_gauge->setVisible(m_info.has_value());
    m_spinner->setVisible(!m_info.has_value());
}

} // namespace Sweep
