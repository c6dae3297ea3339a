/*
 * Turns the lightmap texels of a scene into sun and bounce segments, thinned towards a target
 * count, singly or in packets. Both builders make two passes. The first lays out each surface,
 * which changes the scene, and counts its rays; the second steps through the texels and emits the
 * rays of every stride-th texel or run, using the sizes and ray lists left by the first.
 */
#include "support/bake_segments.h"

#include <algorithm>
#include <array>

#include "lightmap/bounce_directions.h"
#include "lightmap/light_model.h"
#include "lightmap/prepare_lighting.h"
#include "lightmap/texel_layout.h"

namespace brennic::test {

namespace {

struct SurfaceRays {
  bool sun = false;
  std::array<Vec3, kBounceRays> directions;
  int bounceCount = 0;  // directions with a positive cosine, first in the array
};

SurfaceRays RaysOf(const Surface& s) {
  SurfaceRays rays;
  const Vec3 normal = s.Normal();
  rays.sun = s.kind != SurfaceKind::Ceiling && Dot(normal, SunDirection) > 0;
  for (int k = 0; k < kBounceRays; ++k) {
    const Vec3 direction = BounceDirection(k, normal);
    if (std::max(0.0f, Dot(normal, direction)) > 0) rays.directions[rays.bounceCount++] = direction;
  }
  return rays;
}

}  // namespace

std::vector<BakeSegment> BakeSegments(SceneMesh& scene, size_t target) {
  std::vector<SurfaceRays> rays;
  size_t total = 0;
  for (const auto& s : scene.surfaces) {
    LayoutSurface(*s, 8, 1024, 1024);
    rays.push_back(RaysOf(*s));
    total += size_t(s->texelWidth) * size_t(s->texelHeight) *
             size_t(rays.back().bounceCount + (rays.back().sun ? 1 : 0));
  }
  // Rounds up: 1000 rays with a target of 300 give stride 4. Without a single ray the quotient is
  // 0, and the max keeps the modulo below from dividing by zero.
  const size_t stride = target > 0 ? std::max<size_t>(1, (total + target - 1) / target) : 1;
  std::vector<BakeSegment> segments;
  segments.reserve(total / stride + kBounceRays);
  size_t texel = 0;
  for (size_t n = 0; n < scene.surfaces.size(); ++n) {
    const Surface& s = *scene.surfaces[n];
    for (int32_t i = 0; i < s.texelHeight; ++i) {
      for (int32_t j = 0; j < s.texelWidth; ++j) {
        // The count carries on across surfaces, and a chosen texel emits all its rays, so the
        // result only approximates the target.
        if (texel++ % stride != 0) continue;
        const Vec3 p = s.TexelPoint(float(j), float(i));
        if (rays[n].sun) segments.push_back({p, p + kSunReach * SunDirection, true});
        for (int k = 0; k < rays[n].bounceCount; ++k)
          segments.push_back({p, p + kBounceReach * rays[n].directions[k], false});
      }
    }
  }
  return segments;
}

BouncePackets BakeBouncePackets(SceneMesh& scene, size_t target) {
  std::vector<SurfaceRays> rays;
  size_t total = 0;
  for (const auto& s : scene.surfaces) {
    LayoutSurface(*s, 8, 1024, 1024);
    rays.push_back(RaysOf(*s));
    total += size_t(s->texelWidth) * size_t(s->texelHeight) * size_t(rays.back().bounceCount);
  }
  const size_t stride = target > 0 ? std::max<size_t>(1, (total + target - 1) / target) : 1;
  BouncePackets result;
  size_t run = 0;
  for (size_t n = 0; n < scene.surfaces.size(); ++n) {
    const Surface& s = *scene.surfaces[n];
    const int32_t texels = s.texelWidth * s.texelHeight;
    // A run may wrap into the next row but stays within its surface, so its last one can be short.
    // At width 5, texel 7 is row 1, column 2.
    for (int32_t first = 0; first < texels; first += kPacketSize) {
      if (run++ % stride != 0) continue;
      const int32_t count = std::min<int32_t>(kPacketSize, texels - first);
      Vec3 starts[kPacketSize];
      for (int32_t t = 0; t < count; ++t) {
        const int32_t i = (first + t) / s.texelWidth, j = (first + t) % s.texelWidth;
        starts[t] = s.TexelPoint(float(j), float(i));
      }
      for (int k = 0; k < rays[n].bounceCount; ++k) {
        result.packets.push_back(result.segments.size());
        for (int32_t t = 0; t < count; ++t)
          result.segments.push_back(
              {starts[t], starts[t] + kBounceReach * rays[n].directions[k], false});
      }
    }
  }
  // Closing offset: packet p covers segments packets[p] up to packets[p + 1], the last one
  // included.
  result.packets.push_back(result.segments.size());
  return result;
}

}  // namespace brennic::test
