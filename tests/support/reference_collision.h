// A frozen copy of the plain collision tree and its two ray queries, as they
// stood before the queries were made fast: the yardstick that the fast
// queries must match bit for bit (the hit or miss, the triangle, the
// fraction and the weights) on every segment. It is deliberately left as
// written; do not speed it up.
#pragma once

#include <cstdint>
#include <vector>

#include "lightmap/scene_mesh.h"
#include "map/vec3.h"

namespace brennic::test {

struct ReferenceNode {
  Vec3 min, max;
  Vec3 centre, half;
  int32_t unused = 0;
  int32_t left = -1, right = -1;
  int32_t firstIndex = -1;  // leaf: 3 x its triangle; inner node: -1
};

struct ReferenceSegment {
  Vec3 start, end;
  Vec3 centre, half, absHalf;
};

// The nearest hit of a segment: fraction 1 and triangle -1 when none.
struct ReferenceHit {
  float fraction = 1;
  int32_t triangle = -1;
  float b = 0, c = 0;
};

class ReferenceCollisionMesh {
 public:
  // The lists must outlive the mesh and stay unchanged.
  ReferenceCollisionMesh(const std::vector<Vec3>& vertices, const std::vector<int32_t>& indices);

  bool AnyHit(Vec3 a, Vec3 b) const;
  ReferenceHit FirstHit(Vec3 a, Vec3 b) const;

  const std::vector<Vec3>& vertices;
  int32_t vertexCount = 0;
  const std::vector<int32_t>& indices;
  int32_t indexCount = 0;
  std::vector<ReferenceNode> nodes;  // children before their parent
  int32_t root = -1;                 // -1: no triangle
};

// The scene's hit record of the reference tree's nearest hit.
RayHit ReferenceRayHit(const SceneMesh& scene, const ReferenceHit& nearest, Vec3 a, Vec3 b);
// The scene's first-hit query over the reference tree of the scene's soup.
RayHit ReferenceTraceFirstHit(const SceneMesh& scene, const ReferenceCollisionMesh& mesh, Vec3 a,
                              Vec3 b);

}  // namespace brennic::test
