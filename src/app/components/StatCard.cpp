#include "app/components/StatCard.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/components/ShrinkLabel.h"

namespace Sweep {

StatCard::StatCard(const QString& title, const QString& value, QWidget* parent)
    : QuenlaCard(true, ThemeRadius::card, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(6);

    m_title = Theme::plainLabel(title, ThemeFont::body(11.5), ThemeColors::ink2(), this);

    m_value = new ShrinkLabel(value, 0.7, this);
    m_value->setFont(ThemeFont::mono(20, QFont::DemiBold));
    m_value->setColor(ThemeColors::ink());

    layout->addWidget(m_title);
    layout->addWidget(m_value);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Tiles in one row share it equally, whatever their texts.
    QSizePolicy sp = sizePolicy();
    sp.setHorizontalStretch(1);
    setSizePolicy(sp);
}

QString StatCard::title() const { return m_title->text(); }
QString StatCard::value() const { return m_value->text(); }
void StatCard::setTitle(const QString& title) { m_title->setText(title); }
void StatCard::setValue(const QString& value) { m_value->setText(value); }

} // namespace Sweep
