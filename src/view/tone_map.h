// From the linear half-float texels of a LIGHTMAP page to picture colours:
// the value times an exposure, clamped to 0..1, then the sRGB curve.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "output/lightmap_decoder.h"
#include "view/image.h"

namespace brennic {

// Negative and NaN values give 0, values of 1 and more (infinity too) 255.
uint8_t ToneMap(float linear, float exposure);
// Texel `texel` of a page (three halves from value 3 * texel).
Rgb TexelColour(const std::vector<uint16_t>& page, size_t texel, float exposure);
// Rec. 709 luminance of the texel's linear colour.
float TexelLuminance(const std::vector<uint16_t>& page, size_t texel);
// The page as a picture of pageSize x pageSize pixels, page row 0 at the top.
Image PageImage(const DecodedLightmap& lightmap, size_t page, float exposure);

}  // namespace brennic
