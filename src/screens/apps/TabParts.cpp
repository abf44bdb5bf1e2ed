#include "screens/apps/TabParts.h"

#include "app/components/HintBanner.h"
#include "app/components/Theme.h"
#include "platform/PathBytes.h"
#include "screens/apps/AppIcons.h"
#include "screens/kit/RowParts.h"
#include "screens/kit/ScreenFrame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace Sweep::TabParts {

QWidget* hint(const QString& text, QWidget* parent)
{
    auto* banner = new HintBanner(text, parent);
    banner->setObjectName(QStringLiteral("hint"));
    return banner;
}

QLabel* title(const QString& text, QWidget* parent)
{
    return Theme::plainLabel(text, ThemeFont::system(13, QFont::DemiBold), ThemeColors::ink2(), parent);
}

QHBoxLayout* titleRow(const QString& text, std::function<void()> onRescan, QWidget* parent)
{
    auto* row = new QHBoxLayout();
    row->setSpacing(16);
    row->addWidget(title(text, parent));
    row->addStretch(1);
    auto* rescan = ScreenFrame::button(QStringLiteral(" 重新扫描"), QStringLiteral("rescanButton"), Theme::ButtonStyle::Bordered, {}, parent);
    QObject::connect(rescan, &QPushButton::clicked, parent, std::move(onRescan));
    row->addWidget(rescan);
    return row;
}

QHBoxLayout* actionRow(QPushButton* main, std::function<void()> onRefresh, const QString& legend, QWidget* parent)
{
    auto* row = new QHBoxLayout();
    row->setSpacing(10);
    row->addWidget(main);
    auto* refresh = ScreenFrame::button(QStringLiteral(" 刷新"), QStringLiteral("refreshButton"), Theme::ButtonStyle::Bordered, {}, parent);
    QObject::connect(refresh, &QPushButton::clicked, parent, std::move(onRefresh));
    row->addWidget(refresh);
    row->addStretch(1);
    row->addWidget(Theme::plainLabel(legend, ThemeFont::system(11), ThemeColors::ink2(), parent));
    return row;
}

RowCell iconCell(const std::optional<QString>& icon, const QString& name)
{
    RowCell cell;
    cell.tile = iconSize;
    cell.icon = AppIcons::pixmap(icon, iconSize);
    cell.text = AppIcons::tileLetter(Platform::shownPath(name));
    cell.font = ThemeFont::system(12, QFont::Bold);
    cell.color = ThemeColors::ink2();
    return cell;
}

RowCell nameCell(const QString& name, const std::optional<QString>& bundleIdentifier, bool isProtected,
                 const QString& protectedHelp)
{
    const QString bundle = bundleIdentifier.value_or(QStringLiteral("—"));
    RowCell cell = RowParts::nameCell(name, bundle, false, QString(), ThemeFont::mono(11));
    cell.elide = Qt::ElideMiddle;
    const QString shown = Platform::shownPath(name);
    cell.tooltip = bundleIdentifier ? shown + QLatin1Char('\n') + bundle : shown;
    if (isProtected) {
        cell.badgeSymbol = QStringLiteral("lock.fill");
        cell.badgeColor = ThemeColors::systemOrange();
        cell.badgeTooltip = protectedHelp;
    }
    return cell;
}

} // namespace Sweep::TabParts
