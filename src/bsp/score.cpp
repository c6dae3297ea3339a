// Partition scoring: how well a candidate line divides the set being
// partitioned. Most segs lie plainly on one side of it, or touch it with one
// end; those are counted two at a time (their sums are integers, so the
// order of adding does not change them). The others (crossing it, lying on
// it, near its tolerance, polyobject container segs, the forced seg) get the
// full test in set order, because a cut near a seg's end lowers the running
// score with a floor of 1.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "bsp/bsp_builder.h"
#include "bsp/classify.h"

namespace brennic {

namespace {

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

}  // namespace

void BspBuilder::GatherSet(SegSet set) {
  ScoredSet& g = scoreSet_;
  size_t n = 0;
  for (int32_t i = set.head; i >= 0; i = segs_[size_t(i)].next) ++n;
  for (auto* v : {&g.ax, &g.ay, &g.bx, &g.by, &g.weight, &g.weightBefore, &g.realMask,
                  &g.sameMask, &g.testMask})
    v->resize(n);
  for (auto* v : {&g.real, &g.same, &g.seg, &g.polyLoop}) v->resize(n);
  g.totalWeight = g.totalReal = g.totalSame = 0;
  g.anyLoop = false;
  size_t k = 0;
  for (int32_t i = set.head; i >= 0; i = segs_[size_t(i)].next, ++k) {
    const BuildSeg& seg = segs_[size_t(i)];
    const BuildVertex& a = vertices_[size_t(seg.v1)];
    const BuildVertex& b = vertices_[size_t(seg.v2)];
    const bool real = seg.linedef >= 0;
    const bool same = real && seg.frontSector == seg.backSector;
    const int32_t weight = real ? splitCost_ : splitCost_ / 4;
    g.ax[k] = a.x;
    g.ay[k] = a.y;
    g.bx[k] = b.x;
    g.by[k] = b.y;
    g.weight[k] = weight;
    g.weightBefore[k] = double(g.totalWeight);
    g.real[k] = real;
    g.same[k] = same;
    g.realMask[k] = real ? kAllBits : 0.0;
    g.sameMask[k] = same ? kAllBits : 0.0;
    g.testMask[k] = seg.polyLoop != 0 ? kAllBits : 0.0;
    g.seg[k] = i;
    g.polyLoop[k] = seg.polyLoop;
    g.totalWeight += weight;
    g.totalReal += real;
    g.totalSame += same;
    if (seg.polyLoop != 0) g.anyLoop = true;
  }
}

int64_t BspBuilder::ScorePartition(const Partition& partition, bool noSplit, int64_t toBeat) {
  const PartitionLine p(partition);
  const ScoredSet& g = scoreSet_;
  const size_t n = g.Size();
  const int32_t forced = forcedSeg_;
  touchedLoops_.clear();
  colinearLoops_.clear();
  auto addOnce = [](std::vector<int32_t>& list, int32_t loop) {
    if (std::find(list.begin(), list.end(), loop) == list.end()) list.push_back(loop);
  };

  // The segs taken one at a time. The quick pairs add only their front
  // counts; everything else about them is the set's total less these.
  Tally t;
  int64_t slowCount = 0, slowReal = 0, slowSame = 0, slowWeight = 0;
  int64_t pairFront = 0, pairRealFront = 0, pairSameFront = 0;
  // The running score is base plus the weight of the quick segs before.
  int64_t base = 1000000;
  bool polySplit = false;

  // One seg on its own; false when it rejects the partition.
  auto scoreOne = [&](size_t i, double e, double f) {
    const double ax = g.ax[i], ay = g.ay[i], bx = g.bx[i], by = g.by[i];
    const int64_t real = g.real[i], same = g.same[i];
    const int64_t weight = int64_t(g.weight[i]);
    int sides[2] = {1, 1};
    int side;
    if (g.seg[i] == forced) {
      side = kBack;
    } else {
      if (g.polyLoop[i] == 0) {
        const int quick = QuickClass(p, e, f);
        if (quick != kNeedsTest) {
          // Counted like the quick pairs: only its front.
          pairFront += quick == kQuickFront;
          pairRealFront += quick == kQuickFront ? real : 0;
          pairSameFront += quick == kQuickFront ? same : 0;
          return true;
        }
      }
      side = ClassifyCross(p, e, f, ax, ay, bx, by, sides);
    }
    ++slowCount;
    slowReal += real;
    slowSame += same;
    slowWeight += weight;
    if (side >= 0) {
      if (noSplit && g.polyLoop[i] != 0 && g.seg[i] != forced &&
          (sides[0] == 0 || sides[1] == 0)) {
        addOnce(sides[0] == 0 && sides[1] == 0 ? colinearLoops_ : touchedLoops_, g.polyLoop[i]);
      }
      ++t.counts[side];
      t.real[side] += real;
      t.same[side] += same;
      base += weight;
      return true;
    }

    if (g.polyLoop[i] != 0) {
      if (noSplit) return false;
      polySplit = true;
    }
    const double fr = SplitFraction(p, ax, ay, bx, by);
    if (fr < 0.001 || fr > 0.999) {
      const double px = ax + (bx - ax) * fr;
      const double py = ay + (by - ay) * fr;
      if ((std::fabs(px - ax) < 7 && std::fabs(py - ay) < 7) ||
          (std::fabs(px - bx) < 7 && std::fabs(py - by) < 7))
        return false;
      // All weight before this seg, less that of the segs taken one by one.
      const int64_t quick = int64_t(g.weightBefore[i]) - (slowWeight - weight);
      const double gap = fr < 0.001 ? fr : 1 - fr;
      const double running = double(base + quick);
      const double lowered = running - std::trunc(1.0 / gap);
      // (A gap that rounding left at or below 0 lowers nothing.)
      base = (lowered < 1 ? 1 : lowered < running ? int64_t(lowered) : base + quick) - quick;
    }
    for (int s = 0; s < 2; ++s) {
      ++t.counts[s];
      t.real[s] += real;
      t.same[s] += same;
    }
    return true;
  };

  size_t i = 0;
#if defined(__SSE2__)
  if (forced < 0) {
    const double* __restrict ax = g.ax.data();
    const double* __restrict ay = g.ay.data();
    const double* __restrict bx = g.bx.data();
    const double* __restrict by = g.by.data();
    const double* __restrict realMask = g.realMask.data();
    const double* __restrict sameMask = g.sameMask.data();
    const double* __restrict testMask = g.testMask.data();
    const __m128d px = _mm_set1_pd(p.x), py = _mm_set1_pd(p.y);
    const __m128d dx = _mm_set1_pd(p.dx), dy = _mm_set1_pd(p.dy);
    const __m128d far = _mm_set1_pd(p.farFromLine), nearFar = _mm_set1_pd(-p.farFromLine);
    const __m128d onLine = _mm_set1_pd(p.onLineSquare);
    // Masks of all bits set count -1 each.
    __m128i front2 = _mm_setzero_si128(), realFront2 = front2, sameFront2 = front2;
    // Now and then: could the candidate still beat the best one so far? Each
    // seg still to come adds at most its weight and 2 to the result, and a
    // cut seg gives up its weight.
    const bool axis = partition.dx == 0 || partition.dy == 0;
    const int64_t bonus = !axis ? 0 : g.anyLoop ? 8 * int64_t(n) : int64_t(n) / diagonalCost_;
    const int64_t beyondBest = toBeat - g.totalWeight - bonus;
    size_t nextCheck = toBeat > 0 ? 16 : n;
    for (; i + 1 < n; i += 2) {
      if (i >= nextCheck) [[unlikely]] {
        nextCheck += 16;
        int64_t lanes[2];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), front2);
        const int64_t front = t.counts[0] + pairFront + lanes[0] + lanes[1];
        const int64_t back = t.counts[1] + (int64_t(i) - slowCount) - (front - t.counts[0]);
        const int64_t rest = int64_t(n - i);
        if (base - slowWeight + 2 * (std::min(front, back) + rest) <= beyondBest) return 0;
      }
      // The same operations as CrossValue, lane by lane.
      const __m128d e = _mm_sub_pd(_mm_mul_pd(_mm_sub_pd(py, _mm_loadu_pd(ay + i)), dx),
                                   _mm_mul_pd(_mm_sub_pd(px, _mm_loadu_pd(ax + i)), dy));
      const __m128d f = _mm_sub_pd(_mm_mul_pd(_mm_sub_pd(py, _mm_loadu_pd(by + i)), dx),
                                   _mm_mul_pd(_mm_sub_pd(px, _mm_loadu_pd(bx + i)), dy));
      const __m128d eOn = _mm_cmplt_pd(_mm_mul_pd(e, e), onLine);
      const __m128d fOn = _mm_cmplt_pd(_mm_mul_pd(f, f), onLine);
      const __m128d front = _mm_and_pd(_mm_or_pd(_mm_cmpgt_pd(e, far), eOn),
                                       _mm_or_pd(_mm_cmpgt_pd(f, far), fOn));
      const __m128d back = _mm_and_pd(_mm_or_pd(_mm_cmplt_pd(e, nearFar), eOn),
                                      _mm_or_pd(_mm_cmplt_pd(f, nearFar), fOn));
      const __m128d quick = _mm_andnot_pd(_mm_loadu_pd(testMask + i), _mm_xor_pd(front, back));
      if (_mm_movemask_pd(quick) == 3) [[likely]] {
        front2 = _mm_sub_epi64(front2, _mm_castpd_si128(front));
        realFront2 = _mm_sub_epi64(
            realFront2, _mm_castpd_si128(_mm_and_pd(front, _mm_loadu_pd(realMask + i))));
        sameFront2 = _mm_sub_epi64(
            sameFront2, _mm_castpd_si128(_mm_and_pd(front, _mm_loadu_pd(sameMask + i))));
        continue;
      }
      double eLanes[2], fLanes[2];
      _mm_storeu_pd(eLanes, e);
      _mm_storeu_pd(fLanes, f);
      if (!scoreOne(i, eLanes[0], fLanes[0]) || !scoreOne(i + 1, eLanes[1], fLanes[1])) return -1;
    }
    int64_t lanes[3][2];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes[0]), front2);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes[1]), realFront2);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes[2]), sameFront2);
    pairFront += lanes[0][0] + lanes[0][1];
    pairRealFront += lanes[1][0] + lanes[1][1];
    pairSameFront += lanes[2][0] + lanes[2][1];
  }
#endif
  for (; i < n; ++i) {
    if (!scoreOne(i, p.Cross(g.ax[i], g.ay[i]), p.Cross(g.bx[i], g.by[i]))) return -1;
  }

  const int64_t quickFront = pairFront, quickRealFront = pairRealFront;
  const int64_t quickSameFront = pairSameFront;
  const int64_t quickCount = int64_t(n) - slowCount, quickReal = g.totalReal - slowReal;
  const int64_t quickSame = g.totalSame - slowSame;
  const int64_t counts[2] = {t.counts[0] + quickFront, t.counts[1] + quickCount - quickFront};
  const int64_t real[2] = {t.real[0] + quickRealFront, t.real[1] + quickReal - quickRealFront};
  const int64_t same[2] = {t.same[0] + quickSameFront, t.same[1] + quickSame - quickSameFront};
  int64_t score = base + (g.totalWeight - slowWeight);

  if (counts[0] == 0 || counts[1] == 0) return 0;
  if (real[0] == 0 || real[1] == 0) return -1;
  if (noSplit && (same[0] == real[0] || same[1] == real[1])) return -1;
  if (colinearLoops_.empty() && !touchedLoops_.empty()) return -1;
  for (int32_t loop : touchedLoops_) {
    if (std::find(colinearLoops_.begin(), colinearLoops_.end(), loop) == colinearLoops_.end())
      return -1;
  }
  if (partition.dx == 0 || partition.dy == 0) {
    const int64_t segCount = int64_t(n);
    score += polySplit ? 8 * segCount : segCount / diagonalCost_;
  }
  return counts[0] + counts[1] + score - std::abs(counts[0] - counts[1]);
}

}  // namespace brennic
