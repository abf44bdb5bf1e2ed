#pragma once
// What the cleanup report view shows, without any widget: the summary rows,
// the list title, the per-path lines and the message after a save.

#include "model/CleanupReport.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace Sweep {

namespace ReportTexts {

struct SummaryRow {
    QString title;
    QString value;
    bool danger = false;   // drawn in red (the failure count)
};

struct DetailLine {
    QUuid id = QUuid::createUuid();
    QString sizeText;
    QString text;
    bool failed = false;
};

// "可用 <free> / 已用 <used>".
QString diskText(const DiskInfo& info);
// The freed bytes as display text.
QString freedText(const CleanupReport& report);
// 操作类型, 操作时间, 成功, 失败 (only when something failed), and the disk
// state before and after.
QList<SummaryRow> summaryRows(const CleanupReport& report);
// "处理文件明细（<totalRequested>）".
QString listTitle(const CleanupReport& report);
// The Trash entries removed for the two Trash actions, followed by their
// failed lines; the per-path outcome lines for every other action.
QList<DetailLine> detailLines(const CleanupReport& report);

struct SaveMessage {
    QString text;
    bool failed = false;
};
// The message after a save: the saved path, or "报告生成失败".
SaveMessage saveMessage(const std::optional<QString>& savedPath);

} // namespace ReportTexts

} // namespace Sweep
