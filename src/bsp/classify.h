// Which side of a partition a seg lies on. Inline: partition scoring runs
// this for every seg of a set and every candidate line.
#pragma once

#include <algorithm>
#include <cmath>

#include "bsp/bsp_types.h"
#include "bsp/geometry.h"

namespace brennic {

// A partition in doubles, with bounds that settle the near-line test
// without a division except within a hair of its limit.
struct PartitionLine {
  double x, y, dx, dy, len2;
  double nearBelow, nearAbove;
  double farFromLine;   // a cross value beyond this, either way, is off the line
  double onLineSquare;  // a cross value whose square is below this is on the line

  explicit PartitionLine(const Partition& p)
      : x(p.x), y(p.y), dx(double(p.dx)), dy(double(p.dy)), len2(dx * dx + dy * dy) {
    const double limit = kNearDistanceSquared * len2;
    nearBelow = limit * (1 - 1e-12);
    nearAbove = limit * (1 + 1e-12);
    farFromLine = std::min(kFarCross, std::sqrt(nearAbove) * (1 + 1e-9));
    onLineSquare = std::min(nearBelow, kFarCross * kFarCross * (1 - 1e-9));
  }

  double Cross(double px, double py) const { return CrossValue(x, y, dx, dy, px, py); }

  // -1 front, 0 on the line, +1 back for a cross value v.
  int SideOf(double v) const {
    if (std::fabs(v) < kFarCross) {
      const double square = v * v;
      if (square < nearBelow) return 0;
      if (!(square > nearAbove) && square / len2 < kNearDistanceSquared) return 0;
    }
    return v > 0 ? -1 : 1;
  }
};

inline constexpr int kFront = 0, kBack = 1, kCrossing = -1;

// kFront, kBack or kCrossing for a seg a -> b whose ends have the cross
// values e and f; sides[] receives the side of each end. A seg touching the
// line at one end lies on the side of its other end; a seg on the line is in
// front when it runs the line's way.
inline int ClassifyCross(const PartitionLine& p, double e, double f, double ax, double ay,
                         double bx, double by, int sides[2]) {
  if (e <= -kFarCross) {
    if (f <= -kFarCross) {
      sides[0] = sides[1] = 1;
      return kBack;
    }
    if (f >= kFarCross) {
      sides[0] = 1;
      sides[1] = -1;
      return kCrossing;
    }
  } else if (e >= kFarCross) {
    if (f >= kFarCross) {
      sides[0] = sides[1] = -1;
      return kFront;
    }
    if (f <= -kFarCross) {
      sides[0] = -1;
      sides[1] = 1;
      return kCrossing;
    }
  }
  sides[0] = p.SideOf(e);
  sides[1] = p.SideOf(f);
  if (sides[0] == 0 && sides[1] == 0) {
    bool front;
    if (p.dx != 0) {
      front = (p.dx > 0 && ax < bx) || (p.dx < 0 && bx < ax);
    } else {
      front = (p.dy > 0 && ay < by) || (p.dy < 0 && by < ay);
    }
    return front ? kFront : kBack;
  }
  if (sides[0] <= 0 && sides[1] <= 0) return kFront;
  if (sides[0] == -1 || sides[1] == -1) return kCrossing;
  return kBack;
}

inline int ClassifySeg(const PartitionLine& p, double ax, double ay, double bx, double by,
                       int sides[2]) {
  return ClassifyCross(p, p.Cross(ax, ay), p.Cross(bx, by), ax, ay, bx, by, sides);
}

// Where the seg a -> b crosses the line, as a fraction of the seg.
inline double SplitFraction(const PartitionLine& p, double ax, double ay, double bx, double by) {
  const double den = (bx - ax) * p.dy - (by - ay) * p.dx;
  if (den == 0) return 0;
  return ((ay - p.y) * p.dx + (p.x - ax) * p.dy) / den;
}

}  // namespace brennic
