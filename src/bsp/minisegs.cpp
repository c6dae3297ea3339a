// Minisegs along a partition: between two consecutive vertices on it, a pair
// of line-less segs is added where open space lies on both sides, so that
// each side's region stays closed.
#include <cstdio>

#include "base/console.h"
#include "bsp/bsp_builder.h"
#include "bsp/geometry.h"

namespace brennic {

namespace {

int16_t MapUnits(Fixed v) { return int16_t(v >> 16); }

constexpr uint32_t kAlongPartition = 5000;  // binary angle units

}  // namespace

void BspBuilder::CloseGaps(const Partition& p, int32_t chosenSeg, SegSet& front, SegSet& back) {
  for (int32_t i = 1; i < crossings_.Size(); ++i) {
    const int32_t prev = crossings_.At(i - 1).vertex;
    const int32_t here = crossings_.At(i).vertex;
    int32_t fseg = GapStartSeg(p.dx, p.dy, prev, here);
    if (fseg < 0) continue;
    int32_t bseg = GapStartSeg(-p.dx, -p.dy, here, prev);
    if (bseg < 0) continue;
    if (GapEndSeg(p.dx, p.dy, here) < 0 || GapEndSeg(-p.dx, -p.dy, prev) < 0) continue;

    int32_t fnew = NewMiniseg(prev, here, -1, chosenSeg);
    segs_[size_t(fnew)].next = front.head;
    front.head = fnew;
    int32_t bnew = NewMiniseg(here, prev, fnew, chosenSeg);
    segs_[size_t(bnew)].next = back.head;
    back.head = bnew;

    const int32_t f = segs_[size_t(fseg)].frontSector;
    const int32_t b = segs_[size_t(bseg)].frontSector;
    segs_[size_t(fnew)].frontSector = f;
    segs_[size_t(fnew)].backSector = b;
    segs_[size_t(bnew)].frontSector = b;
    segs_[size_t(bnew)].backSector = f;
    if (showWarnings_ && f != b && f != segs_[size_t(fseg)].backSector &&
        b != segs_[size_t(bseg)].backSector) {
      const BuildVertex& a = vertices_[size_t(prev)];
      const BuildVertex& c = vertices_[size_t(here)];
      ConsolePrintf("Sectors %d at (%d,%d) and %d at (%d,%d) don't match.\n", f, MapUnits(a.x),
                    MapUnits(a.y), b, MapUnits(c.x), MapUnits(c.y));
    }
  }
}

// Looking from `vertex` along (dx, dy): the seg ending at the vertex that
// bounds the open space there, or -1 when no space is open (a seg already
// spans the gap to `other`, or one starts inside the angle).
int32_t BspBuilder::GapStartSeg(int64_t dx, int64_t dy, int32_t vertex, int32_t other) {
  const double ddx = double(dx), ddy = double(dy);
  const uint32_t along = BinaryAngle(ddx, ddy);
  const double ox = X(vertex), oy = Y(vertex);
  int32_t best = -1;
  uint32_t bestDiff = 0xFFFFFFFFu;
  for (int32_t s = vertices_[size_t(vertex)].firstEnding; s >= 0; s = segs_[size_t(s)].nextEnding) {
    const BuildSeg& seg = segs_[size_t(s)];
    uint32_t diff = along - AngleFromEnd(s, 1);
    if (diff < kAlongPartition && PointNearLine(ox, oy, ddx, ddy, X(seg.v1), Y(seg.v1))) continue;
    if (diff <= bestDiff) {
      best = s;
      bestDiff = diff;
    }
  }
  if (best < 0) return -1;
  for (int32_t t = vertices_[size_t(vertex)].firstStarting; t >= 0;
       t = segs_[size_t(t)].nextStarting) {
    const BuildSeg& seg = segs_[size_t(t)];
    if (seg.v2 == other) return -1;
    if (uint32_t(along - AngleFromEnd(t, 0)) < bestDiff && seg.partner != best) return -1;
  }
  return best;
}

// At `vertex`, the seg starting there that bounds the open space seen when
// arriving along (dx, dy), or -1 when there is none.
int32_t BspBuilder::GapEndSeg(int64_t dx, int64_t dy, int32_t vertex) {
  const double ddx = double(dx), ddy = double(dy);
  const uint32_t along = BinaryAngle(ddx, ddy);
  const double ox = X(vertex), oy = Y(vertex);
  auto fromReversed = [&](int32_t seg, int end) {
    return uint32_t(AngleFromEnd(seg, end) - along + 0x80000000u);
  };
  int32_t best = -1;
  uint32_t bestDiff = 0xFFFFFFFFu;
  for (int32_t t = vertices_[size_t(vertex)].firstStarting; t >= 0;
       t = segs_[size_t(t)].nextStarting) {
    const BuildSeg& seg = segs_[size_t(t)];
    uint32_t diff = fromReversed(t, 0);
    if (diff < kAlongPartition && PointNearLine(ox, oy, ddx, ddy, X(seg.v2), Y(seg.v2))) continue;
    if (diff <= bestDiff) {
      best = t;
      bestDiff = diff;
    }
  }
  if (best < 0) return -1;
  for (int32_t s = vertices_[size_t(vertex)].firstEnding; s >= 0; s = segs_[size_t(s)].nextEnding) {
    const BuildSeg& seg = segs_[size_t(s)];
    if (fromReversed(s, 1) < bestDiff && seg.partner != best) return -1;
  }
  return best;
}

// The gap tests look at every seg around a vertex, where many segs meet
// again and again; each end's angle is worked out once per seg and cut.
// `end` 0: from v1 towards v2 (at a vertex the seg starts from); 1: from v2
// towards v1 (at the vertex it ends at).
uint32_t BspBuilder::AngleFromEnd(int32_t seg, int end) {
  if (endAngles_.size() < 2 * segs_.size()) endAngles_.resize(2 * segs_.size(), kUnknownAngle);
  uint32_t& angle = endAngles_[2 * size_t(seg) + size_t(end)];
  if (angle == kUnknownAngle) {
    const BuildSeg& s = segs_[size_t(seg)];
    const int32_t from = end == 0 ? s.v1 : s.v2, to = end == 0 ? s.v2 : s.v1;
    angle = BinaryAngle(X(to) - X(from), Y(to) - Y(from));
  }
  return angle;
}

}  // namespace brennic
