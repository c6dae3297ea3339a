// Partition scoring. A score is a sum over the set's segs except where a
// cut near a seg's end lowers the running score, which stops at 1; only
// then does the order of the segs matter. So segs over the same two
// vertices are classified once per group (maps of overlapping lines hold
// dozens of copies of one seg), and groups that lie plainly on one side of
// the line, touch it with one end or lie on it are counted two at a time.
// The others (crossing it, near its tolerance, polyobject container segs)
// get the full test, one group at a time. A set with a forced seg, or whose cuts could bring the
// running score down to 1, is scored seg by seg in set order.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "bsp/partition_scorer.h"

namespace brennic {

namespace {

constexpr int64_t kStartScore = 1000000;
// While the cuts' penalties add up to less than the starting score, the
// running score never reaches its floor of 1, whatever the order.
constexpr double kOrderFreePenalties = double(kStartScore);

// Quick classes of a seg from the cross values of its ends.
constexpr int kQuickFront = 0, kQuickBack = 1, kNeedsTest = 2;

// A double whose bits are all set, for masks.
const double kAllBits = [] {
  uint64_t bits = ~uint64_t(0);
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}();

int QuickClass(const PartitionLine& p, double e, double f) {
  const bool eOn = e * e < p.onLineSquare, fOn = f * f < p.onLineSquare;
  const bool front = (e > p.farFromLine || eOn) && (f > p.farFromLine || fOn);
  const bool back = (e < -p.farFromLine || eOn) && (f < -p.farFromLine || fOn);
  if (front == back) return kNeedsTest;  // both: on the line; neither: crossing or unsure
  return front ? kQuickFront : kQuickBack;
}

// kFront, kBack or kCrossing; `sides` is filled only by the full test, which
// container segs always take.
int SideForScore(const PartitionLine& p, double e, double f, double ax, double ay, double bx,
                 double by, bool container, int sides[2]) {
  if (!container) {
    const int quick = QuickClass(p, e, f);
    if (quick != kNeedsTest) return quick;
  }
  return ClassifyCross(p, e, f, ax, ay, bx, by, sides);
}

bool CutNearAnEnd(double ax, double ay, double bx, double by, double fr) {
  const double px = ax + (bx - ax) * fr;
  const double py = ay + (by - ay) * fr;
  return (std::fabs(px - ax) < 7 && std::fabs(py - ay) < 7) ||
         (std::fabs(px - bx) < 7 && std::fabs(py - by) < 7);
}

// What a cut at fraction fr (below 0.001 or above 0.999) takes off the
// score; 0 or less lowers nothing.
double CutPenalty(double fr) {
  const double gap = fr < 0.001 ? fr : 1 - fr;
  return std::trunc(1.0 / gap);
}

void AddOnce(std::vector<int32_t>& list, int32_t loop) {
  if (std::find(list.begin(), list.end(), loop) == list.end()) list.push_back(loop);
}

}  // namespace

void PartitionScorer::Clear(size_t vertexCount) {
  for (auto* v : {&ax_, &ay_, &bx_, &by_, &testMask_}) v->clear();
  for (auto* v : {&count_, &real_, &same_, &weight_, &countBefore_}) v->clear();
  for (auto* v : {&polyLoop_, &nextGroup_, &groupEnd_, &segGroup_}) v->clear();
  segReal_.clear();
  segSame_.clear();
  segPolyLoop_.clear();
  segCount_ = totalWeight_ = totalReal_ = totalSame_ = 0;
  anyLoop_ = false;
  forced_ = -1;
  blocksReady_ = false;
  if (vertexStamp_.size() < vertexCount) {
    vertexStamp_.resize(vertexCount, 0);
    vertexGroup_.resize(vertexCount, -1);
  }
  if (++stamp_ == 0) {
    std::fill(vertexStamp_.begin(), vertexStamp_.end(), 0);
    stamp_ = 1;
  }
}

void PartitionScorer::Add(int32_t v1, int32_t v2, double ax, double ay, double bx, double by,
                          bool real, bool same, int32_t polyLoop) {
  const bool started = vertexStamp_[size_t(v1)] == stamp_;
  int32_t group = -1;
  if (polyLoop == 0 && started) {
    for (int32_t k = vertexGroup_[size_t(v1)]; k >= 0; k = nextGroup_[size_t(k)]) {
      if (groupEnd_[size_t(k)] == v2) {
        group = k;
        break;
      }
    }
  }
  if (group < 0) {
    group = int32_t(count_.size());
    ax_.push_back(ax);
    ay_.push_back(ay);
    bx_.push_back(bx);
    by_.push_back(by);
    for (auto* v : {&count_, &real_, &same_, &weight_}) v->push_back(0);
    countBefore_.push_back(segCount_);
    testMask_.push_back(polyLoop != 0 ? kAllBits : 0.0);
    polyLoop_.push_back(polyLoop);
    groupEnd_.push_back(v2);
    if (polyLoop == 0) {
      nextGroup_.push_back(started ? vertexGroup_[size_t(v1)] : -1);
      vertexGroup_[size_t(v1)] = group;
      vertexStamp_[size_t(v1)] = stamp_;
    } else {
      nextGroup_.push_back(-1);
      anyLoop_ = true;
    }
  }
  const size_t k = size_t(group);
  const int64_t weight = Weight(real);
  ++count_[k];
  real_[k] += real;
  same_[k] += same;
  weight_[k] += weight;
  blocksReady_ = false;
  segGroup_.push_back(group);
  segReal_.push_back(real);
  segSame_.push_back(same);
  segPolyLoop_.push_back(polyLoop);
  ++segCount_;
  totalWeight_ += weight;
  totalReal_ += real;
  totalSame_ += same;
}

int64_t PartitionScorer::Score(const Partition& partition, bool noSplit, int64_t toBeat) {
  int64_t score;
  if (forced_ < 0 && ScoreByGroups(partition, noSplit, toBeat, score)) return score;
  return ScoreInSetOrder(partition, noSplit);
}

int64_t PartitionScorer::FinishScore(const Partition& partition, bool noSplit, const Tally& t,
                                     int64_t score, bool polySplit) const {
  if (t.counts[0] == 0 || t.counts[1] == 0) return 0;
  if (t.real[0] == 0 || t.real[1] == 0) return -1;
  if (noSplit && (t.same[0] == t.real[0] || t.same[1] == t.real[1])) return -1;
  if (colinearLoops_.empty() && !touchedLoops_.empty()) return -1;
  for (int32_t loop : touchedLoops_) {
    if (std::find(colinearLoops_.begin(), colinearLoops_.end(), loop) == colinearLoops_.end())
      return -1;
  }
  if (partition.dx == 0 || partition.dy == 0) {
    score += polySplit ? 8 * segCount_ : segCount_ / diagonalCost_;
  }
  return t.counts[0] + t.counts[1] + score - std::abs(t.counts[0] - t.counts[1]);
}

int64_t PartitionScorer::ScoreInSetOrder(const Partition& partition, bool noSplit) {
  const PartitionLine p(partition);
  touchedLoops_.clear();
  colinearLoops_.clear();
  Tally t;
  int64_t score = kStartScore;
  bool polySplit = false;
  for (size_t i = 0; i < segGroup_.size(); ++i) {
    const size_t k = size_t(segGroup_[i]);
    const double ax = ax_[k], ay = ay_[k], bx = bx_[k], by = by_[k];
    const int32_t polyLoop = segPolyLoop_[i];
    const int64_t real = segReal_[i], same = segSame_[i];
    int sides[2] = {1, 1};
    const int side = int32_t(i) == forced_ ? kBack
                                           : SideForScore(p, p.Cross(ax, ay), p.Cross(bx, by), ax,
                                                          ay, bx, by, polyLoop != 0, sides);
    if (side >= 0) {
      if (noSplit && polyLoop != 0 && (sides[0] == 0 || sides[1] == 0))
        AddOnce(sides[0] == 0 && sides[1] == 0 ? colinearLoops_ : touchedLoops_, polyLoop);
      ++t.counts[side];
      t.real[side] += real;
      t.same[side] += same;
      score += Weight(real);
      continue;
    }
    if (polyLoop != 0) {
      if (noSplit) return -1;
      polySplit = true;
    }
    const double fr = SplitFraction(p, ax, ay, bx, by);
    if (fr < 0.001 || fr > 0.999) {
      if (CutNearAnEnd(ax, ay, bx, by, fr)) return -1;
      const double running = double(score);
      const double lowered = running - CutPenalty(fr);
      // (A gap that rounding left at or below 0 lowers nothing.)
      if (lowered < 1)
        score = 1;
      else if (lowered < running)
        score = int64_t(lowered);
    }
    for (int s = 0; s < 2; ++s) {
      ++t.counts[s];
      t.real[s] += real;
      t.same[s] += same;
    }
  }
  return FinishScore(partition, noSplit, t, score, polySplit);
}

void PartitionScorer::MakeBlocks() {
  const size_t n = count_.size();
  blocks_.clear();
  // Only whole blocks: the last, shorter one is always scored group by group.
  for (size_t first = 0; first + kBlockSize <= n; first += kBlockSize) {
    Block b;
    b.minX = b.maxX = ax_[first];
    b.minY = b.maxY = ay_[first];
    for (size_t k = first; k < first + kBlockSize; ++k) {
      b.minX = std::min({b.minX, ax_[k], bx_[k]});
      b.maxX = std::max({b.maxX, ax_[k], bx_[k]});
      b.minY = std::min({b.minY, ay_[k], by_[k]});
      b.maxY = std::max({b.maxY, ay_[k], by_[k]});
      b.count += count_[k];
      b.real += real_[k];
      b.same += same_[k];
    }
    blocks_.push_back(b);
  }
  blocksReady_ = true;
}

// kQuickFront or kQuickBack when every seg end of the block lies clearly on
// that side, as the pairwise test would find each of them (a container seg
// clear of the line counts as any other); else kNeedsTest.
// The cross value is linear, so its extremes over the block's box lie at the
// corners; the margin covers the rounding of the corners' values and of any
// point's inside the box.
int PartitionScorer::BlockSide(const PartitionLine& p, size_t block) const {
  if (block >= blocks_.size()) return kNeedsTest;
  const Block& b = blocks_[block];
  const double e[4] = {p.Cross(b.minX, b.minY), p.Cross(b.maxX, b.minY), p.Cross(b.minX, b.maxY),
                       p.Cross(b.maxX, b.maxY)};
  const double reachY = std::max(std::fabs(p.y - b.minY), std::fabs(p.y - b.maxY));
  const double reachX = std::max(std::fabs(p.x - b.minX), std::fabs(p.x - b.maxX));
  const double margin =
      p.farFromLine + (reachY * std::fabs(p.dx) + reachX * std::fabs(p.dy)) * 0x1p-48;
  const double low = std::min(std::min(e[0], e[1]), std::min(e[2], e[3]));
  const double high = std::max(std::max(e[0], e[1]), std::max(e[2], e[3]));
  if (low > margin) return kQuickFront;
  if (high < -margin) return kQuickBack;
  return kNeedsTest;
}

bool PartitionScorer::ScoreByGroups(const Partition& partition, bool noSplit, int64_t toBeat,
                                    int64_t& result) {
  const PartitionLine p(partition);
  const size_t n = count_.size();
  touchedLoops_.clear();
  colinearLoops_.clear();

  // The groups taken one at a time. The quick pairs add only their front
  // counts; everything else about them is the set's total less these.
  Tally t;
  int64_t slowCount = 0, slowReal = 0, slowSame = 0, slowWeight = 0;
  int64_t quickFront = 0, quickRealFront = 0, quickSameFront = 0;
  // The starting score plus the weight of the slow groups left whole.
  int64_t score = kStartScore;
  double penalties = 0;
  bool polySplit = false;

  enum Outcome { kGoOn, kRejected, kNeedsOrder };
  auto scoreOne = [&](size_t i, double e, double f) {
    const double ax = ax_[i], ay = ay_[i], bx = bx_[i], by = by_[i];
    const int64_t count = count_[i], real = real_[i], same = same_[i];
    slowCount += count;
    slowReal += real;
    slowSame += same;
    slowWeight += weight_[i];
    int sides[2] = {1, 1};
    const int side = SideForScore(p, e, f, ax, ay, bx, by, polyLoop_[i] != 0, sides);
    if (side >= 0) {
      if (noSplit && polyLoop_[i] != 0 && (sides[0] == 0 || sides[1] == 0))
        AddOnce(sides[0] == 0 && sides[1] == 0 ? colinearLoops_ : touchedLoops_, polyLoop_[i]);
      t.counts[side] += count;
      t.real[side] += real;
      t.same[side] += same;
      score += weight_[i];
      return kGoOn;
    }
    if (polyLoop_[i] != 0) {
      if (noSplit) return kRejected;
      polySplit = true;
    }
    const double fr = SplitFraction(p, ax, ay, bx, by);
    if (fr < 0.001 || fr > 0.999) {
      if (CutNearAnEnd(ax, ay, bx, by, fr)) return kRejected;
      const double penalty = CutPenalty(fr);
      if (penalty > 0) {
        penalties += penalty * double(count);
        if (!(penalties < kOrderFreePenalties)) return kNeedsOrder;
      }
    }
    for (int s = 0; s < 2; ++s) {
      t.counts[s] += count;
      t.real[s] += real;
      t.same[s] += same;
    }
    return kGoOn;
  };
  // A rejection does not depend on where in the set the seg lies.
  auto stop = [&](Outcome outcome) {
    if (outcome == kNeedsOrder) return false;
    result = -1;
    return true;
  };

  size_t i = 0;
#if defined(__SSE2__)
  {
    const double* __restrict ax = ax_.data();
    const double* __restrict ay = ay_.data();
    const double* __restrict bx = bx_.data();
    const double* __restrict by = by_.data();
    const int64_t* __restrict count = count_.data();
    const int64_t* __restrict real = real_.data();
    const int64_t* __restrict same = same_.data();
    const double* __restrict testMask = testMask_.data();
    const __m128d px = _mm_set1_pd(p.x), py = _mm_set1_pd(p.y);
    const __m128d dx = _mm_set1_pd(p.dx), dy = _mm_set1_pd(p.dy);
    const __m128d far = _mm_set1_pd(p.farFromLine), nearFar = _mm_set1_pd(-p.farFromLine);
    const __m128d onLine = _mm_set1_pd(p.onLineSquare);
    // A seg with both ends on the line lies in front when it runs the line's
    // way: along x unless the line is upright, compared lower end to higher.
    const bool alongX = partition.dx != 0;
    const bool ascending = alongX ? partition.dx > 0 : partition.dy > 0;
    const double* __restrict onLow = alongX ? (ascending ? ax : bx) : (ascending ? ay : by);
    const double* __restrict onHigh = alongX ? (ascending ? bx : ax) : (ascending ? by : ay);
    const __m128d onAllowed = partition.dx != 0 || partition.dy != 0
                                  ? _mm_castsi128_pd(_mm_set1_epi64x(-1))
                                  : _mm_setzero_pd();
    __m128i front2 = _mm_setzero_si128(), realFront2 = front2, sameFront2 = front2;
    // Now and then: could the candidate still beat the best one so far? Each
    // seg still to come adds at most its weight and 2 to the result, and a
    // cut seg gives up its weight.
    const bool axis = partition.dx == 0 || partition.dy == 0;
    const int64_t bonus = !axis ? 0 : anyLoop_ ? 8 * segCount_ : segCount_ / diagonalCost_;
    const int64_t beyondBest = toBeat - totalWeight_ - bonus;
    size_t nextCheck = toBeat > 0 ? kBlockSize : n;
    if (!blocksReady_) MakeBlocks();
    for (size_t block = 0; i + 1 < n; ++block) {
      if (i >= nextCheck) [[unlikely]] {
        nextCheck += kBlockSize;
        int64_t lanes[2];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), front2);
        const int64_t front = t.counts[0] + quickFront + lanes[0] + lanes[1];
        const int64_t done = countBefore_[i];
        const int64_t back = t.counts[1] + (done - slowCount) - (front - t.counts[0]);
        const int64_t rest = segCount_ - done;
        if (score - int64_t(penalties) - slowWeight + 2 * (std::min(front, back) + rest) <=
            beyondBest) {
          result = 0;
          return true;
        }
      }
      const size_t blockEnd = std::min(i + kBlockSize, n);
      if (const int side = BlockSide(p, block); side != kNeedsTest) {
        if (side == kQuickFront) {
          const Block& b = blocks_[block];
          quickFront += b.count;
          quickRealFront += b.real;
          quickSameFront += b.same;
        }
        i = blockEnd;
        continue;
      }
      for (; i + 1 < blockEnd; i += 2) {
        // The same operations as CrossValue, lane by lane.
        const __m128d e = _mm_sub_pd(_mm_mul_pd(_mm_sub_pd(py, _mm_loadu_pd(ay + i)), dx),
                                     _mm_mul_pd(_mm_sub_pd(px, _mm_loadu_pd(ax + i)), dy));
        const __m128d f = _mm_sub_pd(_mm_mul_pd(_mm_sub_pd(py, _mm_loadu_pd(by + i)), dx),
                                     _mm_mul_pd(_mm_sub_pd(px, _mm_loadu_pd(bx + i)), dy));
        const __m128d eOn = _mm_cmplt_pd(_mm_mul_pd(e, e), onLine);
        const __m128d fOn = _mm_cmplt_pd(_mm_mul_pd(f, f), onLine);
        const __m128d front =
            _mm_and_pd(_mm_or_pd(_mm_cmpgt_pd(e, far), eOn), _mm_or_pd(_mm_cmpgt_pd(f, far), fOn));
        const __m128d back = _mm_and_pd(_mm_or_pd(_mm_cmplt_pd(e, nearFar), eOn),
                                        _mm_or_pd(_mm_cmplt_pd(f, nearFar), fOn));
        const __m128d onBoth = _mm_and_pd(eOn, fOn);
        const __m128d onFront =
            _mm_and_pd(onAllowed, _mm_cmplt_pd(_mm_loadu_pd(onLow + i), _mm_loadu_pd(onHigh + i)));
        // Front or back alone, or on the line: settled here; crossing or within
        // a hair of the tolerance, or a container seg: the full test.
        const __m128d quick =
            _mm_andnot_pd(_mm_loadu_pd(testMask + i), _mm_or_pd(_mm_xor_pd(front, back), onBoth));
        const __m128d inFront =
            _mm_and_pd(quick, _mm_or_pd(_mm_andnot_pd(back, front), _mm_and_pd(onBoth, onFront)));
        const __m128i frontBits = _mm_castpd_si128(inFront);
        auto lanesOf = [&](const int64_t* v) {
          return _mm_and_si128(frontBits, _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i)));
        };
        front2 = _mm_add_epi64(front2, lanesOf(count));
        realFront2 = _mm_add_epi64(realFront2, lanesOf(real));
        sameFront2 = _mm_add_epi64(sameFront2, lanesOf(same));
        const int quickLanes = _mm_movemask_pd(quick);
        if (quickLanes == 3) [[likely]]
          continue;
        double eLanes[2], fLanes[2];
        _mm_storeu_pd(eLanes, e);
        _mm_storeu_pd(fLanes, f);
        for (int lane = 0; lane < 2; ++lane) {
          if (quickLanes & (1 << lane)) continue;
          const Outcome outcome = scoreOne(i + size_t(lane), eLanes[lane], fLanes[lane]);
          if (outcome != kGoOn) return stop(outcome);
        }
      }
    }
    int64_t lanes[3][2];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes[0]), front2);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes[1]), realFront2);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes[2]), sameFront2);
    quickFront += lanes[0][0] + lanes[0][1];
    quickRealFront += lanes[1][0] + lanes[1][1];
    quickSameFront += lanes[2][0] + lanes[2][1];
  }
#endif
  for (; i < n; ++i) {
    const Outcome outcome = scoreOne(i, p.Cross(ax_[i], ay_[i]), p.Cross(bx_[i], by_[i]));
    if (outcome != kGoOn) return stop(outcome);
  }

  const int64_t quickCount = segCount_ - slowCount, quickReal = totalReal_ - slowReal;
  const int64_t quickSame = totalSame_ - slowSame;
  Tally all;
  all.counts[0] = t.counts[0] + quickFront;
  all.counts[1] = t.counts[1] + quickCount - quickFront;
  all.real[0] = t.real[0] + quickRealFront;
  all.real[1] = t.real[1] + quickReal - quickRealFront;
  all.same[0] = t.same[0] + quickSameFront;
  all.same[1] = t.same[1] + quickSame - quickSameFront;
  const int64_t finalScore = score - int64_t(penalties) + (totalWeight_ - slowWeight);
  result = FinishScore(partition, noSplit, all, finalScore, polySplit);
  return true;
}

}  // namespace brennic
