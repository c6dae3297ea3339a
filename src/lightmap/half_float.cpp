// Half floats by table lookup: five small tables built at compile time, one
// lookup and a shift to pack a texel channel, two lookups to unpack it.
#include "lightmap/half_float.h"

#include <array>
#include <bit>
#include <cstddef>

namespace brennic {
namespace {

// Indexed by the float's sign and exponent (its top 9 bits).
struct PackTables {
  std::array<uint16_t, 512> base{};
  std::array<uint8_t, 512> shift{};
};

constexpr PackTables MakePackTables() {
  PackTables t;
  for (int i = 0; i < 256; ++i) {
    int e = i - 127;
    uint16_t base = 0;
    uint8_t shift = 0;
    if (e < -24) {
      base = 0x0000;
      shift = 24;
    } else if (e < -14) {
      base = uint16_t(0x0400 >> (-e - 14));
      shift = uint8_t(-e - 1);
    } else if (e <= 15) {
      base = uint16_t((e + 15) << 10);
      shift = 13;
    } else if (e < 128) {
      base = 0x7C00;
      shift = 24;
    } else {
      base = 0x7C00;
      shift = 13;
    }
    t.base[size_t(i)] = base;
    t.base[size_t(i | 0x100)] = uint16_t(base | 0x8000);
    t.shift[size_t(i)] = shift;
    t.shift[size_t(i | 0x100)] = shift;
  }
  return t;
}

// A subnormal half's mantissa, normalised into a float's exponent and mantissa.
constexpr uint32_t SubnormalBits(uint32_t i) {
  uint32_t m = i << 13;
  uint32_t e = 0;
  while ((m & 0x00800000u) == 0) {
    e -= 0x00800000u;
    m <<= 1;
  }
  m &= ~0x00800000u;
  e += 0x38800000u;
  return m | e;
}

struct UnpackTables {
  std::array<uint32_t, 2048> mantissa{};
  std::array<uint32_t, 64> exponent{};
  std::array<uint16_t, 64> offset{};
};

constexpr UnpackTables MakeUnpackTables() {
  UnpackTables t;
  t.mantissa[0] = 0;
  for (uint32_t i = 1; i < 1024; ++i) t.mantissa[i] = SubnormalBits(i);
  for (uint32_t i = 1024; i < 2048; ++i) t.mantissa[i] = 0x38000000u + ((i - 1024) << 13);
  t.exponent[0] = 0;
  for (uint32_t n = 1; n < 31; ++n) t.exponent[n] = n << 23;
  t.exponent[31] = 0x47800000u;
  t.exponent[32] = 0x80000000u;
  for (uint32_t n = 33; n < 63; ++n) t.exponent[n] = 0x80000000u + ((n - 32) << 23);
  t.exponent[63] = 0xC7800000u;
  for (size_t n = 0; n < 64; ++n) t.offset[n] = 1024;
  t.offset[0] = 0;
  t.offset[32] = 0;
  return t;
}

constexpr PackTables kPack = MakePackTables();
constexpr UnpackTables kUnpack = MakeUnpackTables();

}  // namespace

uint16_t FloatToHalf(float value) {
  uint32_t bits = std::bit_cast<uint32_t>(value);
  uint32_t top = bits >> 23;
  return uint16_t(kPack.base[top] + ((bits & 0x007FFFFFu) >> kPack.shift[top]));
}

float HalfToFloat(uint16_t half) {
  uint32_t high = uint32_t(half) >> 10;
  return std::bit_cast<float>(kUnpack.mantissa[kUnpack.offset[high] + (half & 0x3FFu)] +
                              kUnpack.exponent[high]);
}

}  // namespace brennic
