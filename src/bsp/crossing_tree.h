// The vertices found on the current partition, ordered by their distance
// along it. Every distance is held once, by the vertex filed first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace brennic {

class CrossingTree {
 public:
  struct Event {
    double distance;
    int32_t vertex;
  };

  void Clear() {
    events_.clear();
    ordered_ = true;
  }
  // Nothing reads the tree while a division files its vertices, so filing
  // only appends; Order() then sorts once and drops the later duplicates.
  void Insert(double distance, int32_t vertex) {
    events_.push_back({distance, vertex});
    ordered_ = false;
  }
  void Order();

  // Position of the event at exactly `distance`, or -1.
  int32_t Find(double distance) const;
  int32_t Size() const { return int32_t(events_.size()); }
  const Event& At(int32_t i) const { return events_[size_t(i)]; }

 private:
  std::vector<Event> events_;
  bool ordered_ = true;
};

}  // namespace brennic
