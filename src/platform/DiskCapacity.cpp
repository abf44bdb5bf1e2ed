#include "platform/DiskCapacity.h"
#include "platform/PathBytes.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStorageInfo>

#include <limits>
#include <sys/statvfs.h>

namespace Platform {

namespace {

QMutex overrideMutex;
CapacitySource firstOverride;
CapacitySource secondOverride;

CapacitySource overrideFor(const CapacitySource& slot)
{
    QMutexLocker lock(&overrideMutex);
    return slot;
}

// A byte count that fits a signed 64-bit integer, or nothing.
std::optional<qint64> byteCount(unsigned long long blocks, unsigned long long blockSize)
{
    if (blockSize != 0 && blocks > static_cast<unsigned long long>(
                                        std::numeric_limits<qint64>::max()) / blockSize)
        return std::nullopt;
    return static_cast<qint64>(blocks * blockSize);
}

} // namespace

VolumeCapacity volumeCapacity(const QString& path)
{
    if (const CapacitySource source = overrideFor(firstOverride))
        return source(path);

    VolumeCapacity capacity;
    const QStorageInfo storage(path);
    if (!storage.isValid() || !storage.isReady())
        return capacity;
    const qint64 total = storage.bytesTotal();
    const qint64 available = storage.bytesAvailable();
    if (total >= 0)
        capacity.total = total;
    if (available >= 0)
        capacity.free = available;
    return capacity;
}

VolumeCapacity fileSystemCapacity(const QString& path)
{
    if (const CapacitySource source = overrideFor(secondOverride))
        return source(path);

    VolumeCapacity capacity;
    struct statvfs fs {};
    if (::statvfs(Platform::pathBytes(path).constData(), &fs) != 0)
        return capacity;
    const unsigned long long fragment = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
    capacity.total = byteCount(fs.f_blocks, fragment);
    capacity.free = byteCount(fs.f_bavail, fragment);
    return capacity;
}

void setCapacitySourcesForTesting(CapacitySource first, CapacitySource second)
{
    QMutexLocker lock(&overrideMutex);
    firstOverride = std::move(first);
    secondOverride = std::move(second);
}

namespace {

// All three figures from one reading, or nothing.
std::optional<DiskFigures> fromReading(const VolumeCapacity& reading)
{
    if (!reading.total || !reading.free)
        return std::nullopt;
    const qint64 used = *reading.total - *reading.free;
    return DiskFigures{.total = *reading.total, .used = used < 0 ? 0 : used, .free = *reading.free};
}

} // namespace

std::optional<DiskFigures> diskFigures(const QString& path)
{
    if (auto figures = fromReading(volumeCapacity(path)))
        return figures;
    return fromReading(fileSystemCapacity(path));
}

} // namespace Platform
