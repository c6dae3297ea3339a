// Placeholder until the tree lands.
#include "lightmap/scene_mesh.h"

namespace brennic {

RayHit SceneMesh::TraceFirstHit(Vec3 a, Vec3 b) const {
  RayHit hit;
  hit.start = a;
  hit.end = b;
  return hit;
}

}  // namespace brennic
