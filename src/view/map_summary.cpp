// Texel rectangles recovered from the coordinates, and the map's figures.
#include "view/map_summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "view/subsector_drawing.h"
#include "view/tone_map.h"

namespace brennic {
namespace {

// Reduces a map's decoded lightmap and tree to a few figures and prints them as one line.
// SummarizeMap gathers the figures and SummaryLine formats them. The texel count rests on
// SurfaceTexels, which turns a surface's coordinate span into a half-open rectangle clamped to the
// page, so that TexelsUsed can mark its bitmaps by x and y directly.
int Clamp(double value, int low, int high) {
  // Negated so that NaN gives low too. Both bounds are tested in double, because converting a
  // value outside int's range is undefined.
  if (!(value > low)) return low;
  return value >= high ? high : int(value);
}

}  // namespace

TexelRect SurfaceTexels(const DecodedLightmap& lightmap, const DecodedLightmapSurface& surface) {
  TexelRect rect;
  rect.page = size_t(surface.page);
  // Leaves before uv[0] is read; the rectangle stays empty and marks no texel.
  if (surface.vertexCount == 0) return rect;
  const float* uv = lightmap.coordinates.data() + size_t(surface.firstCoordinate) * 2;
  float lowU = uv[0], highU = uv[0], lowV = uv[1], highV = uv[1];
  for (size_t k = 1; k < surface.vertexCount; ++k) {
    lowU = std::min(lowU, uv[2 * k]);
    highU = std::max(highU, uv[2 * k]);
    lowV = std::min(lowV, uv[2 * k + 1]);
    highV = std::max(highV, uv[2 * k + 1]);
  }
  // Page sizes are powers of two, so these products are exact: a vertex on
  // the edge of the texel grid gives the edge texel's centre exactly.
  const double side = lightmap.pageSize;
  rect.x0 = Clamp(std::floor(lowU * side - 0.5), 0, lightmap.pageSize);
  rect.y0 = Clamp(std::floor(lowV * side - 0.5), 0, lightmap.pageSize);
  // With a 128-texel page and u from 3.75/128 to 6.25/128, x0 is floor(3.25) = 3 and x1 is
  // ceil(5.75) + 1 = 7, so texels 3 to 6 are covered. The lower bound x0 keeps the width from
  // going negative.
  rect.x1 = Clamp(std::ceil(highU * side - 0.5) + 1, rect.x0, lightmap.pageSize);
  rect.y1 = Clamp(std::ceil(highV * side - 0.5) + 1, rect.y0, lightmap.pageSize);
  return rect;
}

uint64_t TexelsUsed(const DecodedLightmap& lightmap) {
  const size_t side = lightmap.pageSize;
  // One bitmap per page, so a texel shared by several rectangles counts once.
  std::vector<std::vector<bool>> used(lightmap.pages.size(), std::vector<bool>(side * side));
  for (const DecodedLightmapSurface& s : lightmap.surfaces) {
    TexelRect r = SurfaceTexels(lightmap, s);
    for (int y = r.y0; y < r.y1; ++y)
      for (int x = r.x0; x < r.x1; ++x) used[r.page][size_t(y) * side + size_t(x)] = true;
  }
  uint64_t count = 0;
  for (const std::vector<bool>& page : used)
    count += uint64_t(std::count(page.begin(), page.end(), true));
  return count;
}

std::optional<BrightestTexel> FindBrightestTexel(const DecodedLightmap& lightmap) {
  std::optional<BrightestTexel> best;
  const size_t side = lightmap.pageSize;
  for (size_t p = 0; p < lightmap.pages.size(); ++p) {
    for (size_t t = 0; t < side * side; ++t) {
      float l = TexelLuminance(lightmap.pages[p], t);
      // The strict comparison keeps the earliest of equal texels, and !best lets an all-black page
      // still yield one.
      if (!best || l > best->luminance) best = BrightestTexel{p, int(t % side), int(t / side), l};
    }
  }
  return best;
}

MapSummary SummarizeMap(const DecodedOutputMap& map) {
  MapSummary s;
  s.name = map.name;
  // Without a lightmap the three figures set here stay 0.
  if (map.lightmap) {
    s.pages = map.lightmap->pages.size();
    s.texelsUsed = TexelsUsed(*map.lightmap);
    if (auto brightest = FindBrightestTexel(*map.lightmap)) s.brightest = brightest->luminance;
  }
  s.subsectors = map.tree.subsectors.size();
  s.gapSegs = size_t(std::count_if(map.tree.segs.begin(), map.tree.segs.end(), IsGapSeg));
  return s;
}

std::string SummaryLine(const MapSummary& s) {
  char line[256];
  std::snprintf(line, sizeof line,
                "%s: pages=%zu texels_used=%llu brightest=%.3f subsectors=%zu gap_segs=%zu",
                s.name.c_str(), s.pages, static_cast<unsigned long long>(s.texelsUsed),
                double(s.brightest), s.subsectors, s.gapSegs);
  return line;
}

}  // namespace brennic
