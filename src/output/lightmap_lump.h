// The LIGHTMAP lump of a UDMF map: the bake's light-probe cells, the table
// and lightmap coordinates of every placed surface, and the half-float pages,
// written as one deflate-compressed lump.
#pragma once

#include "map/baked_lightmap.h"
#include "map/lightmap_limits.h"
#include "wad/wad_writer.h"

namespace brennic {

// A record that the lump cannot hold raises CheckLightmapLimits' error
// before anything is written. Light past the largest finite half is written
// as that half; a value that is not a number is a fault of the bake and
// raises a logic error.
void WriteLightmapLump(const BakedLightmap& lightmap, WadWriter& out);

}  // namespace brennic
