// Geometric tests shared by every stage of the node builder. Integers are
// turned into doubles before any multiplication, and the operations run in
// the order written: the results are part of the output.
#pragma once

#include <cmath>
#include <cstdint>

namespace brennic {

// Beyond this cross value a point is far from a line without dividing.
inline constexpr double kFarCross = 17179869184.0;
// Squared perpendicular distance, in Fixed units, below which a point is on
// a line: one ten-thousandth of a map unit.
inline constexpr double kNearDistanceSquared = 42.94967296;

// Cross value of point (px, py) against the line through (ox, oy) with
// direction (dx, dy): positive on the right of the direction (front side).
inline double CrossValue(double ox, double oy, double dx, double dy, double px, double py) {
  return (oy - py) * dx - (ox - px) * dy;
}

// c is a cross value against a line whose squared direction length is len2.
inline bool NearLine(double c, double len2) {
  return std::fabs(c) < kFarCross && c * c / len2 < kNearDistanceSquared;
}

inline bool PointNearLine(double ox, double oy, double dx, double dy, double px, double py) {
  return NearLine(CrossValue(ox, oy, dx, dy, px, py), dx * dx + dy * dy);
}

// A full turn is 2^32; the lowest bit is always 0. Differences of angles are
// taken in wrapping unsigned arithmetic.
inline uint32_t BinaryAngle(double dx, double dy) {
  int64_t half = int64_t(std::trunc(std::atan2(dy, dx) * 341782637.7882158));
  return uint32_t(uint64_t(half) * 2u);
}

}  // namespace brennic
