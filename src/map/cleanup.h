// Tidying a loaded map before the node builder sees it: zero-length lines,
// unused sides and sectors, polyobject spots, the bounding box.
#pragma once

#include "map/map_data.h"
#include "map/settings.h"

namespace brennic {

// Sets LoadedSectorCount, then runs in order: RemoveZeroLengthLines,
// PruneSides and PruneSectors (unless noPrune), CollectPolyobjects (Hexen
// specials and checkPolyobjects only), ComputeBoundingBox.
void CleanupMap(MapData& map, const Settings& settings);

// The stages print their messages to standard output. An index that names
// no record marks nothing and is left as it is.
void RemoveZeroLengthLines(MapData& map);
void PruneSides(MapData& map);
void PruneSectors(MapData& map);
void CollectPolyobjects(MapData& map);
void ComputeBoundingBox(MapData& map);

}  // namespace brennic
