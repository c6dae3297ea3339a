// Tidying a loaded map before the node builder sees it.
#pragma once

#include "map/map_data.h"
#include "map/settings.h"

namespace brennic {

// Runs, in order: zero-length line removal, side and sector pruning (unless
// noPrune), polyobject spot collection, and the bounding box.
void CleanupMap(MapData& map, const Settings& settings);

}  // namespace brennic
