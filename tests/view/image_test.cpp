// Pixel rules of the drawings: polygons that tile an area paint each pixel
// centre in it exactly once and none outside it; the point test agrees with
// the fill; a segment paints what lies within half its width.
#include "view/image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace brennic {
namespace {

using Polygon = std::vector<Point2>;

struct Tiling {
  const char* name;
  std::vector<Polygon> pieces;  // together the square (2.25, 1.75) - (29.5, 30.25)
};

std::vector<Tiling> Tilings() {
  const Point2 a{2.25, 1.75}, b{29.5, 1.75}, c{29.5, 30.25}, d{2.25, 30.25};
  const Point2 inner{13.3, 17.6}, topCut{15.5, 1.75}, bottomCut{18.0, 30.25};
  return {
      {"whole square", {{a, b, c, d}}},
      {"two triangles", {{a, b, c}, {a, c, d}}},
      {"fan around an inner point",
       {{a, topCut, inner},
        {topCut, b, inner},
        {b, c, inner},
        {c, bottomCut, inner},
        {bottomCut, d, inner},
        {d, a, inner}}},
      // A cut along a pixel edge and one through pixel centres.
      {"cut at x = 16", {{a, {16, 1.75}, {16, 30.25}, d}, {{16, 1.75}, b, c, {16, 30.25}}}},
      {"cut at y = 10.5", {{a, b, {29.5, 10.5}, {2.25, 10.5}}, {{2.25, 10.5}, {29.5, 10.5}, c, d}}},
  };
}

TEST(PolygonFill, TilesPaintEveryCentreOnce) {
  for (const Tiling& tiling : Tilings()) {
    SCOPED_TRACE(tiling.name);
    std::vector<int> count(32 * 32);
    for (const Polygon& piece : tiling.pieces)
      ForEachPixelInside(32, 32, piece, [&](int x, int y) { ++count[size_t(y * 32 + x)]; });
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        double cx = x + 0.5, cy = y + 0.5;
        bool inside = cx >= 2.25 && cx < 29.5 && cy >= 1.75 && cy < 30.25;
        ASSERT_EQ(count[size_t(y * 32 + x)], inside ? 1 : 0) << "pixel " << x << ", " << y;
      }
    }
  }
}

TEST(PolygonFill, PointTestAgreesWithTheFill) {
  std::vector<Polygon> polygons = {
      // Concave (an L), one with a vertex on a pixel centre, one partly off the picture.
      {{1, 1}, {1, 20}, {8.5, 20}, {8.5, 8.5}, {20, 8.5}, {20, 1}},
      {{4.5, 3.5}, {18.5, 6.5}, {10.5, 17.5}},
      {{-5, -5}, {12, -3}, {30, 40}},
  };
  for (size_t k = 0; k < polygons.size(); ++k) {
    SCOPED_TRACE(k);
    std::vector<bool> filled(24 * 24);
    ForEachPixelInside(24, 24, polygons[k], [&](int x, int y) {
      ASSERT_TRUE(x >= 0 && x < 24 && y >= 0 && y < 24);
      filled[size_t(y * 24 + x)] = true;
    });
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x)
        ASSERT_EQ(filled[size_t(y * 24 + x)], PolygonContains(polygons[k], {x + 0.5, y + 0.5}))
            << "pixel " << x << ", " << y;
  }
}

TEST(SegmentDrawing, PaintsWithinHalfTheWidth) {
  const struct {
    Point2 a, b;
    double width;
  } cases[] = {{{3, 10}, {20, 10}, 2}, {{4.2, 3.1}, {17.8, 19.6}, 3}, {{9.5, 9.5}, {9.5, 9.5}, 6}};
  for (const auto& c : cases) {
    Image image(24, 24);
    DrawSegment(image, c.a, c.b, c.width, {255, 1, 2});
    for (int y = 0; y < 24; ++y) {
      for (int x = 0; x < 24; ++x) {
        double px = x + 0.5 - c.a.x, py = y + 0.5 - c.a.y, dx = c.b.x - c.a.x, dy = c.b.y - c.a.y;
        double length2 = dx * dx + dy * dy;
        double t = length2 == 0 ? 0 : std::clamp((px * dx + py * dy) / length2, 0.0, 1.0);
        double distance = std::hypot(px - t * dx, py - t * dy);
        if (std::fabs(distance - c.width / 2) < 1e-9) continue;
        ASSERT_EQ(image.At(x, y) == (Rgb{255, 1, 2}), distance < c.width / 2)
            << "pixel " << x << ", " << y;
      }
    }
  }
  // A horizontal segment of width 2 on a pixel edge covers the two rows beside it.
  Image image(8, 8);
  DrawSegment(image, {1, 4}, {7, 4}, 2, {9, 9, 9});
  for (int y = 0; y < 8; ++y) EXPECT_EQ(image.At(3, y) == (Rgb{9, 9, 9}), y == 3 || y == 4) << y;
}

}  // namespace
}  // namespace brennic
