// Partition selection: the recursive build of the tree. Each seg set is
// either divided along the best-scoring line among its own segs' planes (or
// a forced line when the set is convex but mixes sectors) or becomes a leaf.
#include <algorithm>
#include <cmath>

#include "bsp/bsp_builder.h"
#include "bsp/classify.h"

namespace brennic {

namespace {

// Candidates that were tried and gave a one-sided division, by plane index,
// or -2 - seg for a seg without a plane.
int64_t CandidateKey(const BuildSeg& seg, int32_t index) {
  return seg.planeIndex >= 0 ? seg.planeIndex : -2 - int64_t(index);
}

Partition Reversed(const Partition& p) {
  return {Fixed(p.x + p.dx), Fixed(p.y + p.dy), -p.dx, -p.dy};
}

}  // namespace

int BspBuilder::ClassifySeg(const PartitionLine& line, const BuildSeg& seg, int sides[2]) const {
  return brennic::ClassifySeg(line, X(seg.v1), Y(seg.v1), X(seg.v2), Y(seg.v2), sides);
}

void BspBuilder::GatherSet(SegSet set) {
  setSegs_.clear();
  scorer_.Clear(vertices_.size());
  for (int32_t i = set.head; i >= 0; i = segs_[size_t(i)].next) {
    const BuildSeg& seg = segs_[size_t(i)];
    const bool real = seg.linedef >= 0;
    setSegs_.push_back(i);
    scorer_.Add(seg.v1, seg.v2, X(seg.v1), Y(seg.v1), X(seg.v2), Y(seg.v2), real,
                real && seg.frontSector == seg.backSector, seg.polyLoop);
  }
}

int BspBuilder::ChooseSplitter(uint32_t step, bool noSplit, const std::vector<int64_t>& excluded,
                               Partition& partition, int32_t& chosenSeg) {
  std::fill(planeChecked_.begin(), planeChecked_.end(), 0);
  int64_t best = 0;
  int32_t bestSeg = -1;
  bool rejected = false;
  int64_t stepLeft = 0;
  for (size_t i = 0; i < setSegs_.size(); ++i) {
    --stepLeft;
    if (stepLeft > 0) continue;
    const int32_t index = setSegs_[i];
    const BuildSeg& seg = segs_[size_t(index)];
    if (seg.planeIndex >= 0) {
      uint8_t& bits = planeChecked_[size_t(seg.planeIndex) >> 3];
      uint8_t bit = uint8_t(1u << (seg.planeIndex & 7));
      if (bits & bit) continue;
      bits |= bit;
    }
    stepLeft = step;
    if (!excluded.empty() &&
        std::find(excluded.begin(), excluded.end(), CandidateKey(seg, index)) != excluded.end())
      continue;
    int64_t value = scorer_.Score(PlaneLineOf(index), noSplit, best);
    if (value > best) {
      best = value;
      bestSeg = index;
    } else if (value < 0) {
      rejected = true;
    }
  }
  if (bestSeg < 0) return rejected ? -1 : 0;
  partition = PlaneLineOf(bestSeg);
  chosenSeg = bestSeg;
  return 1;
}

// A convex set that still mixes front sectors, or holds two segs over the
// same two vertices, is cut along one of its own segs; that seg goes to the
// back child with a reversed partner.
bool BspBuilder::ChooseForcedPartition(Partition& partition) {
  int32_t firstReal = -1;
  const std::vector<int32_t>& set = setSegs_;
  for (size_t i = 0; i < set.size(); ++i) {
    if (segs_[size_t(set[i])].linedef < 0) continue;
    const int32_t index = set[i];
    if (firstReal < 0) {
      firstReal = index;
      continue;
    }
    const BuildSeg& seg = segs_[size_t(index)];
    if (seg.frontSector == segs_[size_t(firstReal)].frontSector) continue;
    partition = PlaneLineOf(index);
    if (!seg.alongPlane) partition = Reversed(partition);
    forcedSeg_ = index;
    forcedPartner_ = -1;
    scorer_.SetForced(int32_t(i));
    return scorer_.Score(partition, false) > 0;
  }

  for (size_t i = 0; i < set.size(); ++i) {
    const BuildSeg& s = segs_[size_t(set[i])];
    if (s.linedef < 0) continue;
    for (size_t j = i + 1; j < set.size(); ++j) {
      const BuildSeg& t = segs_[size_t(set[j])];
      if (t.v1 != s.v1 || t.v2 != s.v2) continue;
      const size_t at = t.linedef < 0 ? i : j;
      forcedSeg_ = set[at];
      forcedPartner_ = set[at == i ? j : i];
      scorer_.SetForced(int32_t(at));
      const BuildSeg& forced = segs_[size_t(forcedSeg_)];
      partition = PlaneLineOf(forcedSeg_);
      if (!forced.alongPlane) partition = Reversed(partition);
      return scorer_.Score(partition, false) > 0;
    }
  }
  return false;
}

uint32_t BspBuilder::BuildSubtree(SegSet set, FixedBox& box) {
  const uint32_t step = uint32_t(set.count) / uint32_t(maxSegs_);
  GatherSet(set);

  Partition partition;
  int32_t chosenSeg = -1;
  std::vector<int64_t> excluded;
  bool found = false;
  while (true) {
    int r = ChooseSplitter(step, true, excluded, partition, chosenSeg);
    if (r <= 0 && step > 0) r = ChooseSplitter(1, true, excluded, partition, chosenSeg);
    if (r < 0) {
      r = ChooseSplitter(step, false, excluded, partition, chosenSeg);
      if (r <= 0 && step > 0) r = ChooseSplitter(1, false, excluded, partition, chosenSeg);
    }
    if (r > 0) {
      // A division that would leave every seg on one side makes no progress;
      // the line is dropped and the search runs again without it.
      if (DivisionTakesBothSides(set, partition)) {
        found = true;
        break;
      }
      excluded.push_back(CandidateKey(segs_[size_t(chosenSeg)], chosenSeg));
      continue;
    }
    chosenSeg = -1;
    found = ChooseForcedPartition(partition) && DivisionTakesBothSides(set, partition);
    if (!found) {
      forcedSeg_ = -1;
      forcedPartner_ = -1;
    }
    break;
  }
  if (!found) return MakeLeaf(set, box) | kSubsectorBit;

  Division division = DivideSegs(set, partition, chosenSeg);
  BuildNode node;
  node.partition = partition;
  node.children[0] = BuildSubtree(division.front, node.box[0]);
  node.children[1] = BuildSubtree(division.back, node.box[1]);
  box = node.box[0];
  box.Add(node.box[1]);
  nodes_.push_back(node);
  return uint32_t(nodes_.size() - 1);
}

}  // namespace brennic
