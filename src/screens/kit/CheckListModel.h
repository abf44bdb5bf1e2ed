#pragma once
// A list of scan records with tick boxes, keyed by record id.
//
// The model holds the ids of the rows in result order and the set of ticked
// ids; the screen keeps its records and says how a row looks through
// `cells` (see RowCells.h). Ticks follow the state: setData() with
// Qt::CheckStateRole runs toggle() and ignores the value it is offered, and
// every change of the set redraws the rows concerned. A row that cannot be
// ticked (`checkable` says no, e.g. a protected entry) is refused with
// toggleRefused(); the screen decides what to say.
//
//   m_model.setCells([this](int row, bool ticked) { return LargeFileRow::cells(m_items[row], ticked); });
//   m_model.reset(ids);        // a new result: ids in order, nothing ticked
//   m_model.clear();           // no result at all (header box does nothing)
//
// Header (select-all) rule: the box shows ticked when there is a result with
// at least one tickable row and every tickable row is ticked; clicking it
// then empties the set, otherwise ticks every tickable row; without a
// result it does nothing.

#include "screens/kit/RowCells.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QUuid>
#include <algorithm>
#include <functional>

namespace Sweep {

class CheckListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles { IdRole = Qt::UserRole + 1 };

    explicit CheckListModel(QObject* parent = nullptr);

    void setCells(std::function<RowCells(int row, bool ticked)> cells) { m_cells = std::move(cells); }
    void setCheckable(std::function<bool(int row)> checkable) { m_checkable = std::move(checkable); }

    // A new result: these rows, nothing ticked.
    void reset(const QList<QUuid>& ids);
    // No result.
    void clear();
    bool hasResult() const { return m_hasResult; }

    QUuid idAt(int row) const { return m_ids.value(row); }
    int rowOf(const QUuid& id) const { return m_rows.value(id, -1); }
    bool isCheckable(int row) const;
    RowCells cellsAt(int row) const;

    // --- Ticks ---------------------------------------------------------------
    void toggle(int row);
    void toggleAll();
    // Replaces the ticked set (ids not in the list are dropped).
    void setTicked(const QSet<QUuid>& ids);
    void clearTicks() { setTicked({}); }
    const QSet<QUuid>& ticked() const { return m_ticked; }
    int tickedCount() const { return static_cast<int>(m_ticked.size()); }
    bool isTicked(const QUuid& id) const { return m_ticked.contains(id); }
    bool allTicked() const;
    // Ticked ids in row order.
    QList<QUuid> tickedInOrder() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void tickedChanged();
    void toggleRefused(int row);
    // One row ticked or unticked by toggle() (not by a whole-set change).
    void toggled(int row, bool ticked);

private:
    void ticksReplaced();

    QList<QUuid> m_ids;
    QHash<QUuid, int> m_rows;
    QSet<QUuid> m_ticked;
    bool m_hasResult = false;
    std::function<RowCells(int, bool)> m_cells;
    std::function<bool(int)> m_checkable;
};

// The records of `items` whose id is ticked, in list order. With every one
// ticked (tick all over a long list) it hands back `items` itself, which
// shares its data: no record is copied.
template <typename Record>
QList<Record> tickedRecords(const QList<Record>& items, const CheckListModel& model)
{
    const qsizetype ticked = model.tickedCount();
    if (ticked == 0)
        return {};
    if (ticked == items.size()
        && std::all_of(items.cbegin(), items.cend(), [&model](const Record& item) { return model.isTicked(item.id); }))
        return items;
    QList<Record> out;
    out.reserve(std::min(ticked, items.size()));
    for (const Record& item : items) {
        if (model.isTicked(item.id))
            out.append(item);
    }
    return out;
}

// The ids of `items`, in order.
template <typename Record>
QList<QUuid> recordIds(const QList<Record>& items)
{
    QList<QUuid> ids;
    ids.reserve(items.size());
    for (const Record& item : items)
        ids.append(item.id);
    return ids;
}

} // namespace Sweep
