// The indirect pass: one bounce of light. Every texel gathers, over 128
// fixed GGX directions around its surface's normal, the direct light of the
// texels its rays hit, or a grey sky.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <map>
#include <span>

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
  size_t at = TexelIndex(atlas.pageWidth, x, y);
  return {HalfToFloat(page[at]), HalfToFloat(page[at + 1]), HalfToFloat(page[at + 2])};
}

// The bounce rays of the last normal this thread traced: a surface's
// pieces, and the many surfaces that share a normal, follow one another in
// a thread's share of the pass.
// Normals are told apart by their bits: a zero's sign can reach a ray.
const BounceRaySet& BounceRaysOf(Vec3 normal) {
  thread_local BounceRaySet set;
  thread_local bool made = false;
  if (!made || std::memcmp(&set.normal, &normal, sizeof normal) != 0) {
    MakeBounceRaySet(normal, set);
    made = true;
  }
  return set;
}

}  // namespace

// The count a dropped bake prints: every surface's texels times its counted
// rays. The full bake traces every surface it placed (or fails before this
// pass); one that got no texels counts none.
void LightmapBaker::CountIndirect() {
  const int32_t surfaces = int32_t(scene->surfaces.size());
  // Most surfaces of a map share a few normals; the count is a function of
  // the normal's bits.
  std::map<std::array<uint32_t, 3>, uint32_t> countedByNormal;
  int64_t rays = 0;
  for (int32_t n = 0; n < surfaces; ++n) {
    const Surface& s = *scene->surfaces[n];
    const Vec3 normal = s.Normal();
    const std::array<uint32_t, 3> bits = {std::bit_cast<uint32_t>(normal.x),
                                          std::bit_cast<uint32_t>(normal.y),
                                          std::bit_cast<uint32_t>(normal.z)};
    auto known = countedByNormal.find(bits);
    if (known == countedByNormal.end()) {
      BounceRaySet set;
      MakeBounceRaySet(normal, set);
      known = countedByNormal.emplace(bits, uint32_t(set.count)).first;
    }
    const int64_t texels = int64_t(std::max(0, s.texelWidth)) * int64_t(std::max(0, s.texelHeight));
    rays += texels * int64_t(known->second);
    ReportProgress(surfaces, "surfaces");
  }
  tracedCount.fetch_add(rays, std::memory_order_relaxed);
}

void LightmapBaker::TraceIndirectRows(int32_t piece) {
  const TexelRows& rows = rows_[piece];
  const Surface& s = *scene->surfaces[rows.surface];
  int64_t rays = 0;  // added to tracedCount once, at the end
  if (s.lightmapPage != -1) {
    Vec3 normal = s.Normal();
    const BounceRaySet& bounce = BounceRaysOf(normal);
    const int count = bounce.count;
    size_t pageOffset = size_t(s.lightmapPage) * size_t(pageWidth) * size_t(pageHeight) * 3;
    // Ray r of eight neighbouring texels (in row order) is traced as one
    // packet: parallel rays a texel apart walk the same boxes, which the
    // rays of one texel, spread over a hemisphere, do not.
    const int32_t width = s.texelWidth, texels = rows.rowCount * width;
    std::array<Vec3, kPacketSize> starts, ends;
    std::array<std::array<RayHit, kPacketSize>, kBounceRays> hits;  // by ray, then texel
    for (int32_t first = 0; first < texels; first += kPacketSize) {
      const int run = int(std::min<int32_t>(kPacketSize, texels - first));
      for (int t = 0; t < run; ++t) {
        const int32_t i = rows.firstRow + (first + t) / width, j = (first + t) % width;
        starts[t] = s.TexelPoint(float(j), float(i));
      }
      for (int r = 0; r < count; ++r) {
        for (int t = 0; t < run; ++t) ends[t] = starts[t] + kBounceReach * bounce.directions[r];
        scene->TraceFirstHits(std::span(starts).first(run), std::span(ends).first(run),
                              std::span(hits[r]).first(run));
      }
      rays += uint32_t(run * count);
      for (int t = 0; t < run; ++t) {
        // Summed in ray order, as one ray at a time would sum them.
        Vec3 colour;
        float weight = 0;
        for (int r = 0; r < count; ++r) {
          float cosTheta = bounce.cosines[r];
          weight += cosTheta;
          const RayHit& hit = hits[r][t];
          if (!(hit.fraction < 1)) continue;
          if (hit.surface->isSky)
            colour += cosTheta * Vec3{0.5f, 0.5f, 0.5f};
          else if (hit.surface->lightmapPage != -1)  // a surface without texels gives none
            colour += cosTheta * (HitTexel(atlas, hit) * (1.0f - hit.fraction));
        }
        Vec3 result = colour / weight;
        const int32_t i = rows.firstRow + (first + t) / width, j = (first + t) % width;
        size_t at = pageOffset + TexelIndex(pageWidth, s.atlasX + j, s.atlasY + i);
        indirect[at] = FloatToHalf(result.x);
        indirect[at + 1] = FloatToHalf(result.y);
        indirect[at + 2] = FloatToHalf(result.z);
      }
    }
  }
  tracedCount.fetch_add(rays, std::memory_order_relaxed);
  FinishRows(rows.surface);
}

}  // namespace brennic
