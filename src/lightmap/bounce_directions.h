// The fixed ray set of the indirect pass: 128 Hammersley points turned into
// GGX directions (roughness 1) around a surface's normal.
#pragma once

#include <cstdint>

#include "map/vec3.h"

namespace brennic {

inline constexpr int kBounceRays = 128;
inline constexpr float kBounceReach = 1000.0f;

// The bit reversal of k as a fraction in [0, 1): the second coordinate of
// Hammersley point k.
float RadicalInverse(uint32_t k);

// The direction of bounce ray k (0 .. kBounceRays - 1) around the unit normal n.
Vec3 BounceDirection(int k, Vec3 n);

// The rays about a normal that count (those whose cosine is positive; the
// others add nothing, not even weight), in ray order, with their cosines:
// the same for every texel of a surface.
struct BounceRaySet {
  Vec3 normal;
  int count = 0;
  Vec3 directions[kBounceRays];
  float cosines[kBounceRays];
};

void MakeBounceRaySet(Vec3 normal, BounceRaySet& set);

}  // namespace brennic
