#pragma once
// The one wording of a move's result on a screen's bar. Every screen that
// moves or deletes ticked entries tells the outcome the same way:
//
//   all done:   its own success line, {count} and {size} filled in (ok);
//   otherwise:  "成功 {ok} / 失败 {failed}（释放 {size}）" followed by the
//               reasons in the screen's style (err).
//
// Reason styles:
//   none       nothing of the lines; the batch that threw last, if asked,
//              as "：" + its description;
//   pathLines  one line "· {path}：{reason}" per failed line that has a
//              reason, the first three, then "… 另有 {n} 项失败未列出";
//   distinct   "：" + the first three distinct reasons joined by "；",
//              then "；另有 {n} 条失败原因，见清理报告" for the distinct
//              reasons left out.
// With lastError, a batch that threw adds "：" + its description unless
// the text says it already.

#include "app/components/ResultBar.h"
#include "model/CleanupReport.h"
#include "screens/kit/MoveFlow.h"

#include <QList>
#include <QString>
#include <optional>

namespace Sweep::MoveResultText {

enum class Reasons { none, pathLines, distinct };

struct Wording {
    // The success line: "%1" the number done, "%2" the size freed.
    QString done{};
    Reasons reasons = Reasons::none;
    bool lastError = false;
};

// "成功 {ok} / 失败 {failed}（释放 {size}）".
QString counts(qint64 ok, qint64 failed, qint64 freed);

// The reasons of the failed lines in `style`, with their leading
// separator ("：" or a line break); empty when there is none to tell.
QString reasons(const QList<ReportItem>& results, Reasons style);

// The counts followed by the reasons (a partial outcome).
QString partial(qint64 ok, qint64 failed, qint64 freed, const QList<ReportItem>& results, Reasons style);

// The bar line of a finished move.
BarMessage message(const MoveOutcome& outcome, const Wording& wording);

// The tally of a move to the Trash, "已移入回收站 {ok} / {total} 个{noun}，
// 释放 {size}": ok when every line moved, a warning otherwise.
BarMessage trashedTally(const MoveOutcome& outcome, const QString& noun);

} // namespace Sweep::MoveResultText
