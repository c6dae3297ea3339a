// The LIGHTMAP lump of a UDMF map: the baker's light-probe cells, the table
// and lightmap coordinates of every placed surface, and the half-float pages,
// written as one deflate-compressed lump.
#pragma once

#include <cstdint>

#include "lightmap/lightmap_baker.h"
#include "wad/wad_writer.h"

namespace brennic {

// The uncompressed content's size in bytes for these counts.
uint64_t LightmapContentSize(uint64_t cells, uint64_t samples, uint64_t surfaces,
                             uint64_t coordinates, uint64_t pageSide, uint64_t pages);

// Reads what Bake left in `baker`. A result that the lump's fields cannot
// hold (content of 2^31 bytes or more, a page count, page size or grid side
// above 65535) raises a runtime error naming the limit, before anything is
// written.
void WriteLightmapLump(const LightmapBaker& baker, WadWriter& out);

}  // namespace brennic
