// The LIGHTMAP lump of a UDMF map: the baker's light-probe cells, the table
// and lightmap coordinates of every placed surface, and the half-float pages,
// written as one deflate-compressed lump.
#pragma once

#include <cstdint>

#include "lightmap/bake_limits.h"
#include "lightmap/lightmap_baker.h"
#include "wad/wad_writer.h"

namespace brennic {

// Reads what Bake left in `baker`. A result that the lump cannot hold
// raises CheckLightmapLimits' error before anything is written.
void WriteLightmapLump(const LightmapBaker& baker, WadWriter& out);

}  // namespace brennic
