#include "screens/apps/ProcessRow.h"

#include "app/components/Theme.h"
#include "screens/kit/RowParts.h"

namespace Sweep {

ListLayout ProcessRow::layout()
{
    return ListLayout{
        .columns = {
            ListColumn{.title = QStringLiteral("PID"), .width = 64, .align = Qt::AlignLeft},
            ListColumn{.title = QStringLiteral("进程名称"), .width = 0, .align = Qt::AlignLeft},
            ListColumn{.title = QStringLiteral("CPU"), .width = 56, .align = Qt::AlignRight},
            ListColumn{.title = QStringLiteral("内存"), .width = 56, .align = Qt::AlignRight},
            ListColumn{.title = QStringLiteral("监听端口"), .width = 110, .align = Qt::AlignRight},
            ListColumn{.title = QString(), .width = 90, .align = Qt::AlignHCenter, .keep = true},
        },
        .padH = 14,
        .padV = 7,
        .headerPadV = 8,
        .spacing = 8,
        .selectAll = false,
        .tickTitle = QStringLiteral("✓"),
    };
}

RowCells ProcessRow::cells(const ProcessPortItem& item)
{
    RowCell name = RowParts::textCell(item.name, ThemeFont::system(12, QFont::Medium), ThemeColors::ink());
    name.elide = Qt::ElideMiddle;
    name.tooltip = item.name;
    if (item.aiRelated) {
        name.tag = QStringLiteral("AI");
        name.tagColor = ThemeColors::systemOrange();
    }
    if (item.isProtected) {
        name.badgeSymbol = QStringLiteral("lock.fill");
        name.badgeColor = ThemeColors::ink3();
        name.badgeTooltip = QStringLiteral("受保护进程");
    }

    RowCell ports = RowParts::textCell(item.portsText(), ThemeFont::system(11),
                                       item.ports.isEmpty() ? ThemeColors::ink2() : ThemeColors::brandPrimary());
    ports.tooltip = item.ports.size() > 1 ? item.portsText() : QString();

    RowCell actions;
    actions.font = ThemeFont::system(11);
    actions.actions.append(RowAction{.text = QStringLiteral("详情"), .tooltip = QStringLiteral("查看进程详情与启动命令"),
                                     .name = QStringLiteral("detail"), .color = ThemeColors::brandPrimary()});
    if (item.canTerminate())
        actions.actions.append(RowAction{.text = QStringLiteral("结束"), .tooltip = QStringLiteral("结束该进程"),
                                         .name = QStringLiteral("kill"), .color = ThemeColors::systemRed()});

    return RowCells{
        .cells = {
            RowParts::textCell(QString::asprintf("%d", item.pid), ThemeFont::system(12, QFont::Medium), ThemeColors::ink()),
            name,
            RowParts::textCell(item.cpuText(), ThemeFont::system(12), ThemeColors::ink()),
            RowParts::textCell(item.memText(), ThemeFont::system(12), ThemeColors::ink()),
            ports,
            actions,
        },
        .tickTooltip = item.canTerminate() ? QString() : QStringLiteral("受保护进程"),
    };
}

} // namespace Sweep
