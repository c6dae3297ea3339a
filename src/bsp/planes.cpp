// Planes: every seg is filed under the first earlier seg whose line it lies
// on, so that the partition search tries each distinct line once per node.
// Segs of nearly equal angle in different buckets simply get two planes.
#include <vector>

#include "bsp/bsp_builder.h"
#include "bsp/geometry.h"

namespace brennic {

void BspBuilder::GroupPlanes() {
  const int32_t count = int32_t(segs_.size());
  for (int32_t i = 0; i < count; ++i) segs_[size_t(i)].next = i + 1 < count ? i + 1 : -1;

  // The plane-creating segs of each angle bucket, newest last, with their
  // lines ready for the near-line test.
  struct Creator {
    double ox, oy, dx, dy, len2;
    int32_t plane;
  };
  std::vector<std::vector<Creator>> buckets(4096);
  for (int32_t i = 0; i < count; ++i) {
    BuildSeg& seg = segs_[size_t(i)];
    const uint32_t a = seg.angle;  // no miniseg exists yet
    const uint32_t folded = a < 0x80000000u ? a : a - 0x80000000u;
    std::vector<Creator>& bucket = buckets[folded >> 19];
    const double x1 = X(seg.v1), y1 = Y(seg.v1), x2 = X(seg.v2), y2 = Y(seg.v2);

    int32_t plane = -1;
    for (auto c = bucket.rbegin(); c != bucket.rend(); ++c) {
      if (NearLine(CrossValue(c->ox, c->oy, c->dx, c->dy, x1, y1), c->len2) &&
          NearLine(CrossValue(c->ox, c->oy, c->dx, c->dy, x2, y2), c->len2)) {
        plane = c->plane;
        break;
      }
    }
    const BuildVertex& a1 = vertices_[size_t(seg.v1)];
    const BuildVertex& a2 = vertices_[size_t(seg.v2)];
    if (plane >= 0) {
      seg.planeIndex = plane;
      const Partition& line = planes_[size_t(plane)];
      if (line.dx != 0) {
        seg.alongPlane = (line.dx > 0 && a2.x > a1.x) || (line.dx < 0 && a2.x < a1.x);
      } else {
        seg.alongPlane = (line.dy > 0 && a2.y > a1.y) || (line.dy < 0 && a2.y < a1.y);
      }
    } else {
      seg.planeIndex = int32_t(planes_.size());
      seg.alongPlane = true;
      const double dx = x2 - x1, dy = y2 - y1;
      bucket.push_back({x1, y1, dx, dy, dx * dx + dy * dy, seg.planeIndex});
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
