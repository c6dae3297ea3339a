// An 8-bit RGB picture in memory, row 0 at the top, and the few ways the
// drawings paint it: a polygon filled pixel by pixel, a thick segment, a dot.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace brennic {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

struct Image {
  Image() = default;
  Image(int w, int h, Rgb fill = {});

  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // width * height * 3, row by row

  Rgb At(int x, int y) const;
  void Set(int x, int y, Rgb c);  // outside the picture: ignored
};

// A point of the plane. In a picture's pixel units x runs to the right and y
// down from the top left corner of the first pixel, so pixel (i, j) has its
// centre at (i + 0.5, j + 0.5); on the map it is in map units.
struct Point2 {
  double x = 0, y = 0;
};

// Calls `paint` for every pixel of the picture whose centre lies inside the
// polygon (even-odd rule). Centres on a left or top edge belong to the
// polygon, those on a right or bottom edge do not, so polygons that share
// edges share no pixel and leave none out between them.
void ForEachPixelInside(int width, int height, std::span<const Point2> polygon,
                        const std::function<void(int x, int y)>& paint);

// The same rule for one point in the polygon's own units.
bool PolygonContains(std::span<const Point2> polygon, Point2 point);

// Every pixel whose centre lies within width / 2 of the segment.
void DrawSegment(Image& image, Point2 a, Point2 b, double width, Rgb colour);
// Every pixel whose centre lies within `radius` of `centre`.
void DrawDot(Image& image, Point2 centre, double radius, Rgb colour);

}  // namespace brennic
