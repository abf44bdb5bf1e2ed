#pragma once
// What the deep clean panes (caches, leftovers) share: their row cells,
// the permission banner, the move confirmation and the move itself. Each
// pane keeps its own texts and columns.

#include "app/ScreenHost.h"
#include "app/components/TCCBanner.h"
#include "screens/kit/EnginePorts.h"
#include "screens/kit/ListPanel.h"
#include "screens/kit/RowCells.h"
#include "screens/kit/ScreenFrame.h"

#include <QSet>
#include <QUuid>
#include <functional>
#include <optional>

namespace Sweep::PaneParts {

// A pane's frame: its object name, no margins of its own (the deep clean
// screen holds it), and the result bar on top.
void setUpFrame(ScreenFrame* pane, const QString& objectName);

// Loading, the result (the permission banner alone, or above the list
// while there are rows), or nothing yet.
template <typename Result>
void showState(ScreenFrame* pane, bool loading, const QString& loadingText, const std::optional<Result>& result,
               QWidget* banner, QWidget* list)
{
    if (const std::optional<QString> waiting = pane->actionText())
        pane->showLoading(*waiting);
    else if (loading)
        pane->showLoading(loadingText);
    else if (result)
        pane->showResult(list, banner, result->permissionDenied, !result->items.isEmpty());
    else
        pane->showNothing();
}

// Name above path, elided in the middle, the path dimmed.
RowCell nameCell(const QString& name, const QString& path);
// A state text in the panes' small font.
RowCell stateCell(const QString& text, const QColor& color);
// A word below a state text saying why (nothing when the word is empty).
void explainState(RowCell& state, const QString& why);
// The "打开" action of a row.
RowCell openCell();

// A folder that cannot be read: the sentence its row and the bar show
// ("没有权限读取此目录，无法得知其大小，不可清理"), and its state and size
// cells ("无法读取", and "—" in place of a size that is not known).
QString unreadableSentence();
RowCell unreadableState();
void unreadableSize(RowCell& size);

// The scan button of the action row (icon "arrow.clockwise").
QPushButton* scanButton(const QString& text, QWidget* parent);

// A row's "打开" action and a double click both call `open` with the row.
void connectOpen(ListPanel* panel, QObject* context, const std::function<void(int)>& open);

// The final confirmation of moving `items` (each with a name and a size)
// to the Trash.
template <typename Item>
ConfirmSpec moveConfirm(const QList<Item>& items, const QString& noun, int maxBatch, std::function<void()> onConfirm);

// The paths of the items the panel listed when the confirmation opened.
template <typename Item>
QStringList listedPaths(const QList<Item>& items, const QSet<QUuid>& listed)
{
    QStringList paths;
    for (const Item& item : items) {
        if (listed.contains(item.id))
            paths << item.path;
    }
    return paths;
}

// Moves `paths` in batches through the pane's one move start (the
// confirmation closed, `ticks` cleared, the deep-clean mode acting until
// the end), reports to the main view; the pane of the mode on show then
// rescans and shows "已移入回收站 {ok} / {total} 个{noun}，释放 {size}".
// Each batch goes to `move` held to `asListed` (what the scan listed).
// False when nothing started (an action of the mode still runs).
bool startMove(ScreenFrame* pane, CheckListModel& ticks, const QStringList& paths, int maxBatch,
               const ListedMove<BatchMoveResult>& move,
               const AsListed& asListed,
               const std::function<void(const CleanupReport&)>& onReport, const QString& noun);

ConfirmSpec moveConfirmSpec(const QList<ConfirmItem>& rows, qint64 total, const QString& noun, int maxBatch,
                            std::function<void()> onConfirm);

template <typename Item>
ConfirmSpec moveConfirm(const QList<Item>& items, const QString& noun, int maxBatch, std::function<void()> onConfirm)
{
    qint64 total = 0;
    QList<ConfirmItem> rows;
    for (const Item& item : items) {
        total += item.size;
        rows << ConfirmItem{.size = item.size, .text = item.name};
    }
    return moveConfirmSpec(rows, total, noun, maxBatch, std::move(onConfirm));
}

} // namespace Sweep::PaneParts
