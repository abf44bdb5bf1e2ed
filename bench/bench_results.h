#pragma once
// What the screen benchmarks share: the scan results they feed their
// screens (the same in every benchmark, so that their figures compare) and
// the count of a widget's paints.

#include "model/FileRecords.h"

#include <QEvent>
#include <QList>
#include <QObject>
#include <QString>

namespace Sweep::BenchResults {

// A duplicates result of `rows` copies: sets of 50 photos each, the largest
// sets first, with Chinese folder names and long paths.
inline DuplicateScanResult duplicates(int rows)
{
    QList<DuplicateItem> items;
    items.reserve(rows);
    qint64 total = 0;
    const int perSet = 50;
    for (int i = 0; i < rows; ++i) {
        const int set = i / perSet;
        const qint64 size = qint64(4000 - set) * 65536;
        const QString name = QStringLiteral("IMG_%1 拷贝.HEIC").arg(set, 5, 10, QLatin1Char('0'));
        const QString rel = QStringLiteral("Pictures/导入/%1/备份 %2/").arg(2000 + i % 24).arg(i % perSet) + name;
        items << DuplicateItem(QStringLiteral("/home/bench/") + rel, name, size, QStringLiteral("2024-05-17"),
                               QStringLiteral("~/") + rel,
                               QStringLiteral("%1").arg(uint(set) * 2654435761u, 8, 16, QLatin1Char('0')));
        total += size;
    }
    return DuplicateScanResult{.groupCount = (rows + perSet - 1) / perSet, .count = rows, .totalBytes = total,
                               .elapsedSec = 41.7, .permissionDenied = false, .permissionErrors = 0,
                               .items = items};
}

// Paint events of the widget it filters.
class PaintCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

} // namespace Sweep::BenchResults
