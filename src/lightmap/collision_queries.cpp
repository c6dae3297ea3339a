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
// The wide tree only proposes triangles, each confirmed on the collision
// tree (wide_search.h gives the bounds that make this exact).
#include <algorithm>
#include <cmath>

#include "lightmap/collision_mesh.h"
#include "lightmap/segment_tests.h"
#include "lightmap/wide_search.h"

namespace brennic {
namespace {

using namespace wide_search;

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

class AnyHitSearch {
 public:
  AnyHitSearch(const CollisionMesh& mesh, Vec3 a, Vec3 b, float extent)
      : mesh_(mesh),
        segment_(MakeTraceSegment(a, b)),
        dir_(b - a),
        margin_(extent * kMarginShare),
        ray_(a, dir_, margin_),
        splat_(a, dir_) {}

  bool Run() const {
    const WideTree& wide = mesh_.wide;
    if (wide.root < 0) return Blocks(~wide.root);
    int32_t stack[kStackSize];
    int top = 0;
    int32_t current = wide.root;
    for (;;) {
      const WideNode& node = wide.nodes[size_t(current)];
      Float4 enter, leave;
      const int mask = EnteredChildren(node, ray_, 1 + kSlack, enter, leave);
      for (int blocks = mask & node.blockMask; blocks; blocks &= blocks - 1) {
        if (Blocks(~node.child[std::countr_zero(unsigned(blocks))])) return true;
      }
      const int inner = mask & node.nodeMask;
      if (inner == 0) {
        if (top == 0) return false;
        current = stack[--top];
      } else if ((inner & (inner - 1)) == 0) {
        current = node.child[std::countr_zero(unsigned(inner))];
      } else {
        const ChildOrder order = SortChildren(inner, enter);
        for (int i = order.count - 1; i > 0; --i) stack[top++] = node.child[order.slot[i]];
        current = node.child[order.slot[0]];
      }
    }
  }

 private:
  // Whether a triangle of the block blocks the segment.
  bool Blocks(int32_t index) const {
    const TriangleBlock& block = mesh_.wide.blocks[size_t(index)];
    for (int lanes = HitBlock(block, splat_).lanes; lanes; lanes &= lanes - 1) {
      if (Confirmed(mesh_, segment_, block, std::countr_zero(unsigned(lanes)), margin_))
        return true;
    }
    return false;
  }

  const CollisionMesh& mesh_;
  const TraceSegment segment_;
  const Vec3 dir_;
  const float margin_;
  const SlabRay ray_;
  const SplatSegment splat_;
};

// Children, blocks and nodes alike, are searched nearest first, so that a
// near hit prunes what lies beyond its chunk before it is tested.
void WalkFirstHit(const CollisionMesh& mesh, FirstHitState& state) {
  const WideTree& wide = mesh.wide;
  // A child reference (as in WideNode) and the span of its box.
  struct Pending {
    int32_t child;
    float enter, leave;
  };
  Pending stack[kStackSize];
  int top = 0;
  Pending current{wide.root, -kSlack, 1 + kSlack};
  for (;;) {
    if (current.enter <= state.Limit()) {
      if (current.child < 0) {
        state.Consider(~current.child, current.enter, current.leave);
      } else {
        const WideNode& node = wide.nodes[size_t(current.child)];
        Float4 enter, leave;
        const int mask = EnteredChildren(node, state.ray, state.Limit(), enter, leave) &
                         (node.blockMask | node.nodeMask);
        if (mask != 0) {
          if ((mask & (mask - 1)) == 0) {
            const int i = std::countr_zero(unsigned(mask));
            current = {node.child[i], enter[i], leave[i]};
          } else {
            const ChildOrder order = SortChildren(mask, enter);
            for (int i = order.count - 1; i > 0; --i) {
              const int slot = order.slot[i];
              stack[top++] = {node.child[slot], order.enter[i], leave[slot]};
            }
            const int slot = order.slot[0];
            current = {node.child[slot], order.enter[0], leave[slot]};
          }
          continue;
        }
      }
    }
    if (top == 0) return;
    current = stack[--top];
  }
}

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
  const float chunk = ChunkLength(len);
  const float extent = Extent(wide, a, b);
  if (WideSearchable(wide, extent, len)) {
    FirstHitState state(*this, a, d, len, chunk, extent);
    if (wide.root < 0) {
      state.Consider(~wide.root, -kSlack, 1 + kSlack);
    } else {
      WalkFirstHit(*this, state);
    }
    return state.Result();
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