// Planes: every seg is filed under the first earlier seg whose line it lies
// on, so that the partition search tries each distinct line once per node.
// Segs of nearly equal angle in different buckets simply get two planes.
#include <array>

#include "bsp/bsp_builder.h"
#include "bsp/geometry.h"

namespace brennic {

void BspBuilder::GroupPlanes() {
  const int32_t count = int32_t(segs_.size());
  for (int32_t i = 0; i < count; ++i) segs_[size_t(i)].next = i + 1 < count ? i + 1 : -1;

  std::array<int32_t, 4096> buckets;
  buckets.fill(-1);
  for (int32_t i = 0; i < count; ++i) {
    BuildSeg& seg = segs_[size_t(i)];
    uint32_t a = seg.angle;  // no miniseg exists yet
    uint32_t folded = a < 0x80000000u ? a : a - 0x80000000u;
    int32_t& bucket = buckets[folded >> 19];

    int32_t creator = bucket;
    for (; creator >= 0; creator = segs_[size_t(creator)].bucketNext) {
      const BuildSeg& c = segs_[size_t(creator)];
      double ox = X(c.v1), oy = Y(c.v1);
      double dx = X(c.v2) - ox, dy = Y(c.v2) - oy;
      if (PointNearLine(ox, oy, dx, dy, X(seg.v1), Y(seg.v1)) &&
          PointNearLine(ox, oy, dx, dy, X(seg.v2), Y(seg.v2)))
        break;
    }
    if (creator >= 0) {
      seg.planeIndex = segs_[size_t(creator)].planeIndex;
      const Partition& plane = planes_[size_t(seg.planeIndex)];
      const BuildVertex& a1 = vertices_[size_t(seg.v1)];
      const BuildVertex& a2 = vertices_[size_t(seg.v2)];
      if (plane.dx != 0) {
        seg.alongPlane = (plane.dx > 0 && a2.x > a1.x) || (plane.dx < 0 && a2.x < a1.x);
      } else {
        seg.alongPlane = (plane.dy > 0 && a2.y > a1.y) || (plane.dy < 0 && a2.y < a1.y);
      }
    } else {
      seg.planeIndex = int32_t(planes_.size());
      seg.alongPlane = true;
      seg.bucketNext = bucket;
      bucket = i;
      const BuildVertex& a1 = vertices_[size_t(seg.v1)];
      const BuildVertex& a2 = vertices_[size_t(seg.v2)];
      planes_.push_back({a1.x, a1.y, int64_t(a2.x) - a1.x, int64_t(a2.y) - a1.y});
    }
  }
  planeChecked_.assign((planes_.size() + 7) / 8, 0);
}

// The line a seg offers as a partition: its plane in the plane's direction,
// or its own line for a seg without a plane.
Partition BspBuilder::PlaneLineOf(int32_t index) const {
  const BuildSeg& seg = segs_[size_t(index)];
  if (seg.planeIndex >= 0) return planes_[size_t(seg.planeIndex)];
  const BuildVertex& a = vertices_[size_t(seg.v1)];
  const BuildVertex& b = vertices_[size_t(seg.v2)];
  return {a.x, a.y, int64_t(b.x) - a.x, int64_t(b.y) - a.y};
}

}  // namespace brennic
