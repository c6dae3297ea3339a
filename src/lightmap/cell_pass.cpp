// The cell pass: light probes on 16 x 16 columns of every 1024-unit cell,
// one probe per 64-unit layer between the lowest floor and the highest
// ceiling of the cell's columns.
#include <algorithm>
#include <cmath>

#include "lightmap/lightmap_baker.h"
#include "lightmap/map_lookups.h"

namespace brennic {

namespace {

constexpr float kLowestLayerHeight = -32768.0f, kHighestLayerHeight = 32767.0f;

struct Column {
  float floor = 1.0e30f, ceiling = -1.0e30f;
};

}  // namespace

void LightmapBaker::TraceCell(int32_t index) {
  LightCell& cell = cells[index];
  int32_t cx = index % gridWidth + gridOriginX;
  int32_t cy = index / gridWidth + gridOriginY;
  Column columns[256];
  float minFloor = 1.0e30f, maxCeiling = -1.0e30f;
  for (int iy = 0; iy < 16; ++iy) {
    for (int ix = 0; ix < 16; ++ix) {
      float x = float(cx * 1024 + 32 + 64 * ix), y = float(cy * 1024 + 32 + 64 * iy);
      int32_t sector = SubsectorSector(*map, FindSubsector(*map, int32_t(x), int32_t(y)));
      Column& column = columns[iy * 16 + ix];
      if (sector >= 0) {
        const Sector& s = map->SectorList[sector];
        column.floor = PlaneHeight(s.floorPlane, x, y);
        column.ceiling = PlaneHeight(s.ceilingPlane, x, y);
      }
      if (column.floor < minFloor) minFloor = column.floor;
      if (column.ceiling > maxCeiling) maxCeiling = column.ceiling;
    }
  }
  if (minFloor != 1.0e30f) {
    // A sloped plane can put a column's floor or ceiling anywhere, even at
    // an infinity (a plane keyed with c = 0); the layers stay within the
    // heights a map can give a flat sector.
    const float lowest = std::clamp(minFloor, kLowestLayerHeight, kHighestLayerHeight);
    const float highest = std::clamp(maxCeiling, kLowestLayerHeight, kHighestLayerHeight);
    cell.zStart = int32_t(std::floor(lowest * (1.0f / 64.0f)));
    // Inverted sector planes could put the ceiling below the floor.
    cell.layerCount = std::max(0, int32_t(std::ceil(highest * (1.0f / 64.0f))) - cell.zStart);
    // A dropped bake keeps the layers, which cost nothing, but not the
    // samples: it needs only their count.
    if (keepResult) cell.samples.assign(size_t(cell.layerCount) * 256, Vec3{});
    std::atomic<int32_t> counted{0};
    LightContext context = Context(counted);
    // The probes of the cell span this box.
    BBox probes;
    probes.min = {float(cx * 1024 + 32), float(cy * 1024 + 32),
                  (float(cell.zStart) + 0.5f) * 64.0f};
    probes.max = {float(cx * 1024 + 32 + 64 * 15), float(cy * 1024 + 32 + 64 * 15),
                  (float(cell.zStart + cell.layerCount - 1) + 0.5f) * 64.0f};
    context.sunMayArrive = context.sunMayArrive && (!context.sun || context.sun->AnyNear(probes));
    const std::vector<int32_t> inReach = EmittersInReach(emitters, nullptr, probes);
    if (cullLights) context.emittersInReach = &inReach;
    for (int iy = 0; iy < 16; ++iy) {
      for (int ix = 0; ix < 16; ++ix) {
        float x = float(cx * 1024 + 32 + 64 * ix), y = float(cy * 1024 + 32 + 64 * iy);
        const Column& column = columns[iy * 16 + ix];
        for (int32_t l = 0; l < cell.layerCount; ++l) {
          float z = (float(cell.zStart + l) + 0.5f) * 64.0f;
          if (!(column.floor < z && z < column.ceiling)) continue;
          Vec3 light = LightAt(context, {x, y, z}, nullptr);
          if (keepResult) cell.samples[size_t(l) * 256 + iy * 16 + ix] = light;
        }
      }
    }
    tracedCount.fetch_add(counted.load(std::memory_order_relaxed), std::memory_order_relaxed);
  }
  ReportProgress(gridWidth * gridHeight, "cells");
}

}  // namespace brennic
