// The scene's first-hit query: the collision mesh's nearest triangle, turned
// into the hit surface and the triangle's corners within that surface.
#include <algorithm>

#include "lightmap/scene_mesh.h"

namespace brennic {

RayHit SceneMesh::TraceFirstHit(Vec3 a, Vec3 b) const {
  return NamedHit(collision->FirstHit(a, b), a, b);
}

// The length of hits sets how many rays are traced; starts and ends must be at least as long,
// since subspan does not check its range.
void SceneMesh::TraceFirstHits(std::span<const Vec3> starts, std::span<const Vec3> ends,
                               std::span<RayHit> hits, BoxTest test) const {
  TriangleHit nearest[kPacketSize];
  for (size_t first = 0; first < hits.size(); first += kPacketSize) {
    const size_t count = std::min(hits.size() - first, size_t(kPacketSize));
    collision->FirstHits(starts.subspan(first, count), ends.subspan(first, count),
                         std::span(nearest, count), test);
    for (size_t i = 0; i < count; ++i)
      hits[first + i] = NamedHit(nearest[i], starts[first + i], ends[first + i]);
  }
}

RayHit SceneMesh::NamedHit(const TriangleHit& nearest, Vec3 a, Vec3 b) const {
  RayHit hit;
  hit.start = a;
  hit.end = b;
  hit.fraction = nearest.fraction;
  // On a miss the surface stays null and the corners and weights stay zero; the triangle number is
  // used as an index only for a hit.
  if (nearest.fraction < 1) {
    const TriangleCorners& named = triangleCorners[size_t(nearest.triangle)];
    hit.surface = named.surface;
    for (int k = 0; k < 3; ++k) hit.corners[k] = named.corners[k];
    hit.b = nearest.b;
    hit.c = nearest.c;
  }
  return hit;
}

void SceneMesh::IndexTriangles() {
  triangleCorners.resize(triangleSurface.size());
  for (size_t t = 0; t < triangleSurface.size(); ++t) {
    TriangleCorners& named = triangleCorners[t];
    // The scene owns each surface through a unique_ptr, so this pointer holds even if the surfaces
    // list reallocates.
    named.surface = surfaces[size_t(triangleSurface[t])].get();
    // A wall's second triangle, built from base + 1, base + 2 and base + 3, gets slots 1, 2 and 3
    // whatever its base.
    for (int k = 0; k < 3; ++k)
      named.corners[k] = vertexSurfaceSlot[size_t(triangleIndices[3 * t + k])];
  }
}

}  // namespace brennic
