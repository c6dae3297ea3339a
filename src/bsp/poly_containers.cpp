// Polyobject containers: the loop of segs around each polyobject's spawn
// spot is numbered, so that partition scoring can keep it whole.
#include <cstdlib>

#include "bsp/bsp_builder.h"
#include "bsp/geometry.h"

namespace brennic {

namespace {
constexpr int32_t kStartLine = 1;     // args[0] = polyobject number
constexpr int32_t kExplicitLine = 5;  // args[0] = polyobject number
}  // namespace

void BspBuilder::MarkPolyContainers(const std::vector<PolySpot>& spawnSpots,
                                    const std::vector<PolySpot>& anchorSpots) {
  int32_t loop = 1;
  for (const PolySpot& spot : spawnSpots) {
    FixedBox box;
    if (!PolyBounds(spot.polynum, box)) continue;
    const PolySpot* anchor = nullptr;
    for (const PolySpot& a : anchorSpots) {
      if (a.polynum == spot.polynum) {
        anchor = &a;
        break;
      }
    }
    if (!anchor) continue;

    // The polyobject's centre moved to its spawn spot.
    int64_t cx =
        int64_t(box.left) + (int64_t(box.right) - box.left) / 2 + (int64_t(spot.x) - anchor->x);
    int64_t cy =
        int64_t(box.bottom) + (int64_t(box.top) - box.bottom) / 2 + (int64_t(spot.y) - anchor->y);

    // Cast a ray toward +x; the nearest seg facing the centre contains it.
    int32_t kept = -1;
    double keptDistance = 0;
    for (size_t i = 0; i < segs_.size(); ++i) {
      const BuildSeg& seg = segs_[i];
      const BuildVertex& a = vertices_[size_t(seg.v1)];
      const BuildVertex& b = vertices_[size_t(seg.v2)];
      if (a.y == b.y) continue;
      if (!((cy >= a.y && cy <= b.y) || (cy >= b.y && cy <= a.y))) continue;
      double ox = a.x, oy = a.y, dx = double(b.x) - a.x, dy = double(b.y) - a.y;
      double c = CrossValue(ox, oy, dx, dy, double(cx), double(cy));
      if (!(NearLine(c, dx * dx + dy * dy) || c > 0)) continue;
      double t = std::trunc((double(cy) - a.y) / dy * -1073741824.0);
      double u = std::trunc(t * dx * (1.0 / 1073741824.0));
      double d = a.x - u - spot.x;
      if (d < 0) continue;
      if (kept < 0 || d < keptDistance) {
        kept = int32_t(i);
        keptDistance = d;
      }
    }
    if (kept >= 0 && segs_[size_t(kept)].polyLoop == 0) {
      MarkLoop(kept, loop);
      ++loop;
    }
  }
}

// Follows the container's boundary from `first`: at each end the next seg of
// the same front sector that turns least to the left.
void BspBuilder::MarkLoop(int32_t first, int32_t loop) {
  const int32_t sector = segs_[size_t(first)].frontSector;
  int32_t seg = first;
  while (true) {
    segs_[size_t(seg)].polyLoop = loop;
    const BuildSeg& here = segs_[size_t(seg)];
    int32_t best = -1;
    uint32_t bestTurn = 0;
    for (int32_t s = vertices_[size_t(here.v2)].firstStarting; s >= 0;
         s = segs_[size_t(s)].nextStarting) {
      const BuildSeg& next = segs_[size_t(s)];
      if (next.frontSector != sector) continue;
      uint32_t turn = next.angle - here.angle + 0x80000000u;
      // A tie keeps the first seg of the starting list.
      if (turn != 0 && (best < 0 || turn < bestTurn)) {
        best = s;
        bestTurn = turn;
      }
    }
    if (best < 0 || segs_[size_t(best)].polyLoop != 0) return;
    seg = best;
  }
}

// The polyobject's box: the chain from its start line, or else all of its
// explicit lines.
bool BspBuilder::PolyBounds(int32_t number, FixedBox& box) const {
  box = FixedBox();
  auto lineOf = [&](const BuildSeg& seg) -> const Linedef& {
    return map_.LineList[size_t(seg.linedef)];
  };
  for (size_t i = 0; i < segs_.size(); ++i) {
    const Linedef& line = lineOf(segs_[i]);
    if (line.special != kStartLine || line.args[0] != number) continue;
    const BuildVertex& start = vertices_[size_t(segs_[i].v1)];
    int32_t seg = int32_t(i);
    for (size_t visited = 1;; ++visited) {
      const BuildSeg& s = segs_[size_t(seg)];
      box.Add(vertices_[size_t(s.v1)].x, vertices_[size_t(s.v1)].y);
      box.Add(vertices_[size_t(s.v2)].x, vertices_[size_t(s.v2)].y);
      if (visited >= segs_.size()) break;
      const BuildVertex& end = vertices_[size_t(s.v2)];
      if (end.firstStarting < 0) break;
      if (end.x == start.x && end.y == start.y) break;
      seg = end.firstStarting;
    }
    return true;
  }
  bool found = false;
  for (const BuildSeg& seg : segs_) {
    const Linedef& line = lineOf(seg);
    if (line.special != kExplicitLine || line.args[0] != number) continue;
    box.Add(vertices_[size_t(seg.v1)].x, vertices_[size_t(seg.v1)].y);
    box.Add(vertices_[size_t(seg.v2)].x, vertices_[size_t(seg.v2)].y);
    found = true;
  }
  return found;
}

}  // namespace brennic
