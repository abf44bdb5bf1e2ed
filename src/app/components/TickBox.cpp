#include "app/components/TickBox.h"

#include "app/components/Theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>

namespace Sweep::TickBox {

namespace {

// The application's style with the check box indicator drawn by paint().
class TickBoxStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element == PE_IndicatorCheckBox) {
            paint(painter, QRectF(option->rect), option->state & State_On, option->state & State_Enabled);
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_IndicatorWidth || metric == PM_IndicatorHeight)
            return size;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

QStyle* sharedStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = new TickBoxStyle();
        style->setParent(qApp);
    }
    return style;
}

} // namespace

void paint(QPainter* painter, const QRectF& rect, bool ticked, bool enabled)
{
    const qreal side = std::min<qreal>({rect.width(), rect.height(), qreal(size)});
    const QRectF box(rect.center().x() - side / 2 + 0.5, rect.center().y() - side / 2 + 0.5, side - 1, side - 1);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (!enabled)
        painter->setOpacity(painter->opacity() * 0.4);
    QPainterPath path;
    path.addRoundedRect(box, 4, 4);
    if (ticked) {
        painter->fillPath(path, ThemeColors::brandPrimary());
        QPainterPath tick;
        tick.moveTo(box.left() + box.width() * 0.25, box.top() + box.height() * 0.52);
        tick.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.70);
        tick.lineTo(box.left() + box.width() * 0.76, box.top() + box.height() * 0.32);
        painter->setPen(QPen(Qt::white, std::max<qreal>(1.5, side / 9), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(tick);
    } else {
        painter->fillPath(path, Qt::white);
        painter->setPen(QPen(ThemeColors::lineStrong(), 1));
        painter->drawPath(path);
    }
    painter->restore();
}

void apply(QCheckBox* box)
{
    box->setStyle(sharedStyle());
}

} // namespace Sweep::TickBox
