// The indirect pass: one bounce of light. Every texel gathers, over 128
// fixed GGX directions around its surface's normal, the direct light of the
// texels its rays hit, or a grey sky.
#include <algorithm>
#include <array>
#include <bit>
#include <map>

#include "lightmap/bounce_directions.h"
#include "lightmap/half_float.h"
#include "lightmap/lightmap_baker.h"

namespace brennic {

namespace {

// The texel of the hit surface that holds the hit point.
Vec3 HitTexel(const LightmapAtlas& atlas, const RayHit& hit) {
  const Surface& s = *hit.surface;
  const std::vector<float>& coords = s.lightmapCoords;
  float w0 = 1.0f - hit.b - hit.c;
  float u = w0 * coords[2 * hit.corners[0]] + hit.b * coords[2 * hit.corners[1]] +
            hit.c * coords[2 * hit.corners[2]];
  float v = w0 * coords[2 * hit.corners[0] + 1] + hit.b * coords[2 * hit.corners[1] + 1] +
            hit.c * coords[2 * hit.corners[2] + 1];
  int32_t x = int32_t(u * float(atlas.pageWidth));
  int32_t y = int32_t(v * float(atlas.pageHeight));
  x = std::clamp(x, s.atlasX, s.atlasX + s.texelWidth - 1);
  y = std::clamp(y, s.atlasY, s.atlasY + s.texelHeight - 1);
  const LightmapPage& page = atlas.pages[s.lightmapPage];
  size_t at = (size_t(y) * size_t(atlas.pageWidth) + size_t(x)) * 3;
  return {HalfToFloat(page[at]), HalfToFloat(page[at + 1]), HalfToFloat(page[at + 2])};
}

// The directions of a surface's bounce rays and their weights. Only rays
// with a positive weight are traced and counted; which those are depends on
// the normal alone (about half of them, by the rounding of the fast
// normalisation), so every texel of the surface counts the same number.
struct BounceRays {
  std::array<Vec3, kBounceRays> directions;
  std::array<float, kBounceRays> cosines;
  uint32_t counted = 0;
};

BounceRays BounceRaysAround(Vec3 normal) {
  BounceRays rays;
  for (int k = 0; k < kBounceRays; ++k) {
    rays.directions[k] = BounceDirection(k, normal);
    rays.cosines[k] = std::max(0.0f, Dot(normal, rays.directions[k]));
    if (rays.cosines[k] > 0) ++rays.counted;
  }
  return rays;
}

}  // namespace

// The count a dropped bake prints: every surface's texels times its counted
// rays. The full bake places every surface on a page (or fails before this
// pass), so it traces every one; the sum wraps as its additions do.
void LightmapBaker::CountIndirect() {
  const int32_t surfaces = int32_t(scene->surfaces.size());
  // Most surfaces of a map share a few normals; the count is a function of
  // the normal's bits.
  std::map<std::array<uint32_t, 3>, uint32_t> countedByNormal;
  uint32_t rays = 0;
  for (int32_t n = 0; n < surfaces; ++n) {
    const Surface& s = *scene->surfaces[n];
    const Vec3 normal = s.Normal();
    const std::array<uint32_t, 3> bits = {std::bit_cast<uint32_t>(normal.x),
                                          std::bit_cast<uint32_t>(normal.y),
                                          std::bit_cast<uint32_t>(normal.z)};
    auto known = countedByNormal.find(bits);
    if (known == countedByNormal.end())
      known = countedByNormal.emplace(bits, BounceRaysAround(normal).counted).first;
    uint32_t texels = uint32_t(std::max(0, s.texelWidth)) * uint32_t(std::max(0, s.texelHeight));
    rays += texels * known->second;
    ReportProgress(surfaces, "surfaces");
  }
  tracedCount.fetch_add(int32_t(rays), std::memory_order_relaxed);
}

void LightmapBaker::TraceIndirectRows(int32_t piece) {
  const TexelRows& rows = rows_[piece];
  const Surface& s = *scene->surfaces[rows.surface];
  uint32_t rays = 0;  // added to tracedCount once, at the end
  if (s.lightmapPage != -1) {
    Vec3 normal = s.Normal();
    const BounceRays bounce = BounceRaysAround(normal);
    const std::array<Vec3, kBounceRays>& directions = bounce.directions;
    const std::array<float, kBounceRays>& cosines = bounce.cosines;
    size_t pageOffset = size_t(s.lightmapPage) * size_t(pageWidth) * size_t(pageHeight) * 3;
    for (int32_t i = rows.firstRow; i < rows.firstRow + rows.rowCount; ++i) {
      for (int32_t j = 0; j < s.texelWidth; ++j) {
        Vec3 p = normal + s.worldOrigin + float(j) * s.stepU + float(i) * s.stepV;
        Vec3 colour;
        float weight = 0;
        for (int k = 0; k < kBounceRays; ++k) {
          float cosTheta = cosines[k];
          if (!(cosTheta > 0)) continue;
          ++rays;
          weight += cosTheta;
          RayHit hit = scene->TraceFirstHit(p, p + kBounceReach * directions[k]);
          if (!(hit.fraction < 1)) continue;
          if (hit.surface->isSky)
            colour += cosTheta * Vec3{0.5f, 0.5f, 0.5f};
          else
            colour += cosTheta * (HitTexel(atlas, hit) * (1.0f - hit.fraction));
        }
        Vec3 result = colour / weight;
        size_t at =
            pageOffset + (size_t(s.atlasY + i) * size_t(pageWidth) + size_t(s.atlasX + j)) * 3;
        indirect[at] = FloatToHalf(result.x);
        indirect[at + 1] = FloatToHalf(result.y);
        indirect[at + 2] = FloatToHalf(result.z);
      }
    }
  }
  tracedCount.fetch_add(int32_t(rays), std::memory_order_relaxed);
  FinishRows(rows.surface);
}

}  // namespace brennic
