#pragma once
// Empties the Trash of what a listing made right now shows, as the Trash
// screen empties what it listed and its confirmation showed.

#include "engines/TrashService.h"

namespace EmptyAsListed {

inline TrashService::EmptyResult run()
{
    const TrashScanResult shown = TrashService::scan();
    return TrashService::emptyTrash(AsListed::of(shown.roots, shown.items));
}

} // namespace EmptyAsListed
