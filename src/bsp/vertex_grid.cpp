// Vertex welding grid.
#include "bsp/vertex_grid.h"

#include <algorithm>
#include <cmath>

namespace brennic {

namespace {

constexpr int64_t kCellShift = 24;  // 256 map units
constexpr int64_t kClose = 6;       // Fixed units

int64_t GridSpan(Fixed low, Fixed high) {
  // Inclusive bounds, hence the + 1; 0xFFFFFF rounds up to whole cells. From low 0, a high of
  // 0xFFFFFF gives one cell and 0x1000000 gives two. Doubles hold the difference of extreme
  // coordinates without overflow.
  double cells = std::trunc((double(high) - double(low) + 1 + 0xFFFFFF) / 16777216.0);
  return std::max<int64_t>(1, int64_t(cells));
}

}  // namespace

VertexGrid::VertexGrid(std::vector<BuildVertex>& vertices, Fixed lowX, Fixed lowY, Fixed highX,
                       Fixed highY)
    : vertices_(vertices),
      lowX_(lowX),
      lowY_(lowY),
      columns_(GridSpan(lowX, highX)),
      rows_(GridSpan(lowY, highY)) {
  // The last coordinates are inclusive: two columns from lowX 0 end at 0x1FFFFFF.
  lastX_ = (columns_ << kCellShift) + lowX_ - 1;
  lastY_ = (rows_ << kCellShift) + lowY_ - 1;
  cells_.resize(size_t(columns_ * rows_));
}

size_t VertexGrid::CellOf(int64_t x, int64_t y) const {
  int64_t column = std::clamp<int64_t>((x - lowX_) >> kCellShift, 0, columns_ - 1);
  int64_t row = std::clamp<int64_t>((y - lowY_) >> kCellShift, 0, rows_ - 1);
  return size_t(row * columns_ + column);
}

int32_t VertexGrid::AddVertex(Fixed x, Fixed y, int32_t udmfIndex) {
  int32_t index = int32_t(vertices_.size());
  BuildVertex v;
  v.x = x;
  v.y = y;
  v.udmfIndex = udmfIndex;
  vertices_.push_back(v);

  // A vertex is listed in each cell its 6-unit box touches, so a search need not visit neighbours.
  // The box is far narrower than a cell, so its four corners reach them all: with lowX 0, x =
  // 0x1000003 goes into columns 0 and 1.
  int64_t lowX = std::max<int64_t>(int64_t(x) - kClose, lowX_);
  int64_t lowY = std::max<int64_t>(int64_t(y) - kClose, lowY_);
  int64_t highX = std::min<int64_t>(int64_t(x) + kClose, lastX_);
  int64_t highY = std::min<int64_t>(int64_t(y) + kClose, lastY_);
  const size_t corners[4] = {CellOf(lowX, lowY), CellOf(highX, lowY), CellOf(lowX, highY),
                             CellOf(highX, highY)};
  for (int i = 0; i < 4; ++i) {
    // Corners sharing a cell must list the vertex there just once.
    if (std::find(corners, corners + i, corners[i]) != corners + i) continue;
    cells_[corners[i]].push_back(index);
  }
  return index;
}

int32_t VertexGrid::FindVertexExact(Fixed x, Fixed y, int32_t udmfIndex) {
  // Looking in one cell is enough because AddVertex lists a vertex in its own cell too. On a
  // match, the existing vertex keeps its udmfIndex and the argument is ignored.
  for (int32_t i : cells_[CellOf(x, y)]) {
    if (vertices_[size_t(i)].x == x && vertices_[size_t(i)].y == y) return i;
  }
  return AddVertex(x, y, udmfIndex);
}

int32_t VertexGrid::FindVertexClose(Fixed x, Fixed y) const {
  for (int32_t i : cells_[CellOf(x, y)]) {
    const BuildVertex& v = vertices_[size_t(i)];
    // Strict comparison: a difference of 5 matches, 6 does not. The earliest added match wins,
    // even if a later one is nearer.
    if (std::abs(int64_t(v.x) - x) < kClose && std::abs(int64_t(v.y) - y) < kClose) return i;
  }
  return -1;
}

int32_t VertexGrid::SelectVertexClose(Fixed x, Fixed y) {
  int32_t found = FindVertexClose(x, y);
  return found >= 0 ? found : AddVertex(x, y, 0);
}

}  // namespace brennic
