// A stable sort that does not allocate for the short ranges the builder
// sorts by the hundred thousand (a leaf's segs, a partition's crossings).
// Stable sorting has one result, so this orders exactly as std::stable_sort.
#pragma once

#include <algorithm>
#include <iterator>
#include <utility>

namespace brennic {

template <typename It, typename Less>
void SmallStableSort(It first, It last, Less less) {
  if (last - first > 32) {
    std::stable_sort(first, last, less);
    return;
  }
  for (It i = first; i != last; ++i) {
    auto value = std::move(*i);
    It j = i;
    for (; j != first && less(value, *std::prev(j)); --j) *j = std::move(*std::prev(j));
    *j = std::move(value);
  }
}

}  // namespace brennic
