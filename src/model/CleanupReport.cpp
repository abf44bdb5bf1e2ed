/*
 * Turns report kinds into their stored names and their shown titles, and stored names back into
 * kinds. It also works out a finished report's counts. fromRawValue reads a name by trying each
 * kind's rawValue in turn, and returns none for an unknown name. The constructor takes the local
 * time once, then works out the counts from its arguments after they have been moved into the
 * fields.
 */
#include "CleanupReport.h"

#include <QDateTime>
#include <algorithm>

QString rawValue(ReportActionType type)
{
    switch (type) {
    case ReportActionType::emptyTrash: return QStringLiteral("emptyTrash");
    case ReportActionType::deleteTrashItems: return QStringLiteral("deleteTrashItems");
    case ReportActionType::moveToTrash: return QStringLiteral("moveToTrash");
    case ReportActionType::installedApps: return QStringLiteral("installedApps");
    }
    // Reached only for a value outside the enum's cases. The empty name it returns matches no kind
    // in fromRawValue.
    return QString();
}

template <>
std::optional<ReportActionType> fromRawValue<ReportActionType>(const QString& raw)
{
    // This list must name every case, or a kind could be written out but never read back.
    for (auto type : {ReportActionType::emptyTrash, ReportActionType::deleteTrashItems,
                      ReportActionType::moveToTrash, ReportActionType::installedApps}) {
        if (rawValue(type) == raw)
            return type;
    }
    return std::nullopt;
}

QString operationTypeText(ReportActionType type)
{
    switch (type) {
    case ReportActionType::emptyTrash:
    case ReportActionType::deleteTrashItems:
        return QStringLiteral("永久清空回收站");
    case ReportActionType::moveToTrash:
        return QStringLiteral("大文件移入回收站");
    case ReportActionType::installedApps:
        return QStringLiteral("已安装应用移入回收站");
    }
    return QString();
}

bool isTrashEmptyAction(ReportActionType type)
{
    return type == ReportActionType::emptyTrash || type == ReportActionType::deleteTrashItems;
}

CleanupReport::CleanupReport(ReportActionType action, qint64 freedBytes, QList<ReportItem> results,
                             QList<TrashItem> itemsRemoved, DiskInfo diskBefore, DiskInfo diskAfter)
    : action(action),
      timestamp(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))),
      freedBytes(freedBytes),
      itemsRemoved(std::move(itemsRemoved)),
      results(std::move(results)),
      diskBefore(diskBefore),
      diskAfter(diskAfter)
{
    // Reads this->results and this->itemsRemoved because the parameters have been moved from. For
    // example, 3 lines with 2 ok give totalRequested 3, successCount 2 and failedCount 1. With no
    // outcome lines, every removed Trash entry counts as a success.
    totalRequested = std::max<qint64>(this->results.size(), this->itemsRemoved.size());
    if (!this->results.isEmpty()) {
        successCount = std::count_if(this->results.cbegin(), this->results.cend(),
                                     [](const ReportItem& line) { return line.ok; });
        failedCount = this->results.size() - successCount;
    } else {
        successCount = this->itemsRemoved.size();
        failedCount = 0;
    }
}
