#include "DiskInfo.h"

#include "platform/DiskCapacity.h"

#include <QString>

double DiskInfo::usedPercent() const
{
    if (total < 1)
        return 0;
    return static_cast<double>(used) / static_cast<double>(total) * 100.0;
}

namespace DiskUsageService {

namespace {

// All three figures from one reading, or nothing.
std::optional<DiskInfo> fromReading(const Platform::VolumeCapacity& reading)
{
    if (!reading.total || !reading.free)
        return std::nullopt;
    const qint64 total = *reading.total;
    const qint64 free = *reading.free;
    const qint64 used = total - free;
    return DiskInfo(total, used < 0 ? 0 : used, free);
}

} // namespace

DiskInfo current()
{
    const QString root = QStringLiteral("/");
    if (auto info = fromReading(Platform::volumeCapacity(root)))
        return *info;
    if (auto info = fromReading(Platform::fileSystemCapacity(root)))
        return *info;
    return DiskInfo::empty;
}

} // namespace DiskUsageService
