#pragma once
// The order every scan shows its records in.

#include <QList>
#include <QtGlobal>
#include <algorithm>

// Sorts scan records largest first (equal sizes keep their order) and
// returns their total size.
template <typename Record>
qint64 sortLargestFirst(QList<Record>& items)
{
    std::stable_sort(items.begin(), items.end(), [](const Record& a, const Record& b) { return a.size > b.size; });
    qint64 total = 0;
    for (const Record& item : items)
        total += item.size;
    return total;
}
