// The indirect pass: one bounce of light. Every texel gathers, over 128
// fixed GGX directions around its surface's normal, the direct light of the
// texels its rays hit, or a grey sky.
#include <algorithm>
#include <array>
#include <cmath>

#include "lightmap/half_float.h"
#include "lightmap/lightmap_baker.h"

namespace brennic {

namespace {

constexpr int kBounceRays = 128;

float RadicalInverse(uint32_t k) {
  uint32_t bits = k;
  bits = (bits << 16) | (bits >> 16);
  bits = ((bits & 0x55555555u) << 1) | ((bits & 0xAAAAAAAAu) >> 1);
  bits = ((bits & 0x33333333u) << 2) | ((bits & 0xCCCCCCCCu) >> 2);
  bits = ((bits & 0x0F0F0F0Fu) << 4) | ((bits & 0xF0F0F0F0u) >> 4);
  bits = ((bits & 0x00FF00FFu) << 8) | ((bits & 0xFF00FF00u) >> 8);
  return float(bits) * 2.3283064365386963e-10f;
}

// The direction of bounce ray k around n, with roughness 1.
Vec3 BounceDirection(int k, Vec3 n) {
  float xi1 = float(k) / float(kBounceRays), xi2 = RadicalInverse(uint32_t(k));
  float phi = 6.2831855f * xi1;
  const float a = 1.0f * 1.0f;
  float cosTheta = std::sqrt((1.0f - xi2) / (1.0f + (a * a - 1.0f) * xi2));
  float sinTheta = std::sqrt(1.0f - cosTheta * cosTheta);
  Vec3 h{sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta};
  Vec3 up = std::fabs(n.z) < 0.999f ? Vec3{0, 0, 1} : Vec3{1, 0, 0};
  Vec3 tangentX = FastNormalize(Cross(up, n));
  Vec3 tangentY = Cross(n, tangentX);
  Vec3 half = FastNormalize(tangentX * h.x + tangentY * h.y + n * h.z);
  return FastNormalize(2.0f * Dot(n, half) * half - n);
}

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

}  // namespace

void LightmapBaker::TraceIndirect(int32_t index) {
  const Surface& s = *scene->surfaces[index];
  if (s.lightmapPage != -1) {
    Vec3 normal = s.Normal();
    std::array<Vec3, kBounceRays> directions;
    std::array<float, kBounceRays> cosines;
    for (int k = 0; k < kBounceRays; ++k) {
      directions[k] = BounceDirection(k, normal);
      cosines[k] = std::max(0.0f, Dot(normal, directions[k]));
    }
    size_t pageOffset = size_t(s.lightmapPage) * size_t(pageWidth) * size_t(pageHeight) * 3;
    for (int32_t i = 0; i < s.texelHeight; ++i) {
      for (int32_t j = 0; j < s.texelWidth; ++j) {
        Vec3 p = normal + s.worldOrigin + float(j) * s.stepU + float(i) * s.stepV;
        Vec3 colour;
        float weight = 0;
        for (int k = 0; k < kBounceRays; ++k) {
          float cosTheta = cosines[k];
          if (!(cosTheta > 0)) continue;
          ++tracedCount;
          weight += cosTheta;
          RayHit hit = scene->TraceFirstHit(p, p + 1000.0f * directions[k]);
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
  ReportProgress(int32_t(scene->surfaces.size()), "surfaces");
}

}  // namespace brennic
