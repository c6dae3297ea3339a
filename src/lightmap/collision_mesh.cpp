// Placeholder until the tree lands: a mesh that blocks nothing.
#include "lightmap/collision_mesh.h"

namespace brennic {

CollisionMesh::CollisionMesh(const std::vector<Vec3>& vertices, const std::vector<int32_t>& indices)
    : vertices(vertices),
      vertexCount(int32_t(vertices.size())),
      indices(indices),
      indexCount(int32_t(indices.size())) {}

bool CollisionMesh::AnyHit(Vec3, Vec3) const { return false; }

TriangleHit CollisionMesh::FirstHit(Vec3, Vec3) const { return {}; }

}  // namespace brennic
