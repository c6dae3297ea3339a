// MapData straight from a MapBuilder description, as the loader and the
// cleanup would leave it, so that the node builder's tests need neither.
#pragma once

#include "map/map_data.h"
#include "support/map_builder.h"

namespace brennic::test {

// Vertices become Fixed (x 65536); lines, sides, sectors and things are
// copied; the bounds are computed from the vertices (ComputeBoundingBox).
// With `hexen` the lines carry their special and arguments as Hexen lines do,
// and the polyobject spots are collected from the things (CollectPolyobjects).
MapData ToMapData(const MapBuilder& builder, bool hexen = false);

}  // namespace brennic::test
