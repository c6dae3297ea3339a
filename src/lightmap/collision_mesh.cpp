// The segment queries: AnyHit for shadow tests and FirstHit, the nearest hit
// searched chunk by chunk from the start.
//
// The answers are those of the plain walk of the collision tree (box test
// at every node on the way down, left child first, long segments cut into
// chunks searched one after another), computed with the same float
// operations. A triangle counts for a segment (or a chunk) exactly when the
// segment overlaps every box from the root to the triangle's leaf and the
// segment test hits it; the nearest hit is then that of the first chunk with
// a hit, ties going to the leaf the left-first walk meets first.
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
#include <algorithm>
#include <climits>
#include <cmath>

#include "lightmap/collision_mesh.h"
#include "lightmap/segment_tests.h"

namespace brennic {
namespace {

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

// ----- The plain walk, for segments beyond the wide tree's reach.

bool LeafBlocks(const CollisionMesh& mesh, const TraceSegment& segment, const CollisionNode& leaf) {
  const int32_t* corner = &mesh.indices[leaf.firstIndex];
  SegmentTriangleHit hit;
  return SegmentHitsTriangle(segment.start, segment.end, mesh.vertices[corner[0]],
                             mesh.vertices[corner[1]], mesh.vertices[corner[2]], hit) &&
         hit.t < 1;
}

bool PlainAnyHit(const CollisionMesh& mesh, const TraceSegment& segment, int32_t index) {
  while (SegmentOverlapsBox(segment, mesh.nodes[index])) {
    const CollisionNode& node = mesh.nodes[index];
    if (node.left < 0) return LeafBlocks(mesh, segment, node);
    if (PlainAnyHit(mesh, segment, node.left)) return true;
    index = node.right;
  }
  return false;
}

void PlainFirstHit(const CollisionMesh& mesh, const TraceSegment& segment, int32_t index,
                   TriangleHit& best) {
  while (SegmentOverlapsBox(segment, mesh.nodes[index])) {
    const CollisionNode& node = mesh.nodes[index];
    if (node.left < 0) {
      const int32_t* corner = &mesh.indices[node.firstIndex];
      SegmentTriangleHit hit;
      if (SegmentHitsTriangle(segment.start, segment.end, mesh.vertices[corner[0]],
                              mesh.vertices[corner[1]], mesh.vertices[corner[2]], hit) &&
          hit.t < best.fraction) {
        best = {hit.t, node.firstIndex / 3, hit.b, hit.c};
      }
      return;
    }
    PlainFirstHit(mesh, segment, node.left, best);
    index = node.right;
  }
}

// ----- The wide tree.

// SegmentHitsTriangle with the edges taken from the primitive; `dir` is
// end - start of the segment.
inline bool HitsTriangle(Vec3 start, Vec3 dir, const WidePrimitive& tri, SegmentTriangleHit& hit) {
  const Vec3 p = Cross(dir, tri.e2);
  const float det = Dot(tri.e1, p);
  if (det > -kTriangleEpsilon && det < kTriangleEpsilon) return false;
  const Vec3 toStart = start - tri.v0;
  const float inv = 1.0f / det;
  const float b = Dot(toStart, p) * inv;
  if (b < 0 || b > 1) return false;
  const Vec3 q = Cross(toStart, tri.e1);
  const float c = Dot(dir, q) * inv;
  if (c < 0 || b + c > 1) return false;
  const float t = Dot(tri.e2, q) * inv;
  if (t <= kTriangleEpsilon) return false;
  hit = {t, b, c};
  return true;
}

// Whether the segment overlaps every box from `node` up to the root.
bool OverlapsPath(const CollisionMesh& mesh, const TraceSegment& segment, int32_t node) {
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

// Whether a segment whose own test and triangle test passed on the
// primitive's leaf also overlaps every box above it.
inline bool Confirmed(const CollisionMesh& mesh, const TraceSegment& segment,
                      const WidePrimitive& tri, float margin) {
  return InsideBy(segment, tri.centre, tri.half, margin) ||
         OverlapsPath(mesh, segment, mesh.parents[size_t(tri.leaf)]);
}

// M of the bound above for the segment from a to b; not finite, or beyond
// kLargestSegment, when the plain walk must answer.
float Extent(const WideTree& wide, Vec3 a, Vec3 b) {
  return std::max({wide.extent, std::fabs(a.x), std::fabs(a.y), std::fabs(a.z), std::fabs(b.x),
                   std::fabs(b.y), std::fabs(b.z)});
}

bool Searchable(const WideTree& wide, float extent) {
  return wide.usable && extent <= kLargestSegment;
}

inline Float4 Splat(float value) { return Float4{value, value, value, value}; }
inline Float4 Min(Float4 a, Float4 b) { return a < b ? a : b; }
inline Float4 Max(Float4 a, Float4 b) { return a > b ? a : b; }

// The segment a + t d for the slab tests, t in fractions of the segment.
struct SlabRay {
  SlabRay(Vec3 a, Vec3 d, float widening) : widening(Splat(widening)) {
    for (int axis = 0; axis < 3; ++axis) {
      // A zero component would make 0 x infinity; a tiny one moves the
      // segment by nothing the widening does not cover.
      float component = d[axis];
      if (std::fabs(component) < 1e-20f) component = std::copysign(1e-20f, component);
      origin[axis] = Splat(a[axis]);
      inverse[axis] = Splat(1.0f / component);
      backward[axis] = component < 0;
    }
  }
  Float4 widening;
  Float4 origin[3], inverse[3];
  bool backward[3];
};

struct ChildOrder {
  int count = 0;
  int slot[4];
  float enter[4], leave[4];
};

// The children whose boxes the segment enters before `limit`, nearest first.
inline ChildOrder EnteredChildren(const WideNode& node, const SlabRay& ray, float limit) {
  Float4 enter = Splat(-kSlack), leave = Splat(limit);
  for (int axis = 0; axis < 3; ++axis) {
    const Float4 lo = node.lo[axis] - ray.widening, hi = node.hi[axis] + ray.widening;
    const Float4& nearPlane = ray.backward[axis] ? hi : lo;
    const Float4& farPlane = ray.backward[axis] ? lo : hi;
    enter = Max(enter, (nearPlane - ray.origin[axis]) * ray.inverse[axis]);
    leave = Min(leave, (farPlane - ray.origin[axis]) * ray.inverse[axis]);
  }
  ChildOrder order;
  for (int i = 0; i < 4; ++i) {
    if (!(enter[i] <= leave[i])) continue;
    int at = order.count++;
    while (at > 0 && order.enter[at - 1] > enter[i]) {
      order.slot[at] = order.slot[at - 1];
      order.enter[at] = order.enter[at - 1];
      order.leave[at] = order.leave[at - 1];
      --at;
    }
    order.slot[at] = i;
    order.enter[at] = enter[i];
    order.leave[at] = leave[i];
  }
  return order;
}

class AnyHitSearch {
 public:
  AnyHitSearch(const CollisionMesh& mesh, Vec3 a, Vec3 b, float extent)
      : mesh_(mesh),
        segment_(MakeTraceSegment(a, b)),
        dir_(b - a),
        margin_(extent * kMarginShare),
        ray_(a, dir_, margin_) {}

  bool Run() const {
    const WideTree& wide = mesh_.wide;
    if (wide.root < 0) return Blocks(~wide.root);
    int32_t stack[kStackSize];
    int top = 0;
    stack[top++] = wide.root;
    while (top > 0) {
      const WideNode& node = wide.nodes[size_t(stack[--top])];
      const ChildOrder order = EnteredChildren(node, ray_, 1 + kSlack);
      for (int i = 0; i < order.count; ++i) {
        const int32_t child = node.child[order.slot[i]];
        if (child < 0 && Blocks(~child)) return true;
      }
      for (int i = order.count - 1; i >= 0; --i) {
        const int32_t child = node.child[order.slot[i]];
        if (child >= 0) stack[top++] = child;
      }
    }
    return false;
  }

 private:
  bool Blocks(int32_t primitive) const {
    const WidePrimitive& tri = mesh_.wide.primitives[size_t(primitive)];
    if (!SegmentOverlapsBox(segment_, tri.centre, tri.half)) return false;
    SegmentTriangleHit hit;
    return HitsTriangle(segment_.start, dir_, tri, hit) && hit.t < 1 &&
           Confirmed(mesh_, segment_, tri, margin_);
  }

  const CollisionMesh& mesh_;
  const TraceSegment segment_;
  const Vec3 dir_;
  const float margin_;
  const SlabRay ray_;
};

// One chunk of a segment as the plain walk searches it.
struct Chunk {
  float f, e;  // its start and end as fractions of the whole segment
  TraceSegment segment;
  Vec3 dir;  // segment.end - segment.start
};

class FirstHitSearch {
 public:
  FirstHitSearch(const CollisionMesh& mesh, Vec3 a, Vec3 d, float extent, const Chunk* chunks,
                 int count)
      : mesh_(mesh),
        margin_(extent * kMarginShare),
        ray_(a, d, margin_),
        chunks_(chunks),
        count_(count),
        bestChunk_(count) {}

  TriangleHit Run() {
    const WideTree& wide = mesh_.wide;
    if (wide.root < 0) {
      Consider(~wide.root, -kSlack, 1 + kSlack);
    } else {
      Walk();
    }
    TriangleHit best;
    if (bestChunk_ == count_) return best;
    const Chunk& chunk = chunks_[bestChunk_];
    best.fraction = (1 - bestT_) * chunk.f + bestT_ * chunk.e;
    best.triangle = mesh_.nodes[size_t(mesh_.wide.primitives[size_t(bestPrimitive_)].leaf)]
                        .firstIndex /
                    3;
    best.b = bestB_;
    best.c = bestC_;
    return best;
  }

 private:
  struct Pending {
    int32_t node;
    float enter;
  };

  // No chunk after the best one can matter.
  float Limit() const { return bestChunk_ == count_ ? 1 + kSlack : chunks_[bestChunk_].e + kSlack; }

  void Walk() {
    const WideTree& wide = mesh_.wide;
    Pending stack[kStackSize];
    int top = 0;
    stack[top++] = {wide.root, -kSlack};
    while (top > 0) {
      const Pending pending = stack[--top];
      if (pending.enter > Limit()) continue;
      const WideNode& node = wide.nodes[size_t(pending.node)];
      const ChildOrder order = EnteredChildren(node, ray_, Limit());
      for (int i = 0; i < order.count; ++i) {
        const int32_t child = node.child[order.slot[i]];
        if (child < 0) Consider(~child, order.enter[i], order.leave[i]);
      }
      for (int i = order.count - 1; i >= 0; --i) {
        const int32_t child = node.child[order.slot[i]];
        if (child >= 0) stack[top++] = {child, order.enter[i]};
      }
    }
  }

  // The primitive's hit in the first chunk, among those whose span meets
  // its widened box from `enter` to `leave`, where it counts.
  void Consider(int32_t primitive, float enter, float leave) {
    const WidePrimitive& tri = mesh_.wide.primitives[size_t(primitive)];
    for (int k = 0; k < count_ && k <= bestChunk_; ++k) {
      const Chunk& chunk = chunks_[k];
      if (chunk.e < enter - kSlack) continue;
      if (chunk.f > leave + kSlack) return;
      if (!SegmentOverlapsBox(chunk.segment, tri.centre, tri.half)) continue;
      SegmentTriangleHit hit;
      if (!HitsTriangle(chunk.segment.start, chunk.dir, tri, hit) || !(hit.t < 1)) continue;
      // In the best chunk itself only a nearer hit, or an equal one met
      // earlier by the left-first walk, replaces the best.
      if (!(k < bestChunk_ || hit.t < bestT_ || (hit.t == bestT_ && primitive < bestPrimitive_)))
        return;
      if (!Confirmed(mesh_, chunk.segment, tri, margin_)) continue;
      bestChunk_ = k;
      bestT_ = hit.t;
      bestPrimitive_ = primitive;
      bestB_ = hit.b;
      bestC_ = hit.c;
      return;
    }
  }

  const CollisionMesh& mesh_;
  const float margin_;
  const SlabRay ray_;
  const Chunk* chunks_;
  int count_;
  int bestChunk_;  // count_: none yet
  float bestT_ = 1;
  // Primitives are numbered in the left-first walk's order.
  int32_t bestPrimitive_ = INT32_MAX;
  float bestB_ = 0, bestC_ = 0;
};

}  // namespace

bool CollisionMesh::AnyHit(Vec3 a, Vec3 b) const {
  if (root < 0) return false;
  const float extent = Extent(wide, a, b);
  if (Searchable(wide, extent)) return AnyHitSearch(*this, a, b, extent).Run();
  return PlainAnyHit(*this, MakeTraceSegment(a, b), root);
}

TriangleHit CollisionMesh::FirstHit(Vec3 a, Vec3 b) const {
  TriangleHit best;
  if (root < 0) return best;
  const Vec3 d = b - a;
  const float len = FastLength(d);
  const float chunk = std::max(len / kMaxChunks, kMinChunkLength);
  const float extent = Extent(wide, a, b);
  if (Searchable(wide, extent)) {
    Chunk chunks[kChunkCapacity];
    int count = 0;
    float pos = 0;
    while (len > pos && count < kChunkCapacity) {
      Chunk& next = chunks[count++];
      next.f = pos / len;
      pos = pos + chunk;
      next.e = std::min(len, pos) / len;
      next.segment = MakeTraceSegment(a + next.f * d, a + next.e * d);
      next.dir = next.segment.end - next.segment.start;
    }
    if (!(len > pos)) {
      if (count == 0) return best;
      return FirstHitSearch(*this, a, d, extent, chunks, count).Run();
    }
  }
  float pos = 0;
  while (len > pos) {
    const float f = pos / len;
    pos = pos + chunk;
    const float e = std::min(len, pos) / len;
    PlainFirstHit(*this, MakeTraceSegment(a + f * d, a + e * d), root, best);
    if (best.fraction < 1) {
      const float t = best.fraction;
      best.fraction = (1 - t) * f + t * e;
      return best;
    }
  }
  return best;
}

}  // namespace brennic
