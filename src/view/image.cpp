// Scanline filling by pixel centres and distance-tested segments.
#include "view/image.h"

#include <algorithm>
#include <cmath>

namespace brennic {

Image::Image(int w, int h, Rgb fill) : width(w), height(h), rgb(size_t(w) * size_t(h) * 3) {
  for (size_t i = 0; i < rgb.size(); i += 3) {
    rgb[i] = fill.r;
    rgb[i + 1] = fill.g;
    rgb[i + 2] = fill.b;
  }
}

Rgb Image::At(int x, int y) const {
  size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
  return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

void Image::Set(int x, int y, Rgb c) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
  rgb[i] = c.r;
  rgb[i + 1] = c.g;
  rgb[i + 2] = c.b;
}

namespace {

// A pixel index or end, kept in 0..size (NaN gives 0).
int ClampIndex(double value, int size) {
  if (!(value > 0)) return 0;
  if (value > size) return size;
  return int(value);
}

// The first pixel index whose centre is at or past `x`, in 0..size.
int FirstCentreFrom(double x, int size) { return ClampIndex(std::ceil(x - 0.5), size); }

}  // namespace

void ForEachPixelInside(int width, int height, std::span<const Point2> polygon,
                        const std::function<void(int x, int y)>& paint) {
  if (polygon.size() < 3) return;
  double top = polygon[0].y, bottom = polygon[0].y;
  for (const Point2& p : polygon) {
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  int firstRow = FirstCentreFrom(top, height);
  int endRow = FirstCentreFrom(bottom, height);
  std::vector<double> crossings;
  for (int row = firstRow; row < endRow; ++row) {
    const double y = row + 0.5;
    crossings.clear();
    for (size_t k = 0; k < polygon.size(); ++k) {
      Point2 a = polygon[k], b = polygon[(k + 1) % polygon.size()];
      // Half-open in y, so a vertex on the row counts once.
      if ((a.y <= y) == (b.y <= y)) continue;
      // The same edge seen from its other polygon must give the same x.
      if (b.y < a.y) std::swap(a, b);
      crossings.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
    }
    std::sort(crossings.begin(), crossings.end());
    for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
      int from = FirstCentreFrom(crossings[k], width);
      int to = FirstCentreFrom(crossings[k + 1], width);
      for (int x = from; x < to; ++x) paint(x, row);
    }
  }
}

bool PolygonContains(std::span<const Point2> polygon, Point2 point) {
  int crossingsLeft = 0;
  for (size_t k = 0; k < polygon.size(); ++k) {
    Point2 a = polygon[k], b = polygon[(k + 1) % polygon.size()];
    if ((a.y <= point.y) == (b.y <= point.y)) continue;
    if (b.y < a.y) std::swap(a, b);
    double x = a.x + (point.y - a.y) * (b.x - a.x) / (b.y - a.y);
    // A crossing at the point's x is a left edge, which the point belongs to.
    if (x <= point.x) ++crossingsLeft;
  }
  return crossingsLeft % 2 == 1;
}

void DrawSegment(Image& image, Point2 a, Point2 b, double width, Rgb colour) {
  const double r = width / 2;
  int x0 = ClampIndex(std::floor(std::min(a.x, b.x) - r), image.width);
  int x1 = ClampIndex(std::ceil(std::max(a.x, b.x) + r), image.width);
  int y0 = ClampIndex(std::floor(std::min(a.y, b.y) - r), image.height);
  int y1 = ClampIndex(std::ceil(std::max(a.y, b.y) + r), image.height);
  const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      double px = x + 0.5 - a.x, py = y + 0.5 - a.y;
      double t = length2 > 0 ? std::clamp((px * dx + py * dy) / length2, 0.0, 1.0) : 0.0;
      double ex = px - t * dx, ey = py - t * dy;
      if (ex * ex + ey * ey <= r * r) image.Set(x, y, colour);
    }
  }
}

void DrawDot(Image& image, Point2 centre, double radius, Rgb colour) {
  DrawSegment(image, centre, centre, 2 * radius, colour);
}

}  // namespace brennic
