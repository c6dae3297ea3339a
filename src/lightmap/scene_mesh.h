// The geometry a map's lightmap is baked on: every surface, their triangle
// soup and the collision mesh over it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "lightmap/collision_mesh.h"
#include "lightmap/surface.h"
#include "map/map_data.h"

namespace brennic {

struct RayHit {
  Vec3 start, end;
  float fraction = 1;  // 1: no hit
  const Surface* surface = nullptr;
  int32_t corners[3] = {0, 0, 0};  // positions in the hit surface's vertices
  float b = 0, c = 0;              // weights of corners 1 and 2
};

// What a hit on a triangle names: its surface and its corners' slots in
// that surface's vertices.
struct TriangleCorners {
  const Surface* surface = nullptr;
  int32_t corners[3] = {0, 0, 0};
};

// Not movable: the collision mesh refers to the soup's lists.
struct SceneMesh {
  SceneMesh() = default;
  SceneMesh(const SceneMesh&) = delete;
  SceneMesh& operator=(const SceneMesh&) = delete;

  bool AnyHit(Vec3 a, Vec3 b) const { return collision->AnyHit(a, b); }
  RayHit TraceFirstHit(Vec3 a, Vec3 b) const;
  // hits[i] = TraceFirstHit(starts[i], ends[i]), traced as packets.
  void TraceFirstHits(std::span<const Vec3> starts, std::span<const Vec3> ends,
                      std::span<RayHit> hits, BoxTest test = BoxTest::Chosen) const;

  std::vector<std::unique_ptr<Surface>> surfaces;  // a surface's index is its number
  std::vector<Vec3> meshVertices;
  std::vector<int32_t> vertexSurfaceSlot;
  std::vector<int32_t> triangleIndices;
  std::vector<int32_t> triangleSurface;
  std::unique_ptr<CollisionMesh> collision;
  // triangleSurface and vertexSurfaceSlot gathered per triangle, so that a
  // hit costs one look-up.
  std::vector<TriangleCorners> triangleCorners;

  // Fills triangleCorners from the complete soup; a scene is traced only
  // after it.
  void IndexTriangles();

 private:
  RayHit NamedHit(const TriangleHit& nearest, Vec3 a, Vec3 b) const;
};

// Needs the GL node set and the lighting preparation (sky, side lines, 3D
// floors). Prints the builder's console lines.
std::unique_ptr<SceneMesh> BuildSceneMesh(const MapData& map);

}  // namespace brennic
