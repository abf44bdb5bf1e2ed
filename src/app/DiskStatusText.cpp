#include "app/DiskStatusText.h"

#include "model/NumberText.h"

#include <algorithm>

namespace Sweep {

namespace DiskStatusText {

QString capacityText(const DiskInfo& info)
{
    return QStringLiteral("可用 ") + NumberText::humanSize(info.free) + QStringLiteral(" / 已用 ")
        + NumberText::humanSize(info.used) + QStringLiteral(" / 总容量 ") + NumberText::humanSize(info.total);
}

double gaugeFillWidth(double trackWidth, double usedPercent)
{
    const double p = usedPercent / 100.0;
    const double width = p < 1.0 ? trackWidth * p : trackWidth;
    return std::max(width, minimumFill);
}

} // namespace DiskStatusText

} // namespace Sweep
