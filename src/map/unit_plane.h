// Sector planes are scaled to unit length through the fast inverse square
// root, however the map gives them (plane keys, vertex heights, a line
// special), so that one slope given two ways is stored and baked the same.
#pragma once

#include "map/map_data.h"
#include "map/vec3.h"

namespace brennic {

// a*x + b*y + c*z = d, scaled by the approximate inverse length of (a, b, c).
inline Plane UnitPlane(float a, float b, float c, float d) {
  float s = a * a + b * b + c * c;
  float k = 1.0f / (s * FastInvSqrt(s));
  return {a * k, b * k, c * k, d * k};
}

}  // namespace brennic
