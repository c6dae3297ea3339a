// Half float conversions: every half through float and back, against an
// independent decoding, and the truncating, overflowing and underflowing
// packing of floats.
#include "lightmap/half_float.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

namespace brennic {
namespace {

// The value of a half, decoded from its fields with ldexp.
float ReferenceHalfValue(uint16_t h) {
  int exponent = (h >> 10) & 0x1F;
  int mantissa = h & 0x3FF;
  float magnitude;
  if (exponent == 0)
    magnitude = std::ldexp(float(mantissa), -24);
  else if (exponent == 31)
    magnitude = mantissa == 0 ? std::numeric_limits<float>::infinity()
                              : std::numeric_limits<float>::quiet_NaN();
  else
    magnitude = std::ldexp(float(1024 + mantissa), exponent - 25);
  return (h & 0x8000) ? -magnitude : magnitude;
}

TEST(HalfFloat, EveryHalfConvertsExactlyAndRoundTrips) {
  int wrongValue = 0, wrongRoundTrip = 0;
  for (uint32_t h = 0; h < 65536; ++h) {
    float f = HalfToFloat(uint16_t(h));
    float expected = ReferenceHalfValue(uint16_t(h));
    bool same = std::isnan(expected)
                    ? std::isnan(f) && std::signbit(f) == std::signbit(expected)
                    : std::bit_cast<uint32_t>(f) == std::bit_cast<uint32_t>(expected);
    if (!same && wrongValue++ < 5) ADD_FAILURE() << "half " << std::hex << h << " gives " << f;
    if (FloatToHalf(f) != h && wrongRoundTrip++ < 5)
      ADD_FAILURE() << "half " << std::hex << h << " comes back as " << FloatToHalf(f);
  }
  EXPECT_EQ(wrongValue, 0);
  EXPECT_EQ(wrongRoundTrip, 0);
}

TEST(HalfFloat, PacksChosenValues) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float value;
    uint16_t half;
  } cases[] = {
      {0.0f, 0x0000},
      {-0.0f, 0x8000},
      {1.0f, 0x3C00},
      {-2.0f, 0xC000},
      {0.5f, 0x3800},
      // Truncation: the mantissa's dropped bits never round up.
      {1.0f + 0x1p-11f, 0x3C00},
      {1.0f + 0x1.fp-11f, 0x3C00},
      {1.0f + 0x1p-10f, 0x3C01},
      {std::nextafter(2.0f, 0.0f), 0x3FFF},
      {-std::nextafter(2.0f, 0.0f), 0xBFFF},
      // The largest half, and values a rounding conversion would send to infinity.
      {65504.0f, 0x7BFF},
      {65519.0f, 0x7BFF},
      {std::nextafter(65536.0f, 0.0f), 0x7BFF},
      // Overflow to infinity.
      {65536.0f, 0x7C00},
      {1.0e10f, 0x7C00},
      {-1.0e30f, 0xFC00},
      {std::numeric_limits<float>::max(), 0x7C00},
      {inf, 0x7C00},
      {-inf, 0xFC00},
      // Normal and subnormal ranges meet at 2^-14.
      {0x1p-14f, 0x0400},
      {std::nextafter(0x1p-14f, 0.0f), 0x03FF},
      {0x1.8p-20f, 0x0018},
      // The smallest subnormal half, and underflow to zero below it.
      {0x1p-24f, 0x0001},
      {0x1.fffffep-24f, 0x0001},
      {-0x1p-24f, 0x8001},
      {0x1.fffffep-25f, 0x0000},
      {0x1p-25f, 0x0000},
      {-0x1p-30f, 0x8000},
      {std::numeric_limits<float>::denorm_min(), 0x0000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hexfloat << c.value);
    EXPECT_EQ(FloatToHalf(c.value), c.half);
  }
  EXPECT_EQ(FloatToHalf(std::numeric_limits<float>::quiet_NaN()) & 0x7C00, 0x7C00);
  EXPECT_NE(FloatToHalf(std::numeric_limits<float>::quiet_NaN()) & 0x03FF, 0);
}

// Truncation as a property: the half is the largest one not above the float.
TEST(HalfFloat, PackingTruncatesTowardZeroAcrossTheRange) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> exponent(-30, 16);
  std::uniform_int_distribution<uint32_t> mantissa(0, 0x7FFFFF);
  for (int n = 0; n < 200000; ++n) {
    uint32_t bits = uint32_t(exponent(random) + 127) << 23 | mantissa(random);
    float f = std::bit_cast<float>(bits);
    uint16_t h = FloatToHalf(f);
    ASSERT_EQ(FloatToHalf(-f), h | 0x8000) << std::hexfloat << f;
    if (f >= 65536.0f) {
      ASSERT_EQ(h, 0x7C00) << std::hexfloat << f;
      continue;
    }
    ASSERT_LE(HalfToFloat(h), f) << std::hexfloat << f;
    ASSERT_GT(HalfToFloat(uint16_t(h + 1)), f) << std::hexfloat << f;
  }
}

}  // namespace
}  // namespace brennic
