// Tone mapping: linear values through the exposure and the sRGB curve,
// clamped; a page's picture keeps its texels' places.
#include "view/tone_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "lightmap/half_float.h"

namespace brennic {
namespace {

TEST(ToneMap, ExposureThenSrgbCurveClamped) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float linear, exposure;
    int byte;
  } cases[] = {
      {0, 1, 0},           {-2, 1, 0},        {std::nanf(""), 1, 0}, {1, 1, 255},    {7, 1, 255},
      {inf, 1, 255},       {0.5f, 1, 188},    {0.25f, 2, 188},       {0.2f, 1, 124}, {0.001f, 1, 3},
      {0.0031308f, 1, 10}, {0.04f, 0.5f, 39}, {0.5f, 4, 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.linear << " x " << c.exposure);
    EXPECT_EQ(int(ToneMap(c.linear, c.exposure)), c.byte);
  }
}

TEST(ToneMap, PagePixelsKeepTheirTexels) {
  DecodedLightmap lightmap;
  lightmap.pageSize = 2;
  lightmap.pageCount = 2;
  // Texel k of page p: red k / 4, green p / 2, blue 1 on page 1 only.
  for (int p = 0; p < 2; ++p) {
    std::vector<uint16_t> page;
    for (int k = 0; k < 4; ++k)
      for (float v : {float(k) / 4, float(p) / 2, float(p)}) page.push_back(FloatToHalf(v));
    lightmap.pages.push_back(page);
  }
  for (size_t p = 0; p < 2; ++p) {
    Image image = PageImage(lightmap, p, 1);
    ASSERT_EQ(image.width, 2);
    ASSERT_EQ(image.height, 2);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x)
        EXPECT_EQ(image.At(x, y), (Rgb{ToneMap(float(y * 2 + x) / 4, 1), ToneMap(float(p) / 2, 1),
                                       ToneMap(float(p), 1)}))
            << p << ": " << x << ", " << y;
  }
  EXPECT_FLOAT_EQ(TexelLuminance(lightmap.pages[1], 2), 0.2126f * 0.5f + 0.7152f * 0.5f + 0.0722f);
}

}  // namespace
}  // namespace brennic
