// The probe columns of one cell: each column's floor and ceiling, and the
// layers between the lowest floor and the highest ceiling. The cell pass traces them; the bake's
// size check counts them before anything is traced.
#pragma once

#include <array>
#include <cstdint>

#include "map/baked_lightmap.h"
#include "map/map_data.h"

namespace brennic {

struct CellColumns {
  // Column iy * kCellColumns + ix; a column outside every sector has floor
  // 1e30 and ceiling -1e30.
  std::array<float, kCellLayerSamples> floor, ceiling;
  // Whether a layer's middle lies strictly between the column's floor and
  // ceiling: the other columns' probes are all black.
  std::array<bool, kCellLayerSamples> holdsProbes;
  int32_t zStart = 0;      // in units of kCellSpacing
  int32_t layerCount = 0;  // 0 when no column lies in a sector
};

// Map position of column (ix, iy) of cell (cx, cy): half a spacing in from
// the cell's corner.
inline float ColumnX(int32_t cx, int ix) {
  return float(cx * kCellSize + kCellSpacing / 2 + kCellSpacing * ix);
}
inline float ColumnY(int32_t cy, int iy) {
  return float(cy * kCellSize + kCellSpacing / 2 + kCellSpacing * iy);
}

// Height of the middle of layer `layer` of a cell starting at `zStart`.
inline float LayerHeight(int32_t zStart, int32_t layer) {
  return (float(zStart + layer) + 0.5f) * float(kCellSpacing);
}

CellColumns ScanCellColumns(const MapData& map, int32_t cx, int32_t cy);

}  // namespace brennic
