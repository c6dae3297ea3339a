// The occluders of the bake: a two-way bounding-volume tree over the scene's
// triangle soup, with the segment queries of the shadow, sun and bounce rays.
#pragma once

#include <cstdint>
#include <vector>

#include "lightmap/vec3.h"

namespace brennic {

struct CollisionNode {
  Vec3 min, max;
  Vec3 centre, half;
  int32_t unused = 0;
  int32_t left = -1, right = -1;
  int32_t firstIndex = -1;  // leaf: 3 x its triangle; inner node: -1
};

struct TraceSegment {
  Vec3 start, end;
  Vec3 centre, half, absHalf;
};

// The nearest hit of a segment: fraction 1 and triangle -1 when none.
struct TriangleHit {
  float fraction = 1;
  int32_t triangle = -1;
  float b = 0, c = 0;
};

class CollisionMesh {
 public:
  // The lists are the scene's; they must outlive the mesh and stay unchanged.
  CollisionMesh(const std::vector<Vec3>& vertices, const std::vector<int32_t>& indices);

  // Whether any triangle blocks the segment from a to b (0 < t < 1).
  bool AnyHit(Vec3 a, Vec3 b) const;
  TriangleHit FirstHit(Vec3 a, Vec3 b) const;

  const std::vector<Vec3>& vertices;
  int32_t vertexCount = 0;
  const std::vector<int32_t>& indices;
  int32_t indexCount = 0;
  std::vector<CollisionNode> nodes;  // children before their parent
  int32_t root = -1;                 // -1: no triangle
};

}  // namespace brennic
