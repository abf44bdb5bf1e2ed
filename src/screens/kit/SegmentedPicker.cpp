#include "screens/kit/SegmentedPicker.h"

#include "app/components/Theme.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace Sweep {

SegmentedPicker::SegmentedPicker(const QStringList& labels, int current, std::function<void(int)> onPick, QWidget* parent)
    : QWidget(parent), m_group(new QButtonGroup(this)), m_current(current), m_onPick(std::move(onPick))
{
    setObjectName(QStringLiteral("picker"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_group->setExclusive(true);
    const QString ink = ThemeColors::ink().name();
    const QString line = ThemeColors::lineStrong().name();
    const QString brand = ThemeColors::brandPrimary().name();
    for (int i = 0; i < labels.size(); ++i) {
        auto* b = new QPushButton(labels.at(i), this);
        b->setObjectName(QStringLiteral("segment%1").arg(i));
        b->setCheckable(true);
        b->setAutoDefault(false);
        b->setFont(ThemeFont::system(12));
        b->setMinimumHeight(24);
        const QString radius = i == 0 ? QStringLiteral("border-top-left-radius:6px;border-bottom-left-radius:6px;")
                               : i == labels.size() - 1
                                   ? QStringLiteral("border-top-right-radius:6px;border-bottom-right-radius:6px;")
                                   : QString();
        b->setStyleSheet(QStringLiteral("QPushButton{background:white;color:%1;border:1px solid %2;%3"
                                        "%4padding:3px 8px;}"
                                        "QPushButton:checked{background:%5;color:white;border-color:%5;}")
                             .arg(ink, line, radius, i > 0 ? QStringLiteral("border-left:none;") : QString(), brand));
        m_group->addButton(b, i);
        row->addWidget(b, 1);
    }
    setCurrent(current);
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
        if (m_onPick)
            m_onPick(id);
        setCurrent(m_current);
    });
}

void SegmentedPicker::setCurrent(int index)
{
    m_current = index;
    if (QAbstractButton* b = m_group->button(index))
        b->setChecked(true);
}

} // namespace Sweep
