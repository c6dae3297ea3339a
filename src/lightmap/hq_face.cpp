// The face polygon of a surface in its two free axes, and the nearest point
// inside it.
#include "lightmap/hq_face.h"

#include <cmath>

namespace brennic {

int DominantAxis(Vec3 n) {
  float x = std::fabs(n.x), y = std::fabs(n.y), z = std::fabs(n.z);
  if (x >= y && x >= z) return 0;
  if (y >= x && y >= z) return 1;
  return 2;
}

namespace {

// A wall's corners run bottom start, bottom end, top start, top end; around
// the face that is 0, 1, 3, 2.
std::vector<Vec3> Outline(const Surface& s) {
  if (IsWall(s.kind) && s.vertices.size() == 4)
    return {s.vertices[0], s.vertices[1], s.vertices[3], s.vertices[2]};
  return s.vertices;
}

}  // namespace

FacePolygon::FacePolygon(const Surface& surface, float margin)
    : plane_(surface.plane), margin_(margin) {
  axis_ = DominantAxis(surface.Normal());
  first_ = axis_ == 0 ? 1 : 0;
  second_ = axis_ == 2 ? 1 : 2;
  std::vector<Vec3> corners = Outline(surface);
  std::vector<float> xs, ys;
  for (const Vec3& c : corners) {
    float x = c[first_], y = c[second_];
    if (!xs.empty() && x == xs.back() && y == ys.back()) continue;
    xs.push_back(x);
    ys.push_back(y);
  }
  while (xs.size() > 1 && xs.front() == xs.back() && ys.front() == ys.back()) {
    xs.pop_back();
    ys.pop_back();
  }
  size_t n = xs.size();
  if (n < 3) return;
  double twiceArea = 0;
  for (size_t k = 0; k < n; ++k) {
    size_t next = (k + 1) % n;
    twiceArea += double(xs[k]) * ys[next] - double(xs[next]) * ys[k];
    centreX_ += xs[k];
    centreY_ += ys[k];
  }
  centreX_ /= float(n);
  centreY_ /= float(n);
  if (!(std::fabs(twiceArea) > 1e-6)) return;
  float turn = twiceArea > 0 ? 1.0f : -1.0f;  // inward is left of a counter-clockwise edge
  for (size_t k = 0; k < n; ++k) {
    size_t next = (k + 1) % n;
    float dx = xs[next] - xs[k], dy = ys[next] - ys[k];
    float length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 0)) continue;
    edges_.push_back({xs[k], ys[k], -dy / length * turn, dx / length * turn});
  }
}

Vec3 FacePolygon::Lift(float x, float y) const {
  Vec3 p;
  p[first_] = x;
  p[second_] = y;
  Vec3 n{plane_.a, plane_.b, plane_.c};
  p[axis_] = (plane_.d - n[first_] * x - n[second_] * y) / n[axis_];
  return p;
}

FaceSample FacePolygon::Nearest(Vec3 centre) const {
  if (edges_.empty()) return {centre, false};
  float x = centre[first_], y = centre[second_];
  // Push out of the most violated edge until none is: the nearest point of
  // the inset face wherever one or two edges bound it, as at every texel
  // beyond a side or a corner.
  for (int step = 0; step < 16; ++step) {
    const Edge* worst = nullptr;
    float worstDepth = margin_;
    for (const Edge& e : edges_) {
      float depth = Inside(e, x, y);
      if (depth < worstDepth) {
        worstDepth = depth;
        worst = &e;
      }
    }
    if (!worst) return {Lift(x, y), true};
    float push = margin_ - worstDepth;
    x += worst->nx * push;
    y += worst->ny * push;
  }
  // Half the margin is enough where the pushes go round in circles.
  bool inside = true;
  for (const Edge& e : edges_) inside = inside && Inside(e, x, y) >= 0.5f * margin_;
  if (inside) return {Lift(x, y), true};
  bool centreInside = true;
  for (const Edge& e : edges_) centreInside = centreInside && Inside(e, centreX_, centreY_) > 0;
  return {Lift(centreX_, centreY_), centreInside};
}

}  // namespace brennic
