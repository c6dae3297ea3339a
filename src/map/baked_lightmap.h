// What the bake hands to the LIGHTMAP writer: the light-probe grid and its
// cells, the half-float pages, and the lump fields of every surface that has
// a place on a page. A plain record: the bake's working state stays in the
// baker, and the writer only encodes what is here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "map/vec3.h"

namespace brennic {

// The probe grid: square cells of kCellSize map units, each sampled on
// kCellColumns x kCellColumns columns kCellSpacing apart (the first half a
// spacing in from the cell's corner), one layer of samples every
// kCellSpacing units of height.
inline constexpr int32_t kCellSize = 1024;
inline constexpr int32_t kCellColumns = 16;
inline constexpr int32_t kCellSpacing = kCellSize / kCellColumns;  // 64
inline constexpr int32_t kCellLayerSamples = kCellColumns * kCellColumns;

struct LightCell {
  int32_t zStart = 0;      // lowest layer, in units of kCellSpacing
  int32_t layerCount = 0;  // 0 for a cell with no sector
  // The columns (iy * kCellColumns + ix) that hold a probe, in order: a
  // layer's middle lies between the floor and ceiling of the sector they lie
  // in. Only theirs are stored; the others' probes are all black.
  std::vector<uint8_t> columns;
  std::vector<Vec3> samples;  // layer * columns.size() + k for columns[k]
};

// pageSize x pageSize texels, three half floats each, row by row.
using LightmapPage = std::vector<uint16_t>;

// Where texel (x, y) of a page of `pageSize` columns starts.
inline size_t TexelIndex(int32_t pageSize, int32_t x, int32_t y) {
  return (size_t(y) * size_t(pageSize) + size_t(x)) * 3;
}

struct BakedSurface {
  int32_t kind = 0;  // the lump's surface type, 1..5
  int32_t sourceIndex = 0;
  int32_t controlSector = -1;
  int32_t page = 0;
  std::vector<float> coordinates;  // (u, v) per vertex, in the lump's vertex order
};

struct BakedLightmap {
  int32_t pageSize = 0;
  int32_t gridOriginX = 0, gridOriginY = 0;  // in cells
  int32_t gridWidth = 0, gridHeight = 0;
  std::vector<LightCell> cells;  // y * gridWidth + x
  std::vector<LightmapPage> pages;
  std::vector<BakedSurface> surfaces;  // the placed surfaces, in scene order
};

}  // namespace brennic
