// Fills first, then the line-less segs, then the map's lines.
#include "view/subsector_drawing.h"

#include <cmath>

namespace brennic {
namespace {

// h in 0..1, s and v in 0..1.
Rgb FromHsv(double h, double s, double v) {
  // The whole part of h * 6 picks one of six hue sectors and the fraction is the place within it;
  // % 6 takes h = 1 back to sector 0.
  double sector = h * 6;
  int i = int(sector) % 6;
  double f = sector - std::floor(sector);
  // Across a sector one channel stays at v and one at p, while the third falls along q or rises
  // along t.
  double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  // These are already sector 0's values, which is why the default case changes nothing.
  double r = v, g = t, b = p;
  switch (i) {
    case 1:
      r = q, g = v, b = p;
      break;
    case 2:
      r = p, g = v, b = t;
      break;
    case 3:
      r = p, g = q, b = v;
      break;
    case 4:
      r = t, g = p, b = v;
      break;
    case 5:
      r = v, g = p, b = q;
      break;
    default:
      break;
  }
  auto byte = [](double c) { return uint8_t(std::lround(c * 255)); };
  return {byte(r), byte(g), byte(b)};
}

void DrawSeg(Image& image, const DecodedGLTree& tree, const GLSeg& seg, const MapFrame& frame,
             double width, Rgb colour) {
  Point2 a = TreeVertex(tree, seg.v1), b = TreeVertex(tree, seg.v2);
  DrawSegment(image, frame.ToPixel(a.x, a.y), frame.ToPixel(b.x, b.y), width, colour);
}

}  // namespace

// The sign of partner splits the line-less segs without overlap. Segs on a linedef match neither
// test, and DrawSubsectors leaves them to DrawMapLines.
bool IsMiniseg(const GLSeg& seg) { return seg.linedef < 0 && seg.partner >= 0; }
bool IsGapSeg(const GLSeg& seg) { return seg.linedef < 0 && seg.partner < 0; }

Rgb SubsectorColour(size_t subsector) {
  // Golden-ratio steps of hue; two brightness levels so that equal hues
  // far apart in number still differ from a neighbour.
  double hue = std::fmod(double(subsector) * 0.6180339887498949, 1.0);
  // Subsector 1 has hue 0.618, so sector 3, and becomes (83, 112, 184). With saturation 0.55 the
  // lowest channel is about 103 for even numbers and 83 for odd ones, which keeps fills apart from
  // black, the dark miniseg grey and pure red.
  double value = subsector % 2 ? 0.72 : 0.9;
  return FromHsv(hue, 0.55, value);
}

void DrawMapLines(Image& image, const MapData& records, const MapFrame& frame, Rgb oneSided,
                  double oneSidedWidth, Rgb twoSided, double twoSidedWidth) {
  const size_t vertexCount = records.VertexList.size();
  // Two-sided first, so that a wall drawn over them stays whole.
  for (int pass = 0; pass < 2; ++pass) {
    for (const Linedef& line : records.LineList) {
      // A line with a vertex index outside the list is skipped, since both indexes are used
      // unchecked below.
      if (line.v1 < 0 || line.v2 < 0 || size_t(line.v1) >= vertexCount ||
          size_t(line.v2) >= vertexCount)
        continue;
      // Both sides must be present; a line with just a back side is drawn as one-sided.
      const bool twoSidedLine = line.sidefront >= 0 && line.sideback >= 0;
      if (twoSidedLine != (pass == 0)) continue;
      const Vertex& a = records.VertexList[size_t(line.v1)];
      const Vertex& b = records.VertexList[size_t(line.v2)];
      // The records hold fixed-point coordinates with 65536 to the unit, so 98304 becomes 1.5.
      // Tree vertices go to ToPixel undivided.
      DrawSegment(image, frame.ToPixel(a.x / 65536.0, a.y / 65536.0),
                  frame.ToPixel(b.x / 65536.0, b.y / 65536.0),
                  twoSidedLine ? twoSidedWidth : oneSidedWidth, twoSidedLine ? twoSided : oneSided);
    }
  }
}

Image DrawSubsectors(const DecodedOutputMap& map, const MapFrame& frame) {
  Image image(frame.width, frame.height, kBackground);
  const DecodedGLTree& tree = map.tree;
  // Fills come first because each later layer paints over them. Where outlines overlap, the
  // higher-numbered subsector keeps the pixel.
  for (size_t i = 0; i < tree.subsectors.size(); ++i) {
    const Rgb colour = SubsectorColour(i);
    ForEachPixelInside(image.width, image.height, SubsectorOutline(tree, i, frame),
                       [&](int x, int y) { image.Set(x, y, colour); });
  }
  for (const GLSeg& seg : tree.segs)
    if (IsMiniseg(seg)) DrawSeg(image, tree, seg, frame, kMinisegWidth, kMiniseg);
  // A second pass over the segs, so that no miniseg later in the list covers a red mark.
  for (const GLSeg& seg : tree.segs) {
    if (!IsGapSeg(seg)) continue;
    DrawSeg(image, tree, seg, frame, kGapSegWidth, kGapSeg);
    for (int32_t end : {seg.v1, seg.v2}) {
      Point2 p = TreeVertex(tree, end);
      DrawDot(image, frame.ToPixel(p.x, p.y), kGapDotRadius, kGapSeg);
    }
  }
  DrawMapLines(image, map.records, frame, kOneSidedLine, kOneSidedWidth, kTwoSidedLine,
               kTwoSidedWidth);
  return image;
}

}  // namespace brennic
