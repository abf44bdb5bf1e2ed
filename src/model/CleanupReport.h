#pragma once
// The record of one finished removal: its kind, when it ended, the bytes
// freed, the counts, one outcome line per path, the Trash entries removed
// for good and the disk capacity before and after.

#include "DiskInfo.h"
#include "FileRecords.h"
#include "RawValue.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>
#include <utility>

// Raw value = the case name.
enum class ReportActionType { emptyTrash, deleteTrashItems, moveToTrash, installedApps };

QString rawValue(ReportActionType type);
template <>
std::optional<ReportActionType> fromRawValue<ReportActionType>(const QString& raw);
// "永久清空回收站", "大文件移入回收站" or "已安装应用移入回收站".
QString operationTypeText(ReportActionType type);
// true for emptyTrash and deleteTrashItems.
bool isTrashEmptyAction(ReportActionType type);

inline size_t qHash(ReportActionType type, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(type), seed);
}

// The outcome for one path. Engines create the line first (size 0, not
// ok, no error) and fill in the outcome afterwards.
struct ReportItem {
    QUuid id = QUuid::createUuid();
    QString path;                   // exactly as passed to the engine
    qint64 size = 0;                // bytes freed; 0 unless really removed
    bool ok = false;
    std::optional<QString> error;   // set only for a failed path

    ReportItem() = default;
    ReportItem(QString path, qint64 size, bool ok, std::optional<QString> error)
        : path(std::move(path)), size(size), ok(ok), error(std::move(error)) {}
    bool operator==(const ReportItem&) const = default;
};

// All fields are set by the one constructor and never change afterwards.
struct CleanupReport {
    QUuid id = QUuid::createUuid();
    ReportActionType action;
    QString timestamp;              // local time of construction, "yyyy-MM-dd HH:mm:ss"
    qint64 freedBytes = 0;          // as the caller computed it
    qint64 totalRequested = 0;
    qint64 successCount = 0;
    qint64 failedCount = 0;
    QList<TrashItem> itemsRemoved;  // empty for every move to the Trash
    QList<ReportItem> results;      // request order, all batches concatenated
    DiskInfo diskBefore;
    DiskInfo diskAfter;

    CleanupReport(ReportActionType action, qint64 freedBytes, QList<ReportItem> results,
                  QList<TrashItem> itemsRemoved, DiskInfo diskBefore, DiskInfo diskAfter);

    bool isTrashEmptyAction() const { return ::isTrashEmptyAction(action); }
    QString operationTypeText() const { return ::operationTypeText(action); }
    // Always the empty text.
    QString actionIcon() const { return QString(); }
};
