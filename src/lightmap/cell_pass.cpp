// The cell pass: light probes on the columns of every cell of the grid, one
// probe per layer between the lowest floor and the highest ceiling of the
// cell's columns.
#include <algorithm>
#include <cmath>

#include "lightmap/cell_columns.h"
#include "lightmap/lightmap_baker.h"
#include "lightmap/map_lookups.h"

namespace brennic {

namespace {

constexpr float kLowestLayerHeight = -32768.0f, kHighestLayerHeight = 32767.0f;
constexpr float kLayerHeight = float(kCellSpacing);

}  // namespace

CellColumns ScanCellColumns(const MapData& map, int32_t cx, int32_t cy) {
  CellColumns cell;
  float minFloor = 1.0e30f, maxCeiling = -1.0e30f;
  for (int iy = 0; iy < kCellColumns; ++iy) {
    for (int ix = 0; ix < kCellColumns; ++ix) {
      float x = ColumnX(cx, ix), y = ColumnY(cy, iy);
      int32_t sector = SubsectorSector(map, FindSubsector(map, int32_t(x), int32_t(y)));
      float& floor = cell.floor[iy * kCellColumns + ix];
      float& ceiling = cell.ceiling[iy * kCellColumns + ix];
      floor = 1.0e30f;
      ceiling = -1.0e30f;
      if (sector >= 0) {
        const Sector& s = map.SectorList[sector];
        floor = PlaneHeight(s.floorPlane, x, y);
        ceiling = PlaneHeight(s.ceilingPlane, x, y);
      }
      if (floor < minFloor) minFloor = floor;
      if (ceiling > maxCeiling) maxCeiling = ceiling;
    }
  }
  if (minFloor != 1.0e30f) {
    // A sloped plane can put a column's floor or ceiling anywhere, even at
    // an infinity (a plane keyed with c = 0); the layers stay within the
    // heights a map can give a flat sector.
    const float lowest = std::clamp(minFloor, kLowestLayerHeight, kHighestLayerHeight);
    const float highest = std::clamp(maxCeiling, kLowestLayerHeight, kHighestLayerHeight);
    cell.zStart = int32_t(std::floor(lowest * (1.0f / kLayerHeight)));
    // Inverted sector planes could put the ceiling below the floor.
    cell.layerCount =
        std::max(0, int32_t(std::ceil(highest * (1.0f / kLayerHeight))) - cell.zStart);
  }
  for (int column = 0; column < kCellLayerSamples; ++column) {
    bool holds = false;
    for (int32_t l = 0; l < cell.layerCount && !holds; ++l) {
      const float z = LayerHeight(cell.zStart, l);
      holds = cell.floor[column] < z && z < cell.ceiling[column];
    }
    cell.holdsProbes[column] = holds;
  }
  return cell;
}

void LightmapBaker::TraceCell(int32_t index) {
  LightCell& cell = cells[index];
  int32_t cx = index % gridWidth + gridOriginX;
  int32_t cy = index / gridWidth + gridOriginY;
  const CellColumns columns = ScanCellColumns(*map, cx, cy);
  if (columns.layerCount > 0) {
    cell.zStart = columns.zStart;
    cell.layerCount = columns.layerCount;
    cell.columns.clear();
    for (int c = 0; c < kCellLayerSamples; ++c)
      if (columns.holdsProbes[c]) cell.columns.push_back(uint8_t(c));
    const size_t stored = cell.columns.size();
    // A dropped bake keeps the layers, which cost nothing, but not the
    // samples: it needs only their count.
    if (keepResult) cell.samples.assign(size_t(cell.layerCount) * stored, Vec3{});
    std::atomic<int64_t> counted{0};
    LightContext context = Context(counted);
    // The probes of the cell span this box.
    BBox probes;
    probes.min = {ColumnX(cx, 0), ColumnY(cy, 0), LayerHeight(cell.zStart, 0)};
    probes.max = {ColumnX(cx, kCellColumns - 1), ColumnY(cy, kCellColumns - 1),
                  LayerHeight(cell.zStart, cell.layerCount - 1)};
    context.sunMayArrive = context.sunMayArrive && (!context.sun || context.sun->AnyNear(probes));
    const std::vector<int32_t> inReach = EmittersInReach(emitters, nullptr, probes);
    if (cullLights) context.emittersInReach = &inReach;
    for (size_t k = 0; k < stored; ++k) {
      const int column = cell.columns[k], ix = column % kCellColumns, iy = column / kCellColumns;
      float x = ColumnX(cx, ix), y = ColumnY(cy, iy);
      const float floor = columns.floor[column], ceiling = columns.ceiling[column];
      for (int32_t l = 0; l < cell.layerCount; ++l) {
        const float z = LayerHeight(cell.zStart, l);
        if (!(floor < z && z < ceiling)) continue;
        Vec3 light = LightAt(context, {x, y, z}, nullptr);
        if (keepResult) cell.samples[size_t(l) * stored + k] = light;
      }
    }
    tracedCount.fetch_add(counted.load(std::memory_order_relaxed), std::memory_order_relaxed);
  }
  ReportProgress(gridWidth * gridHeight, "cells");
}

}  // namespace brennic
