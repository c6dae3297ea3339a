// The sRGB transfer curve in double, one byte per channel.
#include "view/tone_map.h"

#include <cmath>

#include "lightmap/half_float.h"

namespace brennic {

// Turns linear half-float texels into picture bytes. PageImage walks a page row by row and gets
// each pixel from TexelColour, which sends three decoded halves through ToneMap at one exposure.
// TexelLuminance reads the same halves but applies neither exposure nor curve, so its result can
// exceed 1.
uint8_t ToneMap(float linear, float exposure) {
  double v = double(linear) * double(exposure);
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  // The curve is linear near black: v = 0.5 takes the power branch, giving 0.7354 and byte 188.
  double s = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
  return uint8_t(std::lround(s * 255));
}

Rgb TexelColour(const std::vector<uint16_t>& page, size_t texel, float exposure) {
  const uint16_t* h = page.data() + texel * 3;
  return {ToneMap(HalfToFloat(h[0]), exposure), ToneMap(HalfToFloat(h[1]), exposure),
          ToneMap(HalfToFloat(h[2]), exposure)};
}

float TexelLuminance(const std::vector<uint16_t>& page, size_t texel) {
  const uint16_t* h = page.data() + texel * 3;
  return 0.2126f * HalfToFloat(h[0]) + 0.7152f * HalfToFloat(h[1]) + 0.0722f * HalfToFloat(h[2]);
}

Image PageImage(const DecodedLightmap& lightmap, size_t page, float exposure) {
  const int side = lightmap.pageSize;
  Image image(side, side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      image.Set(x, y,
                TexelColour(lightmap.pages[page], size_t(y) * size_t(side) + size_t(x), exposure));
  return image;
}

}  // namespace brennic
