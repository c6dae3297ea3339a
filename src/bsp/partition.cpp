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
  scoreSet_.clear();
  for (int32_t i = set.head; i >= 0; i = segs_[size_t(i)].next) {
    const BuildSeg& seg = segs_[size_t(i)];
    bool real = seg.linedef >= 0;
    scoreSet_.push_back({X(seg.v1), Y(seg.v1), X(seg.v2), Y(seg.v2), i, seg.polyLoop,
                         real ? splitCost_ : splitCost_ / 4, real,
                         real && seg.frontSector == seg.backSector});
  }
}

int64_t BspBuilder::ScorePartition(const Partition& partition, bool noSplit) {
  const PartitionLine p(partition);
  touchedLoops_.clear();
  colinearLoops_.clear();
  int32_t frontCount = 0, backCount = 0, realFront = 0, realBack = 0, sameFront = 0, sameBack = 0;
  int64_t score = 1000000;
  bool polySplit = false;
  int64_t n = 0;
  auto addOnce = [](std::vector<int32_t>& list, int32_t loop) {
    if (std::find(list.begin(), list.end(), loop) == list.end()) list.push_back(loop);
  };

  const int32_t forced = forcedSeg_;
  const double far = p.farFromLine;
  for (const ScoreSeg& s : scoreSet_) {
    ++n;
    // Most segs lie clearly on one side; they are counted without a branch
    // on which side that is.
    const double e = p.Cross(s.ax, s.ay), f = p.Cross(s.bx, s.by);
    const bool quickFront = std::min(e, f) > far, quickBack = std::max(e, f) < -far;
    int side = quickBack;
    if (!((quickFront | quickBack) & (s.seg != forced))) [[unlikely]] {
      int sides[2] = {1, 1};
      side = s.seg == forced ? kBack : brennic::ClassifySeg(p, s.ax, s.ay, s.bx, s.by, sides);
      if (side >= 0 && noSplit && s.polyLoop != 0 && s.seg != forced &&
          (sides[0] == 0 || sides[1] == 0)) {
        addOnce(sides[0] == 0 && sides[1] == 0 ? colinearLoops_ : touchedLoops_, s.polyLoop);
      }
    }
    if (side >= 0) {
      // Kept in registers: adding into counts[side] would chain every seg
      // through memory.
      const int32_t back = side, front = 1 - side;
      frontCount += front;
      backCount += back;
      realFront += front & s.real;
      realBack += back & s.real;
      sameFront += front & s.same;
      sameBack += back & s.same;
      score += s.weight;
      continue;
    }

    if (s.polyLoop != 0) {
      if (noSplit) return -1;
      polySplit = true;
    }
    double fr = SplitFraction(p, s.ax, s.ay, s.bx, s.by);
    if (fr < 0.001 || fr > 0.999) {
      double px = s.ax + (s.bx - s.ax) * fr;
      double py = s.ay + (s.by - s.ay) * fr;
      if ((std::fabs(px - s.ax) < 7 && std::fabs(py - s.ay) < 7) ||
          (std::fabs(px - s.bx) < 7 && std::fabs(py - s.by) < 7))
        return -1;
      double g = fr < 0.001 ? fr : 1 - fr;
      double lowered = double(score) - std::trunc(1.0 / g);
      score = lowered < 1 ? 1 : int64_t(lowered);
    }
    ++frontCount;
    ++backCount;
    realFront += s.real;
    realBack += s.real;
    sameFront += s.same;
    sameBack += s.same;
  }
  const int32_t counts[2] = {frontCount, backCount}, real[2] = {realFront, realBack},
                same[2] = {sameFront, sameBack};

  if (counts[0] == 0 || counts[1] == 0) return 0;
  if (real[0] == 0 || real[1] == 0) return -1;
  if (noSplit && (same[0] == real[0] || same[1] == real[1])) return -1;
  if (colinearLoops_.empty() && !touchedLoops_.empty()) return -1;
  for (int32_t loop : touchedLoops_) {
    if (std::find(colinearLoops_.begin(), colinearLoops_.end(), loop) == colinearLoops_.end())
      return -1;
  }
  if (partition.dx == 0 || partition.dy == 0) {
    score += polySplit ? 8 * n : n / diagonalCost_;
  }
  return counts[0] + counts[1] + score - std::abs(counts[0] - counts[1]);
}

int BspBuilder::ChooseSplitter(uint32_t step, bool noSplit, const std::vector<int64_t>& excluded,
                               Partition& partition, int32_t& chosenSeg) {
  std::fill(planeChecked_.begin(), planeChecked_.end(), 0);
  int64_t best = 0;
  int32_t bestSeg = -1;
  bool rejected = false;
  int64_t stepLeft = 0;
  for (size_t i = 0; i < scoreSet_.size(); ++i) {
    --stepLeft;
    if (stepLeft > 0) continue;
    const int32_t index = scoreSet_[i].seg;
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
    int64_t value = ScorePartition(PlaneLineOf(index), noSplit);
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
  for (const ScoreSeg& s : scoreSet_) {
    if (!s.real) continue;
    if (firstReal < 0) {
      firstReal = s.seg;
      continue;
    }
    const BuildSeg& seg = segs_[size_t(s.seg)];
    if (seg.frontSector == segs_[size_t(firstReal)].frontSector) continue;
    partition = PlaneLineOf(s.seg);
    if (!seg.alongPlane) partition = Reversed(partition);
    forcedSeg_ = s.seg;
    forcedPartner_ = -1;
    return ScorePartition(partition, false) > 0;
  }

  for (size_t i = 0; i < scoreSet_.size(); ++i) {
    if (!scoreSet_[i].real) continue;
    const BuildSeg& s = segs_[size_t(scoreSet_[i].seg)];
    for (size_t j = i + 1; j < scoreSet_.size(); ++j) {
      const BuildSeg& t = segs_[size_t(scoreSet_[j].seg)];
      if (t.v1 != s.v1 || t.v2 != s.v2) continue;
      if (t.linedef < 0) {
        forcedSeg_ = scoreSet_[i].seg;
        forcedPartner_ = scoreSet_[j].seg;
      } else {
        forcedSeg_ = scoreSet_[j].seg;
        forcedPartner_ = scoreSet_[i].seg;
      }
      const BuildSeg& forced = segs_[size_t(forcedSeg_)];
      partition = PlaneLineOf(forcedSeg_);
      if (!forced.alongPlane) partition = Reversed(partition);
      return ScorePartition(partition, false) > 0;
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
