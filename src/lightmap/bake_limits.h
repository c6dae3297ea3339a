// What a bake will hold once it is traced, known before any texel is: the
// LIGHTMAP lump's size and fields, and the memory the passes need. A bake
// that cannot end well fails here, at once, instead of after minutes of
// tracing or by running the machine out of memory.
#pragma once

#include <cstdint>

namespace brennic {

class LightmapBaker;

// The uncompressed content's size in bytes for these counts.
uint64_t LightmapContentSize(uint64_t cells, uint64_t samples, uint64_t surfaces,
                             uint64_t coordinates, uint64_t pageSide, uint64_t pages);

// Raises the runtime error of the first limit a LIGHTMAP of this size and
// these fields would break: a page count, page size or grid side outside
// 0..65535 (their 16-bit fields), content of 2^31 bytes or more.
void CheckLightmapLimits(uint64_t contentBytes, int64_t pageCount, int64_t pageSize,
                         int64_t gridWidth, int64_t gridHeight);

// The sizes of a bake whose grid is set up and whose surfaces are placed.
struct BakeSize {
  uint64_t cells = 0, samples = 0, surfaces = 0, coordinates = 0, pages = 0;
  uint64_t storedSamples = 0;  // of the columns that hold a probe: what the bake keeps
  uint64_t contentBytes = 0;  // of the LIGHTMAP lump
  // Pages, their indirect light, the probes and the lump's buffer.
  uint64_t memoryBytes = 0;
};
BakeSize MeasureBake(const LightmapBaker& baker);

// The memory the machine has: its physical memory, or less where the
// process's address space is limited.
uint64_t MachineMemory();

// Raises "Lightmap too large: ..." (a runtime error) when the lump of a map
// that carries it would break its limits, or when the passes would need
// more memory than `machineBytes`.
void CheckBakeFits(const LightmapBaker& baker, uint64_t machineBytes = MachineMemory());

}  // namespace brennic
