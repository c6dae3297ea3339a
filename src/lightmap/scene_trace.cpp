// The scene's first-hit query: the collision mesh's nearest triangle, turned
// into the hit surface and the triangle's corners within that surface.
#include "lightmap/scene_mesh.h"

namespace brennic {

RayHit SceneMesh::TraceFirstHit(Vec3 a, Vec3 b) const {
  const TriangleHit nearest = collision->FirstHit(a, b);
  RayHit hit;
  hit.start = a;
  hit.end = b;
  hit.fraction = nearest.fraction;
  if (nearest.fraction < 1) {
    hit.surface = surfaces[triangleSurface[nearest.triangle]].get();
    for (int k = 0; k < 3; ++k) {
      hit.corners[k] = vertexSurfaceSlot[triangleIndices[3 * nearest.triangle + k]];
    }
    hit.b = nearest.b;
    hit.c = nearest.c;
  }
  return hit;
}

}  // namespace brennic
