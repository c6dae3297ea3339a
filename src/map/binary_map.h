// Loading the binary Doom and Hexen map lumps into MapData.
#pragma once

#include "map/map_data.h"
#include "wad/wad_reader.h"

namespace brennic {

// Fills things, vertices, lines, sides and sectors from the lumps of the map
// whose marker is lump `markerIndex`; sets HexenSpecials from BEHAVIOR.
void LoadBinaryMap(MapData& map, WadReader& reader, int markerIndex);

}  // namespace brennic
