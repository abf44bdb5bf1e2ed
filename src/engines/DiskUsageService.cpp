#include "engines/DiskUsageService.h"

#include "platform/DiskCapacity.h"

namespace DiskUsageService {

DiskInfo current()
{
    if (const auto figures = Platform::diskFigures(QStringLiteral("/")))
        return DiskInfo(figures->total, figures->used, figures->free);
    return DiskInfo::empty;
}

} // namespace DiskUsageService
