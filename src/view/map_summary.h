// The figures of one written map that brennic-view prints on one line:
// lightmap pages, the texels that surfaces occupy, the brightest texel, the
// subsectors and the gap segs of the tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "output/output_map_decoder.h"

namespace brennic {

// A surface's texel rectangle on its page, [x0, x1) x [y0, y1).
struct TexelRect {
  size_t page = 0;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The rectangle that the surface's lightmap coordinates span. A vertex lies
// at most half a texel inside the rectangle's edge texels' centres, so the
// edge texels are the ones nearest the extreme coordinates.
TexelRect SurfaceTexels(const DecodedLightmap& lightmap, const DecodedLightmapSurface& surface);

// Texels covered by at least one surface rectangle.
uint64_t TexelsUsed(const DecodedLightmap& lightmap);

struct BrightestTexel {
  size_t page = 0;
  int x = 0, y = 0;
  float luminance = 0;
};
// The first texel of greatest luminance, in page and row order; empty when
// there are no pages.
std::optional<BrightestTexel> FindBrightestTexel(const DecodedLightmap& lightmap);

struct MapSummary {
  std::string name;
  size_t pages = 0;
  uint64_t texelsUsed = 0;
  float brightest = 0;  // luminance
  size_t subsectors = 0;
  size_t gapSegs = 0;
};

MapSummary SummarizeMap(const DecodedOutputMap& map);
// "MAP01: pages=1 texels_used=5123 brightest=1.742 subsectors=31 gap_segs=0"
std::string SummaryLine(const MapSummary& summary);

}  // namespace brennic
