// The 16 x 16 probe columns of one 1024-unit cell: each column's floor and
// ceiling, and the 64-unit layers between the lowest floor and the highest
// ceiling. The cell pass traces them; the bake's size check counts them
// before anything is traced.
#pragma once

#include <array>
#include <cstdint>

#include "map/map_data.h"

namespace brennic {

struct CellColumns {
  // Column iy * 16 + ix; a column outside every sector has floor 1e30 and
  // ceiling -1e30.
  std::array<float, 256> floor, ceiling;
  // Whether a layer's middle lies strictly between the column's floor and
  // ceiling: the other columns' probes are all black.
  std::array<bool, 256> holdsProbes;
  int32_t zStart = 0;      // in units of 64 map units
  int32_t layerCount = 0;  // 0 when no column lies in a sector
};

// Map position of column (ix, iy) of cell (cx, cy).
inline float ColumnX(int32_t cx, int ix) { return float(cx * 1024 + 32 + 64 * ix); }
inline float ColumnY(int32_t cy, int iy) { return float(cy * 1024 + 32 + 64 * iy); }

// Height of the middle of layer `layer` of a cell starting at `zStart`.
inline float LayerHeight(int32_t zStart, int32_t layer) {
  return (float(zStart + layer) + 0.5f) * 64.0f;
}

CellColumns ScanCellColumns(const MapData& map, int32_t cx, int32_t cy);

}  // namespace brennic
