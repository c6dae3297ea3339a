// The jitter generator of multisampled texels: state = state * 214013 +
// 2531011 (mod 2^32), value = (state >> 16) & 0x7FFF, starting at 1. It can
// jump ahead in logarithmic time, so every surface can start where a single
// thread tracing the surfaces in order would have reached.
#pragma once

#include <cstdint>

namespace brennic {

class TexelRandom {
 public:
  static constexpr uint32_t kMultiplier = 214013u, kIncrement = 2531011u;

  explicit TexelRandom(uint32_t state = 1) : state_(state) {}

  int32_t Next() {
    state_ = state_ * kMultiplier + kIncrement;
    return int32_t((state_ >> 16) & 0x7FFF);
  }
  uint32_t State() const { return state_; }

  // The state after `steps` draws from `state`.
  static uint32_t Advance(uint32_t state, uint64_t steps) {
    // Compose the affine map x -> m x + c with itself by squaring.
    uint32_t m = kMultiplier, c = kIncrement;
    uint32_t accM = 1, accC = 0;
    while (steps) {
      if (steps & 1) {
        accM = accM * m;
        accC = accC * m + c;
      }
      c = c * m + c;
      m = m * m;
      steps >>= 1;
    }
    return state * accM + accC;
  }

 private:
  uint32_t state_;
};

}  // namespace brennic
