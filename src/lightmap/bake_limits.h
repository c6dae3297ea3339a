// What a bake will hold once it is traced, known before any texel is: the
// LIGHTMAP lump's size and fields, and the memory the passes need. A bake
// that cannot end well fails here, at once, instead of after minutes of
// tracing or by running the machine out of memory.
#pragma once

#include <cstdint>

#include "map/lightmap_limits.h"

namespace brennic {

class LightmapBaker;

// The sizes of a bake whose grid is set up and whose surfaces are placed.
struct BakeSize {
  uint64_t cells = 0, samples = 0, surfaces = 0, coordinates = 0, pages = 0;
  uint64_t storedSamples = 0;  // of the columns that hold a probe: what the bake keeps
  uint64_t contentBytes = 0;   // of the LIGHTMAP lump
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
