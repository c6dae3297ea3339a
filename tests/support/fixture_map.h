// MapData straight from a MapBuilder description, as the loader and the
// cleanup would leave it, so that the node builder's tests need neither.
#pragma once

#include "map/map_data.h"
#include "support/map_builder.h"

namespace brennic::test {

// Vertices become Fixed (x 65536); lines, sides, sectors and things are
// copied; the bounds are computed from the vertices. With `hexen` the lines
// carry their special and arguments as Hexen lines do, and the polyobject
// spots are collected from the things.
MapData ToMapData(const MapBuilder& builder, bool hexen = false);

// LowX..HighY over all vertices (0 for a map without vertices).
void ComputeBounds(MapData& map);

// Anchor and spawn spots by thing type (3000 numbering when any thing has
// type 3000, else 9300; 9303 spawns in both).
void CollectPolySpots(MapData& map);

}  // namespace brennic::test
