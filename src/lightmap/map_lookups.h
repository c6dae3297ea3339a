// Lookups from the map records and the GL node set that the scene, the
// lights and the passes share. Sectors and subsectors are indices, -1 none.
#pragma once

#include <cstdint>

#include "lightmap/surface.h"
#include "map/map_data.h"

namespace brennic {

struct Vec2 {
  float x = 0, y = 0;
};

// The sector of the side, -1 when the side has none.
int32_t FrontSector(const MapData& map, int32_t side);
// The sector on the other side of a two-sided line, -1 none.
int32_t BackSector(const MapData& map, int32_t side);
int32_t SubsectorSector(const MapData& map, int32_t subsector);
int32_t FindSubsector(const MapData& map, int32_t x, int32_t y);
Vec2 VertexPosition(const MapData& map, int32_t index);
// Height of the plane at (x, y): (d - a*x - b*y) / c, in float.
float PlaneHeight(const Plane& plane, float x, float y);
// Normal and distance of the surface's plane from its first three vertices.
void PlaneFromPoints(Surface& surface);
// The same from any three points, the normal (p1 - p0) x (p2 - p1) and d
// measured at `origin`. Collinear points give a zero normal.
Plane PlaneFromPoints(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 origin);

}  // namespace brennic
