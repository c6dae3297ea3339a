// Ordering and lookup of the vertices on a partition.
#include "bsp/crossing_tree.h"

#include <algorithm>

#include "bsp/small_stable_sort.h"

namespace brennic {

// Sorts the filed events by distance and drops repeats, leaving the strictly ascending array that
// Find's binary search needs; call it after the last Insert.
void CrossingTree::Order() {
  if (ordered_) return;
  SmallStableSort(events_.begin(), events_.end(),
                  [](const Event& a, const Event& b) { return a.distance < b.distance; });
  // Equal distances kept their filing order in the stable sort, so the survivor is the first
  // filed.
  auto last = std::unique(events_.begin(), events_.end(),
                          [](const Event& a, const Event& b) { return a.distance == b.distance; });
  events_.erase(last, events_.end());
  ordered_ = true;
}

int32_t CrossingTree::Find(double distance) const {
  auto it = std::lower_bound(events_.begin(), events_.end(), distance,
                             [](const Event& e, double d) { return e.distance < d; });
  // Exact comparison works for a distance passed unchanged from RecordCrossing.
  if (it == events_.end() || it->distance != distance) return -1;
  return int32_t(it - events_.begin());
}

}  // namespace brennic
