// The bake's size before tracing: cells and their probe layers, placed
// surfaces and their coordinates, pages; checked against the lump's fields
// and the machine's memory.
#include "lightmap/bake_limits.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "lightmap/cell_columns.h"
#include "lightmap/lightmap_baker.h"

namespace brennic {
namespace {

// Predicts the size of a bake from its grid and its placed surfaces, and stops it when the result
// would not fit. MeasureBake scans the cells with the same ScanCellColumns that the tracing uses,
// so both agree on layers and columns. CheckBakeFits compares those sizes first with the lump's
// limits, then with the memory figure, which by default comes from MachineMemory.
constexpr uint64_t kProbeBytes = 12, kTexelBytes = 6;

}  // namespace

BakeSize MeasureBake(const LightmapBaker& baker) {
  BakeSize size;
  size.cells = uint64_t(baker.gridWidth) * uint64_t(baker.gridHeight);
  for (int32_t cy = 0; cy < baker.gridHeight; ++cy) {
    for (int32_t cx = 0; cx < baker.gridWidth; ++cx) {
      const CellColumns columns =
          ScanCellColumns(*baker.map, cx + baker.gridOriginX, cy + baker.gridOriginY);
      const uint64_t layers = uint64_t(columns.layerCount);
      size.samples += kCellLayerSamples * layers;
      // Matches what TraceCell allocates: a cell of 10 layers with 3 probe-holding columns stores
      // 30 samples, while size.samples counts every column.
      size.storedSamples += layers * uint64_t(std::count(columns.holdsProbes.begin(),
                                                         columns.holdsProbes.end(), true));
    }
  }
  if (baker.scene) {
    for (const auto& s : baker.scene->surfaces) {
      // Page -1 marks a surface without a place on the pages.
      if (s->lightmapPage == -1) continue;
      size.surfaces += 1;
      size.coordinates += uint64_t(std::max(0, s->vertexCount));
    }
  }
  size.pages = uint64_t(baker.atlas.pageCount);
  // The lump is sized by all samples, not just the stored ones.
  size.contentBytes = LightmapContentSize(size.cells, size.samples, size.surfaces, size.coordinates,
                                          uint64_t(baker.pageWidth), size.pages);
  const uint64_t pageBytes =
      kTexelBytes * uint64_t(baker.pageWidth) * uint64_t(baker.pageHeight) * size.pages;
  // Page bytes count twice, for the texels and for their indirect light: one 1024 x 1024 page
  // takes 6 MiB, so 12 MiB here.
  size.memoryBytes = 2 * pageBytes + kProbeBytes * size.storedSamples + size.contentBytes;
  return size;
}

uint64_t MachineMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
  // sysconf returns -1 on failure; the maximum then leaves the memory check nothing to refuse,
  // unless an address space limit lowers it below.
  uint64_t bytes = pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : UINT64_MAX;
  struct rlimit limit {};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    bytes = std::min<uint64_t>(bytes, limit.rlim_cur);
  return bytes;
}

void CheckBakeFits(const LightmapBaker& baker, uint64_t machineBytes) {
  // A dropped bake (a binary map's) keeps no lump, page or probe.
  if (!baker.keepResult) return;
  const BakeSize size = MeasureBake(baker);
  CheckLightmapLimits(size.contentBytes, int64_t(size.pages), baker.pageWidth, baker.gridWidth,
                      baker.gridHeight);
  if (size.memoryBytes > machineBytes)
    throw std::runtime_error("Lightmap too large: the bake would need " +
                             std::to_string(size.memoryBytes) +
                             " bytes of memory, the machine has " + std::to_string(machineBytes));
}

}  // namespace brennic
