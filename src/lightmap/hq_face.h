// Where a texel of the high-quality bake samples its surface: a texel centre
// outside the face moves to the nearest point inside it, a little in from
// the border, so that no sample lies in a neighbour's room or in the void.
#pragma once

#include <vector>

#include "lightmap/surface.h"

namespace brennic {

// The axis the texel layout projects the surface along: the largest
// component of the normal, x before y before z on ties.
int DominantAxis(Vec3 n);

struct FaceSample {
  Vec3 point;
  bool valid = false;  // false for a face of no area
};

class FacePolygon {
 public:
  FacePolygon() = default;
  // `margin`: how far inside the border a moved sample lands.
  FacePolygon(const Surface& surface, float margin);

  // The point of the face nearest to `centre` (a point on the surface's
  // plane) that lies at least the margin inside every edge, or the face's
  // centre where the face is narrower than twice the margin.
  FaceSample Nearest(Vec3 centre) const;

 private:
  struct Edge {
    float x, y;    // start, in the plane's two free axes
    float nx, ny;  // unit normal into the face
  };
  float Inside(const Edge& e, float x, float y) const {
    return (x - e.x) * e.nx + (y - e.y) * e.ny;
  }
  Vec3 Lift(float x, float y) const;

  Plane plane_;
  int axis_ = 2;                // the dominant axis of the normal, solved from the plane
  int first_ = 0, second_ = 1;  // the two free axes
  float margin_ = 0;
  std::vector<Edge> edges_;
  float centreX_ = 0, centreY_ = 0;
};

}  // namespace brennic
