// Maps of axis-aligned rectangles: shared edges found by cutting every edge
// at the corners of the rectangles that touch it.
#include "support/rectangle_map.h"

#include <algorithm>
#include <map>
#include <utility>

namespace brennic::test {

// Sectors are added first and in the order of `rects`, so that a rectangle's index also serves as
// its sector number. The corner order below runs clockwise only when x1 < x2 and y1 < y2.
MapBuilder RectangleMap(const std::vector<Rect>& rects) {
  MapBuilder m;
  std::map<std::pair<int, int>, int> vertexAt;
  // One vertex per coordinate pair, so that lines meeting at a corner share it.
  auto vertex = [&](int x, int y) {
    auto [it, added] = vertexAt.try_emplace({x, y}, 0);
    if (added) it->second = m.Vertex(x, y);
    return it->second;
  };
  for (const Rect& r : rects) m.Sector(r.sector);
  for (size_t n = 0; n < rects.size(); ++n) {
    const Rect& r = rects[n];
    // Clockwise, so that the front side (on the right) faces inward.
    const int corners[5][2] = {
        {r.x1, r.y1}, {r.x1, r.y2}, {r.x2, r.y2}, {r.x2, r.y1}, {r.x1, r.y1}};
    for (int e = 0; e < 4; ++e) {
      int ax = corners[e][0], ay = corners[e][1], bx = corners[e + 1][0], by = corners[e + 1][1];
      bool vertical = ax == bx;
      int fixed = vertical ? ax : ay, from = vertical ? ay : ax, to = vertical ? by : bx;
      // An edge from 0 to 128 touched by a corner at 64 gives the pieces 0-64 and 64-128.
      std::vector<int> cuts = {from, to};
      for (const Rect& q : rects) {
        for (int c : vertical ? std::vector<int>{q.y1, q.y2} : std::vector<int>{q.x1, q.x2}) {
          bool onLine =
              vertical ? (q.x1 == fixed || q.x2 == fixed) : (q.y1 == fixed || q.y2 == fixed);
          if (onLine && c > std::min(from, to) && c < std::max(from, to)) cuts.push_back(c);
        }
      }
      std::sort(cuts.begin(), cuts.end());
      // Sorting loses the direction of edges that run downward or leftward; without this their
      // front would face outward.
      if (from > to) std::reverse(cuts.begin(), cuts.end());
      for (size_t k = 0; k + 1 < cuts.size(); ++k) {
        int a = cuts[k], b = cuts[k + 1], lo = std::min(a, b), hi = std::max(a, b);
        int other = -1;
        for (size_t q = 0; q < rects.size(); ++q) {
          const Rect& o = rects[q];
          if (q == n) continue;
          // A neighbour must lie across the edge and span the whole piece: at this rectangle's
          // left edge only another's right edge counts.
          bool touches =
              vertical
                  ? ((o.x1 == fixed || o.x2 == fixed) && o.x1 != o.x2 &&
                     (fixed == r.x1 ? o.x2 == fixed : o.x1 == fixed) && o.y1 <= lo && hi <= o.y2)
                  : ((fixed == r.y1 ? o.y2 == fixed : o.y1 == fixed) && o.x1 <= lo && hi <= o.x2);
          if (touches) other = int(q);
        }
        // The lower-numbered rectangle makes the shared line and is its front: 0 and 1 get one
        // line, made while n is 0.
        if (other >= 0 && size_t(other) < n) continue;  // made from the other side
        int v1 = vertical ? vertex(fixed, a) : vertex(a, fixed);
        int v2 = vertical ? vertex(fixed, b) : vertex(b, fixed);
        if (other < 0) {
          m.Line(v1, v2, m.Side(int(n)));
        } else {
          int front = m.Side(int(n), "-"), back = m.Side(other, "-");
          for (int side : {front, back})
            m.sides[size_t(side)].top = m.sides[size_t(side)].bottom = "STARTAN2";
          m.Line(v1, v2, front, back);
        }
      }
    }
  }
  return m;
}

}  // namespace brennic::test
