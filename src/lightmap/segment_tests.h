// The two primitive tests of the ray queries: a segment against a node's box
// (separating axes, no tolerance) and a segment against one triangle.
#pragma once

#include <cmath>

#include "lightmap/collision_mesh.h"
#include "map/vec3.h"

namespace brennic {

// 2^-23: below it a determinant counts as parallel and a fraction as the
// ray's own start, so a ray leaving a surface does not hit that surface.
inline constexpr float kTriangleEpsilon = 1.1920929e-7f;

inline TraceSegment MakeTraceSegment(Vec3 start, Vec3 end) {
  TraceSegment segment;
  segment.start = start;
  segment.end = end;
  segment.centre = (start + end) * 0.5f;
  segment.half = end - segment.centre;
  segment.absHalf = {std::fabs(segment.half.x), std::fabs(segment.half.y),
                     std::fabs(segment.half.z)};
  return segment;
}

inline bool SegmentOverlapsBox(const TraceSegment& segment, Vec3 centre, Vec3 half) {
  const Vec3 d = segment.centre - centre;
  const Vec3& e = half;
  const Vec3& a = segment.absHalf;
  const Vec3& h = segment.half;
  if (std::fabs(d.x) > e.x + a.x) return false;
  if (std::fabs(d.y) > e.y + a.y) return false;
  if (std::fabs(d.z) > e.z + a.z) return false;
  if (std::fabs(d.y * h.z - d.z * h.y) > e.y * a.z + e.z * a.y) return false;
  if (std::fabs(d.x * h.z - d.z * h.x) > e.x * a.z + e.z * a.x) return false;
  if (std::fabs(d.x * h.y - d.y * h.x) > e.x * a.y + e.y * a.x) return false;
  return true;
}

inline bool SegmentOverlapsBox(const TraceSegment& segment, const CollisionNode& node) {
  return SegmentOverlapsBox(segment, node.centre, node.half);
}

// The fraction t along start -> end (unbounded above) and the weights of
// corners 1 and 2.
struct SegmentTriangleHit {
  float t = 0;
  float b = 0, c = 0;
};

inline bool SegmentHitsTriangle(Vec3 start, Vec3 end, Vec3 v0, Vec3 v1, Vec3 v2,
                                SegmentTriangleHit& hit) {
  const Vec3 dir = end - start;
  const Vec3 e1 = v1 - v0;
  const Vec3 e2 = v2 - v0;
  const Vec3 p = Cross(dir, e2);
  const float det = Dot(e1, p);
  if (det > -kTriangleEpsilon && det < kTriangleEpsilon) return false;
  const Vec3 toStart = start - v0;
  const float inv = 1.0f / det;
  const float b = Dot(toStart, p) * inv;
  if (b < 0 || b > 1) return false;
  const Vec3 q = Cross(toStart, e1);
  const float c = Dot(dir, q) * inv;
  if (c < 0 || b + c > 1) return false;
  const float t = Dot(e2, q) * inv;
  if (t <= kTriangleEpsilon) return false;
  hit = {t, b, c};
  return true;
}

}  // namespace brennic
