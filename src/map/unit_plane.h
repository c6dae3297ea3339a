// Sector planes are scaled to unit length through the fast inverse square
// root, however the map gives them (plane keys, vertex heights, a line
// special), so that one slope given two ways is stored and baked the same.
#pragma once

#include <cstdint>
#include <cstring>

#include "map/map_data.h"

namespace brennic {

inline float FastInverseSqrt(float x) {
  uint32_t bits;
  std::memcpy(&bits, &x, 4);
  bits = 0x5F3759DFu - (bits >> 1);
  float y;
  std::memcpy(&y, &bits, 4);
  return y * (1.5f - ((0.5f * x) * y) * y);
}

// a*x + b*y + c*z = d, scaled by the approximate inverse length of (a, b, c).
inline Plane UnitPlane(float a, float b, float c, float d) {
  float s = a * a + b * b + c * c;
  float k = 1.0f / (s * FastInverseSqrt(s));
  return {a * k, b * k, c * k, d * k};
}

}  // namespace brennic
