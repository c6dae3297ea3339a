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

// Raises the runtime error of the first limit a LIGHTMAP of this size and
// these fields would break: a page count, page size or grid side outside
// 0..65535 (their 16-bit fields), content of 2^31 bytes or more.
void CheckLightmapLimits(uint64_t contentBytes, int64_t pageCount, int64_t pageSize,
                         int64_t gridWidth, int64_t gridHeight);

// Reads what Bake left in `baker`. A result that the lump cannot hold
// raises CheckLightmapLimits' error before anything is written.
void WriteLightmapLump(const LightmapBaker& baker, WadWriter& out);

}  // namespace brennic
