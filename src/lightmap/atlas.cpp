// Skyline packing of texel rectangles onto the lightmap pages: on each page
// the lowest spot wins, the leftmost among equally low ones, and the first
// page with room takes the rectangle.
#include "lightmap/atlas.h"

#include <algorithm>

namespace brennic {
namespace {

struct Spot {
  int32_t x = -1;
  int32_t y = 0;
};

// The lowest, then leftmost, place for a rectangle `w` columns wide; x is
// -1 when the page has no column range below its top.
Spot LowestSpot(const PageSkyline& skyline, int32_t w, int32_t pageWidth, int32_t pageHeight) {
  Spot best;
  best.y = pageHeight;
  for (int32_t x = 0; x + w <= pageWidth; ++x) {
    int32_t highest = 0;
    bool scanned = true;
    // A column at or above the best height so far rules this x out.
    for (int32_t c = x; c < x + w; ++c) {
      int32_t height = skyline[size_t(c)];
      if (height >= best.y) {
        scanned = false;
        break;
      }
      highest = std::max(highest, height);
    }
    if (scanned) best = {x, highest};
  }
  return best;
}

}  // namespace

bool LightmapAtlas::AllocateRect(int32_t w, int32_t h, int32_t& x, int32_t& y, int32_t& page) {
  page = -1;
  for (int32_t p = 0; p < pageCount; ++p) {
    PageSkyline& skyline = skylines[size_t(p)];
    Spot spot = LowestSpot(skyline, w, pageWidth, pageHeight);
    if (spot.x < 0 || spot.y + h > pageHeight) continue;
    std::fill(skyline.begin() + spot.x, skyline.begin() + spot.x + w, spot.y + h);
    x = spot.x;
    y = spot.y;
    page = p;
    return true;
  }
  return false;
}

void LightmapAtlas::AddPage() {
  pageCount += 1;
  skylines.emplace_back(size_t(pageWidth), 0);
  pages.emplace_back(size_t(pageWidth) * size_t(pageHeight) * 3, uint16_t(0));
}

}  // namespace brennic
