// The sky triangles that a sun ray may first hit, so that the sun rays that
// cannot bring light are not traced. A sun ray brings light only when its
// nearest hit is a sky triangle, and most rays of a map pass nowhere near
// one.
#pragma once

#include <cstdint>
#include <vector>

#include "lightmap/scene_mesh.h"
#include "map/vec3.h"

namespace brennic {

class SunCandidates {
 public:
  // The scene must outlive the object.
  explicit SunCandidates(const SceneMesh& scene);

  // Whether a sun ray from some point of `starts` may come near a sky
  // triangle.
  bool AnyNear(const BBox& starts) const;
  // False only when the nearest hit of the sun ray from p can be no sky
  // triangle.
  bool MayHitSky(Vec3 p) const;

 private:
  struct SkyTriangle {
    Vec3 v0, v1, v2;                // in the order the collision mesh reads them
    int32_t leaf;                   // its node in the collision tree
    double lo[3] = {}, hi[3] = {};  // the leaf box grown by margin_
  };

  void BuildGrid();
  double Margin(double extent) const;
  int32_t CellX(double x) const;
  int32_t CellY(double y) const;

  const SceneMesh& scene_;
  std::vector<SkyTriangle> sky_;
  float extent_ = 0;      // the largest coordinate of the scene
  bool bounded_ = false;  // false: every ray may hit the sky
  double margin_ = 0;     // around the leaf boxes, for the segments of the scene
  // The sky triangles' leaf boxes, grown by the margin and seen along the
  // sun's direction on the plane z = 0: cell by cell, the triangles whose
  // shadow covers some of the cell.
  double gridX_ = 0, gridY_ = 0, gridMaxX_ = 0, gridMaxY_ = 0, cellSize_ = 1;
  int32_t gridWidth_ = 0, gridHeight_ = 0;
  std::vector<int32_t> cellStart_;  // gridWidth_ * gridHeight_ + 1 offsets into cellSky_
  std::vector<int32_t> cellSky_;
};

}  // namespace brennic
