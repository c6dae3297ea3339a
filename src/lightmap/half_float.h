// Table-driven IEEE half conversions of the texels. FloatToHalf truncates
// the mantissa; HalfToFloat is exact.
#pragma once

#include <cstdint>

namespace brennic {

uint16_t FloatToHalf(float value);
float HalfToFloat(uint16_t half);

}  // namespace brennic
