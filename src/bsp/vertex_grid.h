// The vertex map that welds vertices: a grid of 256-unit cells over the map
// bounds, each listing the vertices within 6 Fixed units of it, so that a
// search for a nearby vertex looks at one cell only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bsp/bsp_types.h"

namespace brennic {

class VertexGrid {
 public:
  // The vertices are owned by the builder; the grid appends to them.
  VertexGrid(std::vector<BuildVertex>& vertices, Fixed lowX, Fixed lowY, Fixed highX, Fixed highY);

  int32_t AddVertex(Fixed x, Fixed y, int32_t udmfIndex);
  // The vertex at exactly (x, y), added when there is none.
  int32_t FindVertexExact(Fixed x, Fixed y, int32_t udmfIndex);
  // The first vertex within 6 Fixed units in x and y, added when there is none.
  int32_t SelectVertexClose(Fixed x, Fixed y);
  // As SelectVertexClose, but -1 instead of adding a vertex.
  int32_t FindVertexClose(Fixed x, Fixed y) const;

 private:
  // Cells are computed in 64 bits: a map spanning the whole coordinate range
  // has its last covered coordinate beyond 32 bits. Points outside the grid
  // fall into the nearest border cell.
  size_t CellOf(int64_t x, int64_t y) const;

  std::vector<BuildVertex>& vertices_;
  int64_t lowX_, lowY_;
  int64_t lastX_, lastY_;  // last covered coordinate in x and y
  int64_t columns_, rows_;
  std::vector<std::vector<int32_t>> cells_;
};

}  // namespace brennic
