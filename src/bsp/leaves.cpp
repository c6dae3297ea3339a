// Leaves: a seg set that no partition divides becomes a subsector; after the
// build every subsector's segs are put in their output order.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/console.h"
#include "bsp/bsp_builder.h"
#include "bsp/small_stable_sort.h"

namespace brennic {

// Stores just the head of the set, so the segs' next links must stay intact until FinishLeaves
// walks them. The index returned is the leaf's place in leafSets_.
uint32_t BspBuilder::MakeLeaf(SegSet set, FixedBox& box) {
  box = FixedBox();
  int32_t count = 0;
  for (int32_t i = set.head; i >= 0; i = segs_[size_t(i)].next) {
    const BuildSeg& seg = segs_[size_t(i)];
    box.Add(vertices_[size_t(seg.v1)].x, vertices_[size_t(seg.v1)].y);
    box.Add(vertices_[size_t(seg.v2)].x, vertices_[size_t(seg.v2)].y);
    ++count;
  }
  leafSets_.push_back(set.head);
  const int32_t old = placedSegs_;
  placedSegs_ += count;
  ReportProgress(old);
  return uint32_t(leafSets_.size() - 1);
}

void BspBuilder::ReportProgress(int32_t oldCount) {
  // Prints when the count enters another block of 64: going from 60 to 70 does, from 70 to 100
  // does not.
  if (oldCount / 64 == placedSegs_ / 64) return;
  // Tenths of a percent: 128 of 300 segs gives 426, shown as 42.6%.
  int p = int(std::trunc(placedSegs_ * 1000.0 / double(segs_.size())));
  ConsoleErrorPrintf("   BSP: %3d.%d%%\r", p / 10, p % 10);
}

// Ranges are pushed in leafSets_ order, so the subsector numbers already held by the nodes stay
// valid. The sort also decides which seg EmitGLLeaf starts from.
void BspBuilder::FinishLeaves() {
  leafSegs_.clear();
  leafRanges_.clear();
  auto category = [&](int32_t i) {
    const BuildSeg& seg = segs_[size_t(i)];
    if (seg.linedef < 0) return 2;
    return seg.frontSector == seg.backSector ? 1 : 0;
  };
  for (size_t leaf = 0; leaf < leafSets_.size(); ++leaf) {
    const size_t first = leafSegs_.size();
    for (int32_t i = leafSets_[leaf]; i >= 0; i = segs_[size_t(i)].next) leafSegs_.push_back(i);
    // Stable, so that equal keys keep their set order with every library.
    SmallStableSort(leafSegs_.begin() + std::ptrdiff_t(first), leafSegs_.end(),
                    [&](int32_t a, int32_t b) {
                      int ca = category(a), cb = category(b);
                      if (ca != cb) return ca < cb;
                      // Minisegs tie, which leaves them in set order.
                      if (ca == 2) return false;
                      return segs_[size_t(a)].linedef < segs_[size_t(b)].linedef;
                    });
    // Minisegs sort last, so one in first place means the leaf has no seg with a line.
    if (leafSegs_.size() > first && segs_[size_t(leafSegs_[first])].linedef < 0) {
      ConsolePrintf("  Failure: Subsector %d is all minisegs!\n", int(leaf));
    }
    leafRanges_.push_back({int32_t(leafSegs_.size() - first), int32_t(first)});
  }
}

}  // namespace brennic
