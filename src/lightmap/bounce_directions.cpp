// The bounce directions: Hammersley point k is (k / 128, the bit reversal of
// k), importance-sampled as a GGX half vector and reflected about it.
#include "lightmap/bounce_directions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace brennic {

// Builds the bounce rays around a surface normal. MakeBounceRaySet asks BounceDirection for each
// ray index and keeps the rays that leave the surface; BounceDirection takes its second sample
// coordinate from RadicalInverse. The result depends on the normal alone, so one set can serve a
// whole surface.
float RadicalInverse(uint32_t k) {
  uint32_t bits = k;
  bits = (bits << 16) | (bits >> 16);
  bits = ((bits & 0x55555555u) << 1) | ((bits & 0xAAAAAAAAu) >> 1);
  bits = ((bits & 0x33333333u) << 2) | ((bits & 0xCCCCCCCCu) >> 2);
  bits = ((bits & 0x0F0F0F0Fu) << 4) | ((bits & 0xF0F0F0F0u) >> 4);
  bits = ((bits & 0x00FF00FFu) << 8) | ((bits & 0xFF00FF00u) >> 8);
  // The factor is 2^-32, so k = 1 gives 0.5 and k = 3 gives 0.75.
  return float(bits) * 2.3283064365386963e-10f;
}

Vec3 BounceDirection(int k, Vec3 n) {
  float xi1 = float(k) / float(kBounceRays), xi2 = RadicalInverse(uint32_t(k));
  float phi = 6.2831855f * xi1;
  const float a = 1.0f * 1.0f;
  // With a = 1 this is sqrt(1 - xi2), so the reflected ray's cosine is 1 - 2 * xi2: k = 2 gives
  // 0.5, k = 3 gives -0.5.
  float cosTheta = std::sqrt((1.0f - xi2) / (1.0f + (a * a - 1.0f) * xi2));
  float sinTheta = std::sqrt(1.0f - cosTheta * cosTheta);
  Vec3 h{sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta};
  // A normal close to the z axis would make the cross product nearly zero, so x takes over there.
  Vec3 up = std::fabs(n.z) < 0.999f ? Vec3{0, 0, 1} : Vec3{1, 0, 0};
  Vec3 tangentX = FastNormalize(Cross(up, n));
  Vec3 tangentY = Cross(n, tangentX);
  Vec3 half = FastNormalize(tangentX * h.x + tangentY * h.y + n * h.z);
  return FastNormalize(2.0f * Dot(n, half) * half - n);
}

void MakeBounceRaySet(Vec3 normal, BounceRaySet& set) {
  set.normal = normal;
  set.count = 0;
  for (int k = 0; k < kBounceRays; ++k) {
    const Vec3 direction = BounceDirection(k, normal);
    const float cosine = std::max(0.0f, Dot(normal, direction));
    // Odd k have xi2 of at least 0.5 and point along or below the surface, so about half the rays
    // drop out here.
    if (!(cosine > 0)) continue;
    set.directions[set.count] = direction;
    set.cosines[set.count] = cosine;
    ++set.count;
  }
}

}  // namespace brennic
