#pragma once
// The painted list of a CheckListModel: one uniform-height row per record,
// drawn by a delegate (no widget per row), so 25,000 rows cost no more to
// show than 25. Each row: the tick box, the cells of its RowCells laid out
// by the ListLayout, the brand tint at 0.08 while ticked, and a divider
// inset from the leading edge.
//
// Clicks: the tick box toggles the row through the model (the box is then
// redrawn from the model); a painted button emits actionTriggered(row,
// index of the action in its cell, counted over the whole row); a double
// click elsewhere on the row emits rowDoubleClicked(row). Tooltips come from
// the badges and buttons. Space ticks the row with the keyboard focus. The
// vertical scroll bar is always shown. The list is never less than three
// rows high.
//
// Tests click at checkBoxRect(row) and actionRect(row, i) (viewport
// coordinates).

#include "screens/kit/CheckListModel.h"
#include "screens/kit/RowCells.h"

#include <QListView>
#include <QStyledItemDelegate>

namespace Sweep {

// Geometry shared by the header row and the painted rows.
namespace RowGeometry {
// The rectangles of the columns (tick column first) inside `row`; the
// horizontal insets of the layout are applied here.
QList<QRect> columns(const ListLayout& layout, const QRect& row);
// The widths of the columns after the tick column in a row whose room
// between the insets is `available` (see ListColumn for how they narrow).
QList<int> widths(const ListLayout& layout, int available);
// The buttons of an actions cell, placed by the column's alignment.
QList<QRect> actions(const ListLayout& layout, const RowCell& cell, const QRect& cellRect, Qt::Alignment align);
} // namespace RowGeometry

class RowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    RowDelegate(ListLayout layout, QObject* parent = nullptr);

    const ListLayout& layout() const { return m_layout; }
    // The height of a row of two-line name cells (before any row exists).
    int rowHeight() const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    QRect checkBoxRect(const QRect& row) const;
    // Every button of the row, in cell order.
    QList<QRect> actionRects(const RowCells& cells, const QRect& row) const;

signals:
    void actionTriggered(int row, int action);
    void rowDoubleClicked(int row);

private:
    ListLayout m_layout;
};

class CheckListView : public QListView {
    Q_OBJECT
public:
    CheckListView(CheckListModel* model, ListLayout layout, QWidget* parent = nullptr);

    CheckListModel* checkModel() const { return m_model; }
    RowDelegate* rowDelegate() const { return m_delegate; }
    QRect checkBoxRect(int row) const;
    QRect actionRect(int row, int action) const;
    QRect visualRect(const QModelIndex& index) const override;
    // The height of one row (the first row's, or a typical one).
    int rowHeight() const;
    // Never less than three rows high.
    QSize minimumSizeHint() const override;

signals:
    void actionTriggered(int row, int action);
    void rowDoubleClicked(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    CheckListModel* m_model;
    RowDelegate* m_delegate;
};

} // namespace Sweep
