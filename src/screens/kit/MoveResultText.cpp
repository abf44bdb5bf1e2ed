/*
 * Builds the bar text of a finished move. message picks the screen's own success line when no line
 * failed; otherwise it joins the counts line from counts with the reasons in the Wording's style,
 * then may add the last thrown batch's description. The two private helpers read only the failed
 * ReportItems: pathLines lists each failure with its path, and distinctReasons folds repeated
 * reasons into one. trashedTally is a separate tally that never lists reasons.
 */
#include "screens/kit/MoveResultText.h"

#include "model/NumberText.h"
#include "platform/PathBytes.h"

#include <QStringList>

namespace Sweep::MoveResultText {

namespace {

// The cap in both reason styles. With five failed lines that have reasons, pathLines lists three
// and adds a line counting the other two.
constexpr int shown = 3;

QString pathLines(const QList<ReportItem>& results)
{
    QStringList listed;
    for (const ReportItem& item : results) {
        // Failed lines without an error text are left out here but still count in the counts line;
        // with no failure that has a reason, the result is empty.
        if (!item.ok && item.error)
            listed << QStringLiteral("· ") + Platform::shownPath(item.path) + QStringLiteral("：")
                    + Platform::shownPath(*item.error);
    }
    if (listed.isEmpty())
        return QString();
    // The leading line break puts the list below the counts line.
    QString text = QLatin1Char('\n') + listed.mid(0, shown).join(QLatin1Char('\n'));
    if (listed.size() > shown)
        text += QStringLiteral("\n… 另有 %1 项失败未列出").arg(listed.size() - shown);
    return text;
}

QString distinctReasons(const QList<ReportItem>& results)
{
    QStringList reasons;
    qsizetype more = 0;
    QStringList seen;
    for (const ReportItem& line : results) {
        if (line.ok)
            continue;
        // A missing or empty reason is skipped. `seen` holds every reason met so far, so a
        // repeated reason counts once, and `more` counts only distinct reasons past the third.
        // Example: reasons A, B, A, C, D, E give "A；B；C" and more = 2.
        const QString why = line.error.value_or(QString());
        if (why.isEmpty() || seen.contains(why))
            continue;
        seen << why;
        if (reasons.size() < shown)
            reasons << Platform::shownPath(why);
        else
            ++more;
    }
    if (reasons.isEmpty())
        return QString();
    QString text = QStringLiteral("：") + reasons.join(QStringLiteral("；"));
    if (more > 0)
        text += QStringLiteral("；另有 %1 条失败原因，见清理报告").arg(more);
    return text;
}

} // namespace

QString counts(qint64 ok, qint64 failed, qint64 freed)
{
    return QStringLiteral("成功 %1 / 失败 %2（释放 %3）").arg(ok).arg(failed).arg(NumberText::humanSize(freed));
}

QString reasons(const QList<ReportItem>& results, Reasons style)
{
    // The failures name paths, each written as the user reads it (one
    // line, "\xNN" for a byte that is not text) before the lines are joined.
    switch (style) {
    case Reasons::none:
        return QString();
    case Reasons::pathLines:
        return pathLines(results);
    case Reasons::distinct:
        return distinctReasons(results);
    }
    // Reached only for a value outside the enum's three cases.
    return QString();
}

QString partial(qint64 ok, qint64 failed, qint64 freed, const QList<ReportItem>& results, Reasons style)
{
    return counts(ok, failed, freed) + reasons(results, style);
}

BarMessage message(const MoveOutcome& outcome, const Wording& wording)
{
    // allOk compares failedCount with zero, so an outcome with no result lines also takes the
    // success line, with a count of 0.
    if (outcome.allOk())
        return {wording.done.arg(outcome.okCount()).arg(NumberText::humanSize(outcome.freed)), BarKind::ok};
    QString text = partial(outcome.okCount(), outcome.failedCount(), outcome.freed, outcome.results, wording.reasons);
    // Added only when the Wording asks for it and the text does not already hold the shown
    // description. A thrown batch marks its paths failed with that description, so with the
    // distinct style it is often listed already and is not said twice.
    if (wording.lastError && outcome.lastError && !text.contains(Platform::shownPath(*outcome.lastError)))
        text += QStringLiteral("：") + Platform::shownPath(*outcome.lastError);
    return {text, BarKind::err};
}

BarMessage trashedTally(const MoveOutcome& outcome, const QString& noun)
{
    // The total counts every result line, moved or not; a partial move is a warning here, not an
    // error.
    return {QStringLiteral("已移入回收站 %1 / %2 个%3，释放 %4")
                .arg(outcome.okCount())
                .arg(outcome.results.size())
                .arg(noun, NumberText::humanSize(outcome.freed)),
            outcome.allOk() ? BarKind::ok : BarKind::warn};
}

} // namespace Sweep::MoveResultText
