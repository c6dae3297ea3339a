// The frame of a top-down drawing and the subsector loops it draws.
#include "view/map_frame.h"

#include <algorithm>
#include <cmath>

namespace brennic {

// Converts between map units and picture pixels, and reads subsector loops out of the tree in
// either unit. FrameMap derives the origin and scale that both conversions rely on, so a frame
// comes from it before outlines are built. Subtracting y from maxY turns north up, since picture
// rows count downwards.
Point2 MapFrame::ToPixel(double x, double y) const {
  return {(x - minX) * scale + kFrameMargin, (maxY - y) * scale + kFrameMargin};
}

// Inverse of ToPixel at the pixel's middle: with minX 0 and scale 0.5, pixel 8 lies at x = 0.5 /
// 0.5 = 1.
void MapFrame::PixelCentre(int px, int py, double& x, double& y) const {
  x = minX + (px + 0.5 - kFrameMargin) / scale;
  y = maxY - (py + 0.5 - kFrameMargin) / scale;
}

MapFrame FrameMap(const DecodedOutputMap& map, int maxSide) {
  double lowX = 0, highX = 0, lowY = 0, highY = 0;
  bool any = false;
  auto add = [&](const std::vector<Vertex>& vertices) {
    for (const Vertex& v : vertices) {
      double x = v.x / 65536.0, y = v.y / 65536.0;
      // The first vertex seeds the bounds; otherwise the origin would always be inside them.
      if (!any) {
        lowX = highX = x;
        lowY = highY = y;
        any = true;
      }
      lowX = std::min(lowX, x);
      highX = std::max(highX, x);
      lowY = std::min(lowY, y);
      highY = std::max(highY, y);
    }
  };
  add(map.records.VertexList);
  add(map.tree.vertices);

  MapFrame frame;
  frame.minX = lowX;
  frame.maxY = highY;
  // At least 1, so a map with one vertex or none does not divide by zero.
  const double extent = std::max({highX - lowX, highY - lowY, 1.0});
  // With maxSide 1024, 1008 pixels remain: an extent of 4032 gives scale 0.25, while 500 stays at
  // 1.
  frame.scale = std::min(1.0, std::max(1, maxSide - 2 * kFrameMargin) / extent);
  // Less a hair, so that a scale that rounds up leaves no extra column.
  frame.width = int(std::ceil((highX - lowX) * frame.scale - 1e-9)) + 2 * kFrameMargin;
  frame.height = int(std::ceil((highY - lowY) * frame.scale - 1e-9)) + 2 * kFrameMargin;
  return frame;
}

Point2 TreeVertex(const DecodedGLTree& tree, int32_t index) {
  const Vertex& v = tree.vertices[size_t(index)];
  return {v.x / 65536.0, v.y / 65536.0};
}

std::vector<Point2> SubsectorLoop(const DecodedGLTree& tree, size_t subsector) {
  const Subsector& leaf = tree.subsectors[subsector];
  std::vector<Point2> loop;
  for (int32_t k = 0; k < leaf.segCount; ++k)
    loop.push_back(TreeVertex(tree, tree.segs[size_t(leaf.firstSeg + k)].v1));
  return loop;
}

std::vector<Point2> SubsectorOutline(const DecodedGLTree& tree, size_t subsector,
                                     const MapFrame& frame) {
  std::vector<Point2> outline = SubsectorLoop(tree, subsector);
  for (Point2& p : outline) p = frame.ToPixel(p.x, p.y);
  return outline;
}

}  // namespace brennic
