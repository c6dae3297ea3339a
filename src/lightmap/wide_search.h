// The pieces of the wide tree's searches that a single segment and a packet
// of segments share: the slab test of a node's four boxes, the triangle test
// of a block, the chunks of a long segment, and the per-segment state of the
// nearest-hit search.
//
// The wide tree only proposes triangles; its boxes are the collision
// tree's leaf boxes and their unions. Let M be the largest coordinate of the
// scene and of the segment, and u = 2^-24 the float rounding unit. Wherever
// the box test finds a segment and a leaf box to overlap, the true segment
// passes within 25 u M of the true box (the rounding of the segment's centre
// and half vector, of the box's centre and half size and of the separating
// axes' products and sums), a chunk's end points lie within 2 u M of the
// whole segment, and the slab test below errs by less than 9 u M. The slab
// test widens every box by 2^-16 M = 256 u M, so no triangle that counts is
// ever passed over. Each proposed triangle is then confirmed: its own leaf
// box is tested as the plain walk tests it, and the boxes above it are
// tested too unless the segment lies inside the leaf box by a margin of
// 2^-16 M on every separating axis; then it lies inside every box that holds
// the leaf box by more than the test's rounding, and the test passes there.
#pragma once

#include <algorithm>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "lightmap/collision_mesh.h"
#include "lightmap/segment_tests.h"

namespace brennic::wide_search {

// Long segments are searched in pieces from the start: a short piece's box
// prunes far more of the tree, and the search ends at the first piece with a
// hit.
constexpr int kMaxChunks = 20;
constexpr float kMinChunkLength = 100;
// Float rounding can add a chunk or two to the 20; a segment that would
// need more than this walks the collision tree alone.
constexpr int kChunkCapacity = 32;
// Room in segment fractions around the slab test's interval.
constexpr float kSlack = 1.0f / 1048576.0f;
// The widening of the slab test's boxes and the margin that spares the
// test of the boxes above a leaf, as shares of M (see above).
constexpr float kMarginShare = 1.0f / 65536.0f;
// Segments beyond this take the plain walk.
constexpr float kLargestSegment = 1073741824.0f;
// The wide tree is at most 64 nodes deep and a node leaves at most three
// siblings behind.
constexpr int kStackSize = 3 * 64 + 4;

// ----- The wide tree.

// Whether the segment overlaps every box from `node` up to the root.
inline bool OverlapsPath(const CollisionMesh& mesh, const TraceSegment& segment, int32_t node) {
  for (; node >= 0; node = mesh.parents[size_t(node)])
    if (!SegmentOverlapsBox(segment, mesh.nodes[size_t(node)])) return false;
  return true;
}

// Whether the segment lies inside the box by `margin` on every separating
// axis of the box test.
inline bool InsideBy(const TraceSegment& segment, Vec3 centre, Vec3 e, float margin) {
  const Vec3 d = segment.centre - centre;
  const Vec3& a = segment.absHalf;
  const Vec3& h = segment.half;
  return std::fabs(d.x) <= e.x + a.x - margin && std::fabs(d.y) <= e.y + a.y - margin &&
         std::fabs(d.z) <= e.z + a.z - margin &&
         std::fabs(d.y * h.z - d.z * h.y) <= e.y * a.z + e.z * a.y - margin * (a.y + a.z) &&
         std::fabs(d.x * h.z - d.z * h.x) <= e.x * a.z + e.z * a.x - margin * (a.x + a.z) &&
         std::fabs(d.x * h.y - d.y * h.x) <= e.x * a.y + e.y * a.x - margin * (a.x + a.y);
}

// Whether the segment overlaps every box from the leaf of the block's lane
// up to the root.
inline bool Confirmed(const CollisionMesh& mesh, const TraceSegment& segment,
                      const TriangleBlock& block, int lane, float margin) {
  const Vec3 centre{block.centre[0][lane], block.centre[1][lane], block.centre[2][lane]};
  const Vec3 half{block.half[0][lane], block.half[1][lane], block.half[2][lane]};
  return InsideBy(segment, centre, half, margin) ||
         (SegmentOverlapsBox(segment, centre, half) &&
          OverlapsPath(mesh, segment, mesh.parents[size_t(block.leaf[lane])]));
}

// M of the bound above for the segment from a to b; infinite, or beyond
// kLargestSegment, when the plain walk must answer (also for an end that is
// not a number, where the bound says nothing).
inline float Extent(const WideTree& wide, Vec3 a, Vec3 b) {
  float extent = wide.extent;
  for (float coordinate : {a.x, a.y, a.z, b.x, b.y, b.z}) {
    const float size = std::fabs(coordinate);
    if (!(size <= extent)) extent = std::isnan(size) ? INFINITY : size;
  }
  return extent;
}

inline bool Searchable(const WideTree& wide, float extent) {
  return wide.usable && extent <= kLargestSegment;
}

inline Float4 Splat(float value) { return Float4{value, value, value, value}; }
#if defined(__SSE2__)
inline int Lanes(Float4 condition) { return _mm_movemask_ps(__m128(condition)); }
inline Float4 Min(Float4 a, Float4 b) { return Float4(_mm_min_ps(__m128(a), __m128(b))); }
inline Float4 Max(Float4 a, Float4 b) { return Float4(_mm_max_ps(__m128(a), __m128(b))); }
inline int LaneMask(Float4 enter, Float4 leave) {
  return _mm_movemask_ps(_mm_cmple_ps(__m128(enter), __m128(leave)));
}
#else
inline int Lanes(Float4 condition) {
  int mask = 0;
  for (int i = 0; i < 4; ++i) mask |= std::bit_cast<int32_t>(condition[i]) < 0 ? 1 << i : 0;
  return mask;
}
inline Float4 Min(Float4 a, Float4 b) { return a < b ? a : b; }
inline Float4 Max(Float4 a, Float4 b) { return a > b ? a : b; }
inline int LaneMask(Float4 enter, Float4 leave) {
  int mask = 0;
  for (int i = 0; i < 4; ++i) mask |= enter[i] <= leave[i] ? 1 << i : 0;
  return mask;
}
#endif

// The segment a + t d for the slab tests, t in fractions of the segment,
// against boxes widened by `widening` on every side. The widening is folded
// into the origin: the near plane lo - w is met at (lo - (a + w)) / d on an
// axis where d is positive.
struct SlabRay {
  SlabRay(Vec3 a, Vec3 d, float widening) {
    for (int axis = 0; axis < 3; ++axis) {
      // A zero component would make 0 x infinity; a tiny one moves the
      // segment by nothing the widening does not cover.
      float component = d[axis];
      if (std::fabs(component) < 1e-20f) component = std::copysign(1e-20f, component);
      const bool backward = component < 0;
      nearBound[axis] = (backward ? 3 : 0) + axis;
      farBound[axis] = (backward ? 0 : 3) + axis;
      nearOrigin[axis] = Splat(backward ? a[axis] - widening : a[axis] + widening);
      farOrigin[axis] = Splat(backward ? a[axis] + widening : a[axis] - widening);
      inverse[axis] = Splat(1.0f / component);
    }
  }
  int nearBound[3], farBound[3];  // rows of WideNode::bounds
  Float4 nearOrigin[3], farOrigin[3], inverse[3];
};

// The children whose boxes the segment enters at or before `limit` (bit i
// for child i), with the fractions where it enters and leaves each box.
inline int EnteredChildren(const WideNode& node, const SlabRay& ray, float limit, Float4& enter,
                           Float4& leave) {
  enter = Splat(-kSlack);
  leave = Splat(limit);
  const Float4* bounds = node.bounds;
  for (int axis = 0; axis < 3; ++axis) {
    enter = Max(enter, (bounds[ray.nearBound[axis]] - ray.nearOrigin[axis]) * ray.inverse[axis]);
    leave = Min(leave, (bounds[ray.farBound[axis]] - ray.farOrigin[axis]) * ray.inverse[axis]);
  }
  return LaneMask(enter, leave);
}

// The children of `mask` (two or more), nearest first; equally near ones
// keep their slot order.
struct ChildOrder {
  int count = 0;
  int slot[4];
  float enter[4];
};

inline ChildOrder SortChildren(int mask, const Float4& enter) {
  ChildOrder order;
  float enters[4];
  std::memcpy(enters, &enter, sizeof enters);
  const int first = std::countr_zero(unsigned(mask));
  mask &= mask - 1;
  const int second = std::countr_zero(unsigned(mask));
  mask &= mask - 1;
  // Two children, the commonest case, take one comparison.
  const bool swap = enters[second] < enters[first];
  order.slot[0] = swap ? second : first;
  order.slot[1] = swap ? first : second;
  order.enter[0] = enters[order.slot[0]];
  order.enter[1] = enters[order.slot[1]];
  order.count = 2;
  while (mask) {
    const int i = std::countr_zero(unsigned(mask));
    mask &= mask - 1;
    const float e = enters[i];
    int at = order.count++;
    while (at > 0 && order.enter[at - 1] > e) {
      order.slot[at] = order.slot[at - 1];
      order.enter[at] = order.enter[at - 1];
      --at;
    }
    order.slot[at] = i;
    order.enter[at] = e;
  }
  return order;
}

// The lanes of a block whose triangles a segment hits with t below 1, and
// every lane's t, b and c.
struct BlockHits {
  int lanes;
  Float4 t, b, c;
};

// A segment's start and end - start, each coordinate in all four lanes.
struct SplatSegment {
  SplatSegment() = default;
  SplatSegment(Vec3 start, Vec3 dir) {
    for (int axis = 0; axis < 3; ++axis) {
      this->start[axis] = Splat(start[axis]);
      this->dir[axis] = Splat(dir[axis]);
    }
  }
  Float4 start[3], dir[3];
};

// SegmentHitsTriangle on the block's four triangles at once: lane by lane
// the same float operations, and a rejection exactly where the test rejects
// (so that a NaN passes where it passes there).
inline BlockHits HitBlock(const TriangleBlock& block, const SplatSegment& segment) {
  using Int4 = int32_t __attribute__((vector_size(16)));
  const Float4 dx = segment.dir[0], dy = segment.dir[1], dz = segment.dir[2];
  const Float4 *v0 = block.v0, *e1 = block.e1, *e2 = block.e2;
  const Float4 px = dy * e2[2] - dz * e2[1];
  const Float4 py = dz * e2[0] - dx * e2[2];
  const Float4 pz = dx * e2[1] - dy * e2[0];
  const Float4 det = e1[0] * px + e1[1] * py + e1[2] * pz;
  const Float4 tx = segment.start[0] - v0[0];
  const Float4 ty = segment.start[1] - v0[1];
  const Float4 tz = segment.start[2] - v0[2];
  const Float4 inv = Splat(1.0f) / det;
  const Float4 b = (tx * px + ty * py + tz * pz) * inv;
  const Float4 qx = ty * e1[2] - tz * e1[1];
  const Float4 qy = tz * e1[0] - tx * e1[2];
  const Float4 qz = tx * e1[1] - ty * e1[0];
  const Float4 c = (dx * qx + dy * qy + dz * qz) * inv;
  const Float4 t = (e2[0] * qx + e2[1] * qy + e2[2] * qz) * inv;
  const Float4 epsilon = Splat(kTriangleEpsilon), one = Splat(1.0f), zero = Splat(0.0f);
  const Int4 parallel = (det > -epsilon) & (det < epsilon);
  const Int4 rejected =
      parallel | (b < zero) | (b > one) | (c < zero) | (b + c > one) | (t <= epsilon);
  const Int4 hit = ~rejected & (t < one);
  return {Lanes(Float4(hit)), t, b, c};
}

// One chunk of a segment as the plain walk searches it.
struct Chunk {
  float f, e;  // its start and end as fractions of the whole segment
  TraceSegment segment;
  SplatSegment splat;  // of segment.start and segment.end - segment.start
};

// Storage for a chunk that is filled only when the chunk is first needed.
union ChunkSlot {
  ChunkSlot() {}
  Chunk chunk;
};

// The chunks of a segment, each worked out, by the plain walk's rule, when
// first asked for: most searches end in the first few, and most chunks
// need only their span.
class ChunkList {
 public:
  ChunkList(Vec3 a, Vec3 d, float len, float chunk)
      : a_(a), d_(d), len_(len), chunk_(chunk), chunksPerFraction_(len / chunk) {}

  // Whether the segment has a chunk k (none beyond kChunkCapacity).
  bool Has(int k) {
    while (count_ <= k && count_ < kChunkCapacity && len_ > pos_) {
      starts_[count_] = pos_;
      pos_ = pos_ + chunk_;
      ends_[count_] = pos_;
      ++count_;
    }
    return k < count_;
  }
  // A chunk at or before the first whose span can reach `fraction`: those
  // before it end a whole chunk short of it.
  int FirstReaching(float fraction) const {
    return std::max(0, int((fraction - 2 * kSlack) * chunksPerFraction_) - 1);
  }
  // Whether chunk k (counted by Has) surely ends before `fraction`, or
  // surely starts after it, decided without the divisions of its span: the
  // factors 1 -+ 2^-20 outweigh their rounding.
  bool EndsBefore(int k, float fraction) const { return ends_[k] < fraction * len_ * (1 - kSlack); }
  bool StartsAfter(int k, float fraction) const {
    return starts_[k] > fraction * len_ * (1 + kSlack);
  }
  // Chunk k, counted by Has, with its span and segment.
  const Chunk& Full(int k) {
    Chunk& chunk = chunks_[k].chunk;
    if (!(made_ & (1u << k))) {
      made_ |= 1u << k;
      chunk.f = starts_[k] / len_;
      chunk.e = std::min(len_, ends_[k]) / len_;
      chunk.segment = MakeTraceSegment(a_ + chunk.f * d_, a_ + chunk.e * d_);
      chunk.splat = SplatSegment(chunk.segment.start, chunk.segment.end - chunk.segment.start);
    }
    return chunk;
  }

 private:
  Vec3 a_, d_;
  float len_, chunk_;
  float chunksPerFraction_;
  float pos_ = 0;
  int count_ = 0;
  // Each chunk's start and end along the segment, before the division by len.
  float starts_[kChunkCapacity], ends_[kChunkCapacity];
  uint32_t made_ = 0;  // bit k: chunk k has its span and segment
  ChunkSlot chunks_[kChunkCapacity];
};

// What the nearest-hit search of one segment knows: its slab ray, its
// chunks and the best hit so far. The best hit is the least (chunk, t, leaf)
// among the confirmed hits considered, whatever the order the blocks come
// in, so a single segment's walk and a packet's walk give the same answer.
class FirstHitState {
 public:
  FirstHitState(const CollisionMesh& mesh, Vec3 a, Vec3 d, float len, float chunk, float extent)
      : ray(a, d, extent * kMarginShare),
        mesh_(mesh),
        margin_(extent * kMarginShare),
        chunks_(a, d, len, chunk) {}

  // Each triangle's hit in the first chunk, among those whose span meets
  // the block's widened box from `enter` to `leave`, where it counts.
  void Consider(int32_t index, float enter, float leave) {
    const TriangleBlock& block = mesh_.wide.blocks[size_t(index)];
    int open = 0xF;  // triangles that may still count in a later chunk
    const float from = enter - kSlack, to = leave + kSlack;
    for (int k = chunks_.FirstReaching(enter); open && k <= bestChunk_ && chunks_.Has(k); ++k) {
      if (chunks_.EndsBefore(k, from)) continue;
      if (chunks_.StartsAfter(k, to)) return;
      const Chunk& chunk = chunks_.Full(k);
      const BlockHits hits = HitBlock(block, chunk.splat);
      for (int lanes = hits.lanes & open; lanes; lanes &= lanes - 1) {
        const int lane = std::countr_zero(unsigned(lanes));
        const int32_t leaf = block.leaf[lane];
        const float t = hits.t[lane];
        // In the best chunk itself only a nearer hit, or an equal one met
        // earlier by the left-first walk, replaces the best; this
        // triangle's later chunks cannot matter.
        if (!(k < bestChunk_ || t < bestT_ || (t == bestT_ && leaf < bestLeaf_))) {
          open &= ~(1 << lane);
          continue;
        }
        if (!Confirmed(mesh_, chunk.segment, block, lane, margin_)) continue;
        bestChunk_ = k;
        limit_ = chunk.e + kSlack;
        bestT_ = t;
        bestLeaf_ = leaf;
        bestTriangle_ = block.triangle[lane];
        bestB_ = hits.b[lane];
        bestC_ = hits.c[lane];
        open &= ~(1 << lane);
      }
    }
  }

  // No box entered beyond this fraction can hold a better hit.
  float Limit() const { return limit_; }

  TriangleHit Result() {
    TriangleHit best;
    if (bestChunk_ == kNone) return best;
    const Chunk& chunk = chunks_.Full(bestChunk_);
    best.fraction = (1 - bestT_) * chunk.f + bestT_ * chunk.e;
    best.triangle = bestTriangle_;
    best.b = bestB_;
    best.c = bestC_;
    return best;
  }

  const SlabRay ray;

 private:
  static constexpr int kNone = kChunkCapacity;

  const CollisionMesh& mesh_;
  const float margin_;
  ChunkList chunks_;
  int bestChunk_ = kNone;
  float limit_ = 1 + kSlack;  // no chunk after the best one can matter
  float bestT_ = 1;
  // Leaves are numbered in the left-first walk's order.
  int32_t bestLeaf_ = INT32_MAX;
  int32_t bestTriangle_ = -1;
  float bestB_ = 0, bestC_ = 0;
};

// The chunk length of a segment of length len, and whether the wide tree
// can search it; otherwise the plain walk answers.
inline float ChunkLength(float len) { return std::max(len / kMaxChunks, kMinChunkLength); }
inline bool WideSearchable(const WideTree& wide, float extent, float len) {
  // A finite segment has at most 22 chunks: chunk is at least len / 20, so
  // len / chunk is at most 20 and a rounding. An infinite or undefined
  // length is left to the plain walk.
  return Searchable(wide, extent) && len <= FLT_MAX;
}

}  // namespace brennic::wide_search
