// Partition scoring: how well a candidate line divides the seg set being
// partitioned. The builder hands over the set once per node; every
// candidate line of that node is then scored against it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bsp/bsp_types.h"
#include "bsp/classify.h"

namespace brennic {

class PartitionScorer {
 public:
  PartitionScorer(int32_t splitCost, int32_t diagonalCost)
      : splitCost_(splitCost), diagonalCost_(diagonalCost < 1 ? 1 : diagonalCost) {}

  // Starts a new set whose vertex numbers lie below `vertexCount`.
  void Clear(size_t vertexCount);
  // Appends a seg from vertex v1 at (ax, ay) to vertex v2 at (bx, by), in
  // Fixed units. `real`: it has a line; `same`: its front and back sector
  // are one.
  void Add(int32_t v1, int32_t v2, double ax, double ay, double bx, double by, bool real, bool same,
           int32_t polyLoop);
  // The seg at `position` in the set goes to the back without being
  // classified; -1 for none. Clear resets it.
  void SetForced(int32_t position) { forced_ = position; }

  // > 0 usable, 0 everything on one side, -1 rejected. A result not above
  // toBeat (when that is positive) may come back as 0: the caller only
  // wants to know whether the candidate beats the best so far.
  int64_t Score(const Partition& partition, bool noSplit, int64_t toBeat = 0);
  // The same result, seg by seg in set order and never cut short.
  int64_t ScoreInSetOrder(const Partition& partition, bool noSplit);

  size_t Size() const { return segGroup_.size(); }

 private:
  struct Tally {
    int64_t counts[2] = {0, 0}, real[2] = {0, 0}, same[2] = {0, 0};
  };
  // By groups; false when the score depends on the order of the segs.
  bool ScoreByGroups(const Partition& partition, bool noSplit, int64_t toBeat, int64_t& score);
  int64_t FinishScore(const Partition& partition, bool noSplit, const Tally& t, int64_t score,
                      bool polySplit) const;
  int64_t Weight(bool real) const { return real ? splitCost_ : splitCost_ / 4; }
  void MakeBlocks();
  int BlockSide(const PartitionLine& p, size_t block) const;

  int32_t splitCost_;
  int32_t diagonalCost_;

  // Segs over the same two vertices form one group: they classify alike,
  // and outside the rare cases that need set order a score only sums over
  // its segs. A polyobject container seg is a group of its own. Groups are
  // laid out by field, so that scoring streams through them two at a time.
  std::vector<double> ax_, ay_, bx_, by_;
  std::vector<int64_t> count_;        // segs in the group
  std::vector<int64_t> real_;         // ... that have a line
  std::vector<int64_t> same_;         // ... whose frontSector equals their backSector
  std::vector<int64_t> weight_;       // what leaving them whole adds to a score
  std::vector<int64_t> countBefore_;  // segs in the groups before
  std::vector<double> testMask_;      // all bits set: always the full test (containers)
  std::vector<int32_t> polyLoop_;
  int64_t segCount_ = 0, totalWeight_ = 0, totalReal_ = 0, totalSame_ = 0;
  bool anyLoop_ = false;

  // The set in order: each seg's group and its own flags.
  std::vector<int32_t> segGroup_;
  std::vector<uint8_t> segReal_, segSame_;
  std::vector<int32_t> segPolyLoop_;
  int32_t forced_ = -1;

  // Runs of kBlockSize groups with the box around their ends and their
  // totals: a candidate line that passes clear of the box puts the whole run
  // on one side at once.
  static constexpr size_t kBlockSize = 16;
  struct Block {
    double minX, minY, maxX, maxY;
    int64_t count = 0, real = 0, same = 0;
  };
  std::vector<Block> blocks_;
  bool blocksReady_ = false;

  std::vector<int32_t> touchedLoops_;
  std::vector<int32_t> colinearLoops_;

  // Grouping scratch: the newest group starting at each vertex, valid while
  // the vertex's stamp is this set's; groups with the same first vertex are
  // chained through nextGroup_.
  std::vector<uint32_t> vertexStamp_;
  std::vector<int32_t> vertexGroup_;
  std::vector<int32_t> nextGroup_;
  std::vector<int32_t> groupEnd_;  // the group's second vertex
  uint32_t stamp_ = 0;
};

}  // namespace brennic
