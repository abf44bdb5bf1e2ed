#pragma once
// The list card of a screen: the column header with its select-all box, a
// divider, then the painted rows or, for a result without rows, the empty
// state. White card, radius 14, 1 px hairline (ThemeColors::warmBorder).
//
//   auto* panel = new ListPanel(layout, &m_model, this);
//   panel->setEmptyText(QStringLiteral("未找到安装包/压缩包"));
//   connect(panel->view(), &CheckListView::actionTriggered, ...);
//
// SelectAllBar is the header row: the select-all box, then the column titles
// at the widths of the rows (system 11 semibold, secondary colour) on the
// surface colour. Its box follows the model: a click runs toggleAll() and
// the box is set again from the model, whatever the click proposed.
// A layout with `selectAll` off shows its `tickTitle` there instead.

#include "screens/kit/CheckListModel.h"
#include "screens/kit/CheckListView.h"
#include "screens/kit/RowCells.h"

#include "app/components/EmptyStateView.h"
#include "app/components/QuenlaCard.h"

#include <QCheckBox>
#include <QLabel>
#include <QList>
#include <QStackedWidget>
#include <QWidget>

namespace Sweep {

class SelectAllBar : public QWidget {
    Q_OBJECT
public:
    SelectAllBar(const ListLayout& layout, CheckListModel* model, int trailingExtra, QWidget* parent = nullptr);

    QCheckBox* checkBox() const { return m_box; }
    // Sets the box from the model.
    void sync();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CheckListModel* m_model;
    ListLayout m_layout;
    int m_trailingExtra;
    QCheckBox* m_box;
    QLabel* m_tickTitle;
    // One per column after the tick column, elided to its width.
    QList<QLabel*> m_titles;
};

class ListPanel : public QuenlaCard {
    Q_OBJECT
public:
    ListPanel(const ListLayout& layout, CheckListModel* model, QWidget* parent = nullptr);

    SelectAllBar* header() const { return m_header; }
    CheckListView* view() const { return m_view; }
    EmptyStateView* emptyView() const { return m_empty; }
    // The text of the empty state (shown while the model has no rows).
    void setEmptyText(const QString& text);
    bool showsEmpty() const;

private:
    void refresh();

    CheckListModel* m_model;
    SelectAllBar* m_header;
    CheckListView* m_view;
    QStackedWidget* m_stack;
    EmptyStateView* m_empty = nullptr;
};

} // namespace Sweep
