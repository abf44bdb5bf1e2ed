#pragma once
// Capacity of the start-up volume (read by DiskUsageService, in
// engines/DiskUsageService.h).

#include <QtGlobal>

struct DiskInfo {
    qint64 total = 0;
    qint64 used = 0;
    qint64 free = 0;

    // The absence of a reading: all three figures 0.
    static const DiskInfo empty;

    constexpr DiskInfo() = default;
    // Stores the three numbers unchanged (no check that they add up).
    constexpr DiskInfo(qint64 total, qint64 used, qint64 free)
        : total(total), used(used), free(free) {}

    // 0 when total is below 1; otherwise used / total * 100, unrounded and
    // unclamped.
    double usedPercent() const;

    bool operator==(const DiskInfo&) const = default;
};

inline constexpr DiskInfo DiskInfo::empty{};
