#include "screens/kit/CheckListModel.h"

namespace Sweep {

CheckListModel::CheckListModel(QObject* parent) : QAbstractListModel(parent) {}

void CheckListModel::reset(const QList<QUuid>& ids)
{
    beginResetModel();
    m_ids = ids;
    m_rows.clear();
    m_rows.reserve(ids.size());
    for (int i = 0; i < ids.size(); ++i)
        m_rows.insert(ids.at(i), i);
    m_ticked.clear();
    m_hasResult = true;
    endResetModel();
    emit tickedChanged();
}

void CheckListModel::clear()
{
    beginResetModel();
    m_ids.clear();
    m_rows.clear();
    m_ticked.clear();
    m_hasResult = false;
    endResetModel();
    emit tickedChanged();
}

bool CheckListModel::isCheckable(int row) const
{
    return row >= 0 && row < m_ids.size() && (!m_checkable || m_checkable(row));
}

RowCells CheckListModel::cellsAt(int row) const
{
    if (!m_cells || row < 0 || row >= m_ids.size())
        return {};
    return m_cells(row, m_ticked.contains(m_ids.at(row)));
}

void CheckListModel::toggle(int row)
{
    if (row < 0 || row >= m_ids.size())
        return;
    if (!isCheckable(row)) {
        emit toggleRefused(row);
        return;
    }
    const QUuid id = m_ids.at(row);
    const bool ticked = !m_ticked.remove(id);
    if (ticked)
        m_ticked.insert(id);
    const QModelIndex i = index(row);
    emit dataChanged(i, i);
    emit toggled(row, ticked);
    emit tickedChanged();
}

bool CheckListModel::allTicked() const
{
    if (!m_hasResult)
        return false;
    int tickable = 0;
    for (int row = 0; row < m_ids.size(); ++row) {
        if (!isCheckable(row))
            continue;
        ++tickable;
        if (!m_ticked.contains(m_ids.at(row)))
            return false;
    }
    return tickable > 0;
}

void CheckListModel::toggleAll()
{
    if (!m_hasResult)
        return;
    if (allTicked()) {
        setTicked({});
        return;
    }
    QSet<QUuid> all;
    for (int row = 0; row < m_ids.size(); ++row) {
        if (isCheckable(row))
            all.insert(m_ids.at(row));
    }
    setTicked(all);
}

void CheckListModel::setTicked(const QSet<QUuid>& ids)
{
    QSet<QUuid> kept;
    for (const QUuid& id : ids) {
        if (m_rows.contains(id))
            kept.insert(id);
    }
    if (kept == m_ticked)
        return;
    m_ticked = kept;
    ticksReplaced();
}

void CheckListModel::ticksReplaced()
{
    if (!m_ids.isEmpty())
        emit dataChanged(index(0), index(static_cast<int>(m_ids.size()) - 1));
    emit tickedChanged();
}

QList<QUuid> CheckListModel::tickedInOrder() const
{
    QList<QUuid> out;
    for (const QUuid& id : m_ids) {
        if (m_ticked.contains(id))
            out.append(id);
    }
    return out;
}

int CheckListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_ids.size());
}

QVariant CheckListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_ids.size())
        return {};
    const QUuid id = m_ids.at(index.row());
    switch (role) {
    case Qt::CheckStateRole:
        return m_ticked.contains(id) ? Qt::Checked : Qt::Unchecked;
    case IdRole:
        return id;
    case Qt::DisplayRole: {
        const RowCells cells = cellsAt(index.row());
        return cells.cells.isEmpty() ? QString() : cells.cells.first().text;
    }
    default:
        return {};
    }
}

bool CheckListModel::setData(const QModelIndex& index, const QVariant&, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid())
        return false;
    toggle(index.row());
    return true;
}

Qt::ItemFlags CheckListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled;
    if (isCheckable(index.row()))
        f |= Qt::ItemIsUserCheckable;
    return f;
}

} // namespace Sweep
