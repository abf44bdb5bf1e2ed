#include "app/ReportTexts.h"
#include "platform/PathBytes.h"

#include "model/NumberText.h"

namespace Sweep {

namespace ReportTexts {

QString diskText(const DiskInfo& info)
{
    return QStringLiteral("可用 ") + NumberText::humanSize(info.free) + QStringLiteral(" / 已用 ")
        + NumberText::humanSize(info.used);
}

QString freedText(const CleanupReport& report)
{
    return NumberText::humanSize(report.freedBytes);
}

QList<SummaryRow> summaryRows(const CleanupReport& report)
{
    QList<SummaryRow> rows;
    rows.append({QStringLiteral("操作类型"), report.operationTypeText(), false});
    rows.append({QStringLiteral("操作时间"), report.timestamp, false});
    rows.append({QStringLiteral("成功"), QString::number(report.successCount) + QStringLiteral(" 个"), false});
    if (report.failedCount >= 1)
        rows.append({QStringLiteral("失败"), QString::number(report.failedCount) + QStringLiteral(" 个"), true});
    rows.append({QStringLiteral("磁盘（操作前）"), diskText(report.diskBefore), false});
    rows.append({QStringLiteral("磁盘（操作后）"), diskText(report.diskAfter), false});
    return rows;
}

QString listTitle(const CleanupReport& report)
{
    return QStringLiteral("处理文件明细（") + QString::number(report.totalRequested) + QStringLiteral("）");
}

QList<DetailLine> detailLines(const CleanupReport& report)
{
    QList<DetailLine> lines;
    if (report.isTrashEmptyAction()) {
        for (const TrashItem& item : report.itemsRemoved) {
            DetailLine line;
            line.sizeText = NumberText::humanSize(item.size);
            line.text = Platform::shownPath(item.path);
            line.failed = false;
            lines.append(line);
        }
    }
    // The Trash actions list the entries removed above; their lines that
    // failed follow, each with why.
    for (const ReportItem& item : report.results) {
        if (report.isTrashEmptyAction() && item.ok)
            continue;
        DetailLine line;
        line.sizeText = NumberText::humanSize(item.size);
        line.failed = !item.ok;
        if (item.ok)
            line.text = Platform::shownPath(item.path);
        else
            line.text = Platform::shownPath(item.path + QStringLiteral("  —  ") + item.error.value_or(QStringLiteral("失败")));
        lines.append(line);
    }
    return lines;
}

SaveMessage saveMessage(const std::optional<QString>& savedPath)
{
    if (!savedPath)
        return {QStringLiteral("报告生成失败"), true};
    return {QStringLiteral("✓ 已保存：") + Platform::shownPath(*savedPath), false};
}

} // namespace ReportTexts

} // namespace Sweep
