// The node tree seen from above: every GL subsector filled in a colour of
// its own, minisegs and gap segs marked over the fills, the map's lines on
// top. A broken tree shows as a hole (background), an overlap or a red mark.
#pragma once

#include <cstddef>

#include "output/output_map_decoder.h"
#include "view/image.h"
#include "view/map_frame.h"

namespace brennic {

inline constexpr Rgb kBackground{0, 0, 0};
inline constexpr Rgb kOneSidedLine{255, 255, 255};
inline constexpr Rgb kTwoSidedLine{170, 170, 170};
inline constexpr Rgb kMiniseg{40, 40, 40};
inline constexpr Rgb kGapSeg{255, 0, 0};
// Widths in pixels; a gap seg also gets a dot of kGapDotRadius at each end,
// since most gaps are shorter than a pixel.
inline constexpr double kOneSidedWidth = 2, kTwoSidedWidth = 1, kMinisegWidth = 1, kGapSegWidth = 3,
                        kGapDotRadius = 3;

// A line-less seg is a miniseg when it has a partner across the partition,
// a gap seg (closing an unclosed subsector) when it has none.
bool IsMiniseg(const GLSeg& seg);
bool IsGapSeg(const GLSeg& seg);

// Never the background or a mark's colour: neighbouring numbers get far
// apart hues.
Rgb SubsectorColour(size_t subsector);

Image DrawSubsectors(const DecodedOutputMap& map, const MapFrame& frame);

// The map's lines over a drawing: one-sided ones wider than two-sided ones.
void DrawMapLines(Image& image, const MapData& records, const MapFrame& frame, Rgb oneSided,
                  double oneSidedWidth, Rgb twoSided, double twoSidedWidth);

}  // namespace brennic
