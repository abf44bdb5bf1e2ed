#pragma once
// The disk status card's texts and gauge arithmetic, without any widget.

#include "model/DiskInfo.h"

#include <QString>

namespace Sweep {

namespace DiskStatusText {

inline constexpr double minimumFill = 8.0;

// "可用 <free> / 已用 <used> / 总容量 <total>".
QString capacityText(const DiskInfo& info);

// Width of the gauge's fill on a track `trackWidth` wide: the used share of
// the track (the whole track from 100 % on), never below 8.
double gaugeFillWidth(double trackWidth, double usedPercent);

} // namespace DiskStatusText

} // namespace Sweep
