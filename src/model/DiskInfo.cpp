#include "model/DiskInfo.h"

double DiskInfo::usedPercent() const
{
    if (total < 1)
        return 0;
    return static_cast<double>(used) / static_cast<double>(total) * 100.0;
}
