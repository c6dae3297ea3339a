// The occluders of the bake: a two-way bounding-volume tree over the scene's
// triangle soup, with the segment queries of the shadow, sun and bounce rays.
//
// The tree defines the answers: a triangle counts for a segment only when
// the segment overlaps the box of every node from the root down to the
// triangle's leaf. The queries find candidates through a second, faster
// tree (`WideTree`) whose boxes are widened well beyond any rounding of that
// box test, and confirm each one on the first tree before it counts.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "map/vec3.h"

namespace brennic {

struct CollisionNode {
  Vec3 min, max;
  Vec3 centre, half;
  int32_t unused = 0;
  int32_t left = -1, right = -1;
  int32_t firstIndex = -1;  // leaf: 3 x its triangle; inner node: -1
};

struct TraceSegment {
  Vec3 start, end;
  Vec3 centre, half, absHalf;
};

// The nearest hit of a segment: fraction 1 and triangle -1 when none.
struct TriangleHit {
  float fraction = 1;
  int32_t triangle = -1;
  float b = 0, c = 0;
};

using Float4 = float __attribute__((vector_size(16)));

// Four children's boxes side by side, for slab tests four at a time. A
// child of 0 or more is a node, below 0 the triangle block ~child;
// kNoChild marks an unused slot, which neither mask holds.
struct alignas(64) WideNode {
  static constexpr int32_t kNoChild = INT32_MIN;
  Float4 bounds[6];  // the boxes' minima in x, y, z, then their maxima
  int32_t child[4];
  int32_t blockMask;  // bit i set: child i is a triangle block
  int32_t nodeMask;   // bit i set: child i is a node
};

// Up to four triangles side by side, for segment tests four at a time:
// corner 0 and the edges from it (the floats the test would compute from
// the corners), then what confirms a hit: each triangle's leaf in the
// collision tree and a copy of that leaf's box. Leaf indices grow in the
// order a left-first walk of the tree meets the leaves. Unused lanes hold a
// triangle of no size, which is never hit.
struct alignas(16) TriangleBlock {
  Float4 v0[3], e1[3], e2[3];  // per axis x, y, z
  Float4 centre[3], half[3];   // the leaves' boxes
  int32_t leaf[4];             // index in CollisionMesh::nodes
  int32_t triangle[4];         // the soup's triangle number
};

struct WideTree {
  std::vector<WideNode> nodes;
  std::vector<TriangleBlock> blocks;
  int32_t root = WideNode::kNoChild;  // a child reference, as in WideNode
  float extent = 0;                   // the largest coordinate of the scene, on any axis
  // False for a scene too large to trust the bounds of the search, or a
  // tree too deep for its stack: the queries then walk the collision tree
  // alone.
  bool usable = false;
};

// Segments traced together by FirstHits.
inline constexpr int kPacketSize = 8;

// How FirstHits traces. Chosen: packets with the AVX2 box test where the
// processor has it, elsewhere one segment at a time (there the baseline
// box test makes packets slower than single segments). Plain and Wide force
// packets with that box test (Wide needs AVX2). All give the same answers.
enum class BoxTest { Chosen, Plain, Wide };

// Whether this processor runs BoxTest::Wide.
bool WideBoxTestAvailable();
// Whether BoxTest::Chosen traces packets: the AVX2 test is there and
// BRENNIC_WIDE_BOXES=0 does not force one segment at a time.
bool PacketsChosen();

class CollisionMesh {
 public:
  // The lists are the scene's; they must outlive the mesh and stay unchanged.
  CollisionMesh(const std::vector<Vec3>& vertices, const std::vector<int32_t>& indices);

  // Whether any triangle blocks the segment from a to b (0 < t < 1).
  bool AnyHit(Vec3 a, Vec3 b) const;
  TriangleHit FirstHit(Vec3 a, Vec3 b) const;
  // hits[i] = FirstHit(starts[i], ends[i]) for every i, the segments traced
  // kPacketSize at a time; fastest when neighbours run close together.
  void FirstHits(std::span<const Vec3> starts, std::span<const Vec3> ends,
                 std::span<TriangleHit> hits, BoxTest test = BoxTest::Chosen) const;

  const std::vector<Vec3>& vertices;
  int32_t vertexCount = 0;
  const std::vector<int32_t>& indices;
  int32_t indexCount = 0;
  std::vector<CollisionNode> nodes;  // children before their parent
  int32_t root = -1;                 // -1: no triangle
  std::vector<int32_t> parents;      // of each node; -1 for the root
  WideTree wide;
};

// Builds `wide` (and `parents`) for a mesh whose tree is complete.
void BuildWideTree(CollisionMesh& mesh);

}  // namespace brennic
