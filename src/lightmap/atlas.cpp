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
// -1 when the page has no column range below its top. The leftmost of the
// lowest places starts a run: one column further left would rest no higher.
// So only run starts are tried, each over the runs it covers, which gives
// the column-by-column search's answer in far fewer steps.
Spot LowestSpot(const PageSkyline& skyline, const std::vector<int32_t>& starts, int32_t w,
                int32_t pageWidth, int32_t pageHeight) {
  Spot best;
  best.y = pageHeight;
  const size_t runs = starts.size();
  for (size_t i = 0; i < runs && starts[i] + w <= pageWidth; ++i) {
    const int32_t x = starts[i];
    int32_t highest = 0;
    size_t blocker = runs;
    // A run at or above the best height so far rules this x out, and with
    // it every later start up to that run: the best height only falls.
    for (size_t j = i; j < runs && starts[j] < x + w; ++j) {
      const int32_t height = skyline[size_t(starts[j])];
      if (height >= best.y) {
        blocker = j;
        break;
      }
      highest = std::max(highest, height);
    }
    if (blocker == runs)
      best = {x, highest};
    else
      i = blocker;
  }
  return best;
}

// Keeps `starts` the columns where the raised skyline changes height.
void RaiseRuns(const PageSkyline& skyline, std::vector<int32_t>& starts, int32_t x, int32_t w,
               int32_t pageWidth) {
  const int32_t top = skyline[size_t(x)];
  auto first = std::lower_bound(starts.begin(), starts.end(), x);
  auto last = std::upper_bound(first, starts.end(), x + w);
  int32_t kept[2];
  int count = 0;
  if (x == 0 || skyline[size_t(x - 1)] != top) kept[count++] = x;
  if (x + w < pageWidth && skyline[size_t(x + w)] != top) kept[count++] = x + w;
  first = starts.erase(first, last);
  starts.insert(first, kept, kept + count);
}

}  // namespace

bool LightmapAtlas::AllocateRect(int32_t w, int32_t h, int32_t& x, int32_t& y, int32_t& page) {
  page = -1;
  // Every surface is at least one texel each way and at most a page; a
  // size outside that would raise the skyline past the page (or lower it).
  if (w < 1 || h < 1 || w > pageWidth || h > pageHeight) return false;
  for (int32_t p = firstOpenPage; p < pageCount; ++p) {
    if (lowestColumns[size_t(p)] + h > pageHeight) continue;
    PageSkyline& skyline = skylines[size_t(p)];
    std::vector<int32_t>& starts = runStarts[size_t(p)];
    Spot spot = LowestSpot(skyline, starts, w, pageWidth, pageHeight);
    if (spot.x < 0 || spot.y + h > pageHeight) continue;
    std::fill(skyline.begin() + spot.x, skyline.begin() + spot.x + w, spot.y + h);
    RaiseRuns(skyline, starts, spot.x, w, pageWidth);
    int32_t lowest = pageHeight;
    for (int32_t start : starts) lowest = std::min(lowest, skyline[size_t(start)]);
    lowestColumns[size_t(p)] = lowest;
    while (firstOpenPage < pageCount && lowestColumns[size_t(firstOpenPage)] >= pageHeight)
      ++firstOpenPage;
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
  runStarts.push_back({0});
  lowestColumns.push_back(0);
  if (storePages) AllocatePages();
}

void LightmapAtlas::AllocatePages() {
  while (pages.size() < size_t(pageCount))
    pages.emplace_back(size_t(pageWidth) * size_t(pageHeight) * 3, uint16_t(0));
}

}  // namespace brennic
