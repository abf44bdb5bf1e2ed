#pragma once
// The two sources of a volume's capacity. The first stands for the
// resource-value request (total and free space for important usage), the
// second for the file-system attributes (total and plain free space).
// Either may lack a figure; the caller never mixes them.

#include <QString>
#include <functional>
#include <optional>

namespace Platform {

struct VolumeCapacity {
    std::optional<qint64> total;
    std::optional<qint64> free;
};

using CapacitySource = std::function<VolumeCapacity(const QString& path)>;

VolumeCapacity volumeCapacity(const QString& path);      // first source
VolumeCapacity fileSystemCapacity(const QString& path);  // second source

// The capacity of the volume holding `path` from one source: the first
// when it gives both figures, else the second; used = total - free, never
// below 0. Nothing when neither gives both: the two are never mixed.
struct DiskFigures {
    qint64 total = 0;
    qint64 used = 0;
    qint64 free = 0;
};
std::optional<DiskFigures> diskFigures(const QString& path);

// Tests may replace either source; an empty function restores the real one.
void setCapacitySourcesForTesting(CapacitySource first, CapacitySource second);

} // namespace Platform
