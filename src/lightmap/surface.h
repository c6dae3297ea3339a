// One lit piece of a map: a wall quad or a subsector's flat, with the texel
// grid and atlas place that the layout gives it.
#pragma once

#include <cstdint>
#include <vector>

#include "map/map_data.h"
#include "map/vec3.h"

namespace brennic {

struct BBox {
  Vec3 min{1e30f, 1e30f, 1e30f};
  Vec3 max{-1e30f, -1e30f, -1e30f};
};

enum class SurfaceKind : int32_t {
  None = 0,
  MiddleWall = 1,
  UpperWall = 2,
  LowerWall = 3,
  Ceiling = 4,
  Floor = 5,
};

inline bool IsWall(SurfaceKind kind) {
  return kind == SurfaceKind::MiddleWall || kind == SurfaceKind::UpperWall ||
         kind == SurfaceKind::LowerWall;
}

struct Surface {
  Plane plane;  // the normal points to the lit side
  // Set by the texel layout and the atlas.
  int32_t lightmapPage = 0;
  int32_t atlasX = 0, atlasY = 0;
  int32_t texelWidth = 0, texelHeight = 0;
  Vec3 worldOrigin;
  Vec3 stepU, stepV;
  Vec3 projU, projV;
  BBox bounds;
  // Set by the surface builder.
  int32_t vertexCount = 0;
  std::vector<Vec3> vertices;
  std::vector<float> lightmapCoords;  // (u, v) per vertex, set by the layout
  SurfaceKind kind = SurfaceKind::None;
  int32_t sourceIndex = 0;     // side (walls) or GL subsector (flats)
  int32_t controlSector = -1;  // SectorList index of the 3D floor, -1 none
  bool isSky = false;

  Vec3 Normal() const { return {plane.a, plane.b, plane.c}; }
  // The point texel coordinates (u, v) sample: one unit off the surface, on
  // its lit side. Every pass adds in this order, so all agree to the bit.
  Vec3 TexelPoint(float u, float v) const { return Normal() + worldOrigin + u * stepU + v * stepV; }
};

}  // namespace brennic
