// Exact test of a line segment against a 128 x 128 block, independent of
// the blockmap builder's walk: the oracle of the blockmap tests.
#pragma once

#include <algorithm>
#include <cstdint>

namespace brennic::test {

// Does the segment between two integer points pass through the open square
// [left, left+128] x [bottom, bottom+128] (interior = true), or touch the
// closed square (interior = false)? The segment is clipped in its
// parameter t in [0, 1], fractions compared by cross multiplication.
inline bool SegmentMeetsBlock(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t left,
                              int64_t bottom, bool interior) {
  struct Fraction {
    int64_t num, den;  // den > 0
  };
  auto less = [](Fraction a, Fraction b) { return a.num * b.den < b.num * a.den; };
  Fraction low{0, 1}, high{1, 1};
  auto clip = [&](int64_t p, int64_t d, int64_t lo) {
    const int64_t hi = lo + 128;
    if (d == 0) return interior ? (lo < p && p < hi) : (lo <= p && p <= hi);
    Fraction a{lo - p, d}, b{hi - p, d};
    if (d < 0) a = {p - lo, -d}, b = {p - hi, -d}, std::swap(a, b);
    if (less(low, a)) low = a;
    if (less(b, high)) high = b;
    return true;
  };
  if (!clip(x1, x2 - x1, left) || !clip(y1, y2 - y1, bottom)) return false;
  return interior ? less(low, high) : !less(high, low);
}

}  // namespace brennic::test
