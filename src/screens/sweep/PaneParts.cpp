/*
 * Holds stateless helpers that sweep panes share. They set up a pane's frame, build the cells of
 * list rows (name, state, unreadable entries, an "open" action), make the scan button, wire a
 * list's open gestures, and prepare and start a move to the Trash. Each helper either returns a
 * value or forwards to ScreenFrame, RowParts, ConfirmText or MoveResultText with the pane's
 * settings filled in.
 */
#include "screens/sweep/PaneParts.h"

#include "app/components/ConfirmText.h"
#include "screens/kit/MoveFlow.h"
#include "screens/kit/MoveResultText.h"
#include "screens/kit/RowParts.h"

#include <QLayout>

namespace Sweep::PaneParts {

void setUpFrame(ScreenFrame* pane, const QString& objectName)
{
    pane->setObjectName(objectName);
    // The pane has no outer insets and a spacing of 10, and gets a result bar for the outcomes of
    // its acts.
    pane->setInsets(QMargins(0, 0, 0, 0), 10);
    pane->addResultBar();
}

RowCell nameCell(const QString& name, const QString& path)
{
    RowCell cell = RowParts::nameCell(name, path, false, QString(), ThemeFont::system(10));
    // Middle elision keeps both the start and the end of a long path visible in the sub line.
    cell.elide = Qt::ElideMiddle;
    cell.subColor = ThemeColors::secondaryLabel();
    return cell;
}

RowCell stateCell(const QString& text, const QColor& color)
{
    return RowParts::textCell(text, ThemeFont::system(11), color);
}

void explainState(RowCell& state, const QString& why)
{
    // An empty reason leaves the cell unchanged. Otherwise the reason becomes a second line in a
    // smaller secondary font, cut off at the right.
    if (why.isEmpty())
        return;
    state.sub = why;
    state.subFont = ThemeFont::system(10);
    state.subColor = ThemeColors::secondaryLabel();
    state.subElide = Qt::ElideRight;
}

QString unreadableSentence()
{
    return QStringLiteral("没有权限读取此目录，无法得知其大小，不可清理");
}

RowCell unreadableState()
{
    // The cell shows a short label, and the full sentence from unreadableSentence appears as its
    // tooltip.
    RowCell state = stateCell(QStringLiteral("无法读取"), ThemeColors::secondaryLabel());
    state.tooltip = unreadableSentence();
    return state;
}

void unreadableSize(RowCell& size)
{
    size.text = QStringLiteral("—");
}

RowCell openCell()
{
    // The cell's one action is named "open"; connectOpen routes its trigger to the pane's handler.
    RowCell open;
    open.font = ThemeFont::system(11);
    open.actions = {RowAction{.symbol = {}, .text = QStringLiteral("打开"), .tooltip = QStringLiteral("在文件管理器中显示"), .name = QStringLiteral("open")}};
    return open;
}

QPushButton* scanButton(const QString& text, QWidget* parent)
{
    auto* b = ScreenFrame::button(text, QStringLiteral("scanButton"), Theme::ButtonStyle::Bordered, {}, parent);
    b->setIcon(Theme::symbol(QStringLiteral("arrow.clockwise"), ThemeColors::ink(), 12));
    return b;
}

void connectOpen(ListPanel* panel, QObject* context, const std::function<void(int)>& open)
{
    // Both the row action and a double-click call `open` with the row index; the action's column
    // argument is dropped. The connections end when `context` is destroyed.
    QObject::connect(panel->view(), &CheckListView::actionTriggered, context, [open](int row, int) { open(row); });
    QObject::connect(panel->view(), &CheckListView::rowDoubleClicked, context, open);
}

ConfirmSpec moveConfirmSpec(const QList<ConfirmItem>& rows, qint64 total, const QString& noun, int maxBatch,
                            std::function<void()> onConfirm)
{
    // The message is built from the row count, `total` and `maxBatch`. The spec is marked
    // non-destructive because the entries go to the Trash and can be restored.
    return ConfirmSpec{
        .title = QStringLiteral("⚠ 最终确认"),
        .message = ConfirmText::moveToTrashMessage(noun, static_cast<int>(rows.size()), total, maxBatch),
        .items = rows,
        .confirmTitle = QStringLiteral("✔ 确认移入回收站（可恢复）"),
        .destructive = false,
        .onConfirm = std::move(onConfirm),
    };
}

bool startMove(ScreenFrame* pane, CheckListModel& ticks, const QStringList& paths, int maxBatch,
               const ListedMove<BatchMoveResult>& move, const AsListed& asListed,
               const std::function<void(const CleanupReport&)>& onReport, const QString& noun)
{
    // Each batch is passed to `move` together with `asListed`. An empty readDisk and
    // DiskInfo::empty mean no disk figures are read. The result text counts the trashed entries
    // using `noun`.
    return pane->startMove(ticks,
                    MoveRequest{
                        .paths = paths,
                        .maxBatch = maxBatch,
                        .move = [move, asListed](const QStringList& batch) { return BatchResult(move(batch, asListed)); },
                        .readDisk = {},
                        .diskBefore = DiskInfo::empty,
                    },
                    onReport, [noun](const MoveOutcome& outcome) { return MoveResultText::trashedTally(outcome, noun); });
}

} // namespace Sweep::PaneParts
