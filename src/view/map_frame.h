// Where a top-down drawing puts the map: its vertices' bounds scaled to fit
// the picture, north up, with a margin, and the subsector outlines in
// pixel units.
#pragma once

#include <cstddef>
#include <vector>

#include "output/output_map_decoder.h"
#include "view/image.h"

namespace brennic {

inline constexpr int kFrameMargin = 8;      // pixels around the map
inline constexpr int kMaxFrameSide = 1024;  // pixels, margins included

struct MapFrame {
  double minX = 0, maxY = 0;  // map units at the margin's inner corner (top left)
  double scale = 1;           // pixels per map unit
  int width = 0, height = 0;

  Point2 ToPixel(double x, double y) const;
  // The map position of pixel (px, py)'s centre.
  void PixelCentre(int px, int py, double& x, double& y) const;
};

// The bounds of the map's vertices and of its tree's, at most one pixel per
// map unit and at most `maxSide` pixels along the longer side.
MapFrame FrameMap(const DecodedOutputMap& map, int maxSide = kMaxFrameSide);

// Map units of a vertex of the tree.
Point2 TreeVertex(const DecodedGLTree& tree, int32_t index);
// The subsector's loop, the start of each seg in order, in map units.
std::vector<Point2> SubsectorLoop(const DecodedGLTree& tree, size_t subsector);
// The same in pixel units.
std::vector<Point2> SubsectorOutline(const DecodedGLTree& tree, size_t subsector,
                                     const MapFrame& frame);

}  // namespace brennic
