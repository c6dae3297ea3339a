// The texel grid of a surface: planar projection along the dominant axis of
// its normal, one texel per sampleSize units, clamped to the page size.
#pragma once

#include <cstdint>

#include "lightmap/surface.h"

namespace brennic {

void LayoutSurface(Surface& surface, int32_t sampleSize, int32_t pageWidth, int32_t pageHeight);
// (u, v) of every vertex once the surface has its place on a page.
void ComputeLightmapCoords(Surface& surface, int32_t pageWidth, int32_t pageHeight);

}  // namespace brennic
