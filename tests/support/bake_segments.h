// The segments the bake traces on a scene: from every texel centre (pushed
// off its surface by the normal) the sun ray, where the surface can see the
// sun, and the bounce rays of the indirect pass. The ray benchmark and the
// ray-query tests use them, so the queries are measured and checked on the
// bake's own rays.
#pragma once

#include <cstddef>
#include <vector>

#include "lightmap/scene_mesh.h"
#include "map/vec3.h"

namespace brennic::test {

struct BakeSegment {
  Vec3 a, b;
  bool sun = false;
};

// Lays every surface out (default sample and page sizes) and returns the
// segments of every `stride`-th texel, surface by surface, in the passes'
// texel order; with `target` above 0 the stride is chosen to give about that
// many segments.
std::vector<BakeSegment> BakeSegments(SceneMesh& scene, size_t target);

// The bounce segments as the indirect pass traces them: each surface's
// texels in row order, in runs of up to kPacketSize, and every run's
// segments ray by ray, one segment per texel of the run (`packets` holds
// where each packet starts, and the end). Every `stride`-th run is taken,
// the stride chosen to give about `target` segments.
struct BouncePackets {
  std::vector<BakeSegment> segments;
  std::vector<size_t> packets;
};
BouncePackets BakeBouncePackets(SceneMesh& scene, size_t target);

}  // namespace brennic::test
