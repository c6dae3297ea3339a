// The texel grid of a surface: planar projection along the dominant axis of
// its normal, one texel per sampleSize units, clamped to the page size.
#pragma once

#include <cstdint>

#include "lightmap/surface.h"

namespace brennic {

// The most texels a surface's box may span along one axis before the page
// clamp; well inside int32 and exact in a float.
inline constexpr float kMaxTexelsPerAxis = 1 << 30;

// False, with no texels (0 x 0), for a surface whose box cannot be laid out:
// an extent beyond kMaxTexelsPerAxis or not finite.
bool LayoutSurface(Surface& surface, int32_t sampleSize, int32_t pageWidth, int32_t pageHeight);
// (u, v) of every vertex once the surface has its place on a page.
void ComputeLightmapCoords(Surface& surface, int32_t pageWidth, int32_t pageHeight);

}  // namespace brennic
