// The limits of the LIGHTMAP lump: its size for given counts, and the fields
// a bake must fit. The bake checks them before it traces, the writer before
// it writes.
#pragma once

#include <cstdint>

namespace brennic {

// The uncompressed content's size in bytes for these counts.
uint64_t LightmapContentSize(uint64_t cells, uint64_t samples, uint64_t surfaces,
                             uint64_t coordinates, uint64_t pageSide, uint64_t pages);

// Raises the runtime error of the first limit a LIGHTMAP of this size and
// these fields would break: a page count, page size or grid side outside
// 0..65535 (their 16-bit fields), content of 2^31 bytes or more.
void CheckLightmapLimits(uint64_t contentBytes, int64_t pageCount, int64_t pageSize,
                         int64_t gridWidth, int64_t gridHeight);

}  // namespace brennic
