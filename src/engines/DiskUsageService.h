#pragma once
// Reads the capacity of the start-up volume: the thin front the screens
// and the main view call.

#include "model/DiskInfo.h"

namespace DiskUsageService {

// Capacity of the volume holding "/". Never fails and never mixes its two
// sources: either all figures come from one source or the result is
// DiskInfo::empty.
DiskInfo current();

} // namespace DiskUsageService
