// The segment queries on the collision tree: AnyHit for shadow tests and
// FirstHit, the nearest hit searched chunk by chunk from the start.
#include <algorithm>

#include "lightmap/collision_mesh.h"
#include "lightmap/segment_tests.h"

namespace brennic {
namespace {

// Long segments are searched in pieces from the start: a short piece's box
// prunes far more of the tree, and the search ends at the first piece with a
// hit.
constexpr int kMaxChunks = 20;
constexpr float kMinChunkLength = 100;

struct FirstHitSearch {
  const CollisionMesh& mesh;
  const TraceSegment& segment;
  TriangleHit best;
};

bool LeafBlocks(const CollisionMesh& mesh, const TraceSegment& segment, const CollisionNode& leaf) {
  const int32_t* corner = &mesh.indices[leaf.firstIndex];
  SegmentTriangleHit hit;
  return SegmentHitsTriangle(segment.start, segment.end, mesh.vertices[corner[0]],
                             mesh.vertices[corner[1]], mesh.vertices[corner[2]], hit) &&
         hit.t < 1;
}

bool VisitAnyHit(const CollisionMesh& mesh, const TraceSegment& segment, int32_t index) {
  while (SegmentOverlapsBox(segment, mesh.nodes[index])) {
    const CollisionNode& node = mesh.nodes[index];
    if (node.left < 0) return LeafBlocks(mesh, segment, node);
    if (VisitAnyHit(mesh, segment, node.left)) return true;
    index = node.right;
  }
  return false;
}

void TestLeaf(FirstHitSearch& search, const CollisionNode& leaf) {
  const CollisionMesh& mesh = search.mesh;
  const int32_t* corner = &mesh.indices[leaf.firstIndex];
  SegmentTriangleHit hit;
  if (SegmentHitsTriangle(search.segment.start, search.segment.end, mesh.vertices[corner[0]],
                          mesh.vertices[corner[1]], mesh.vertices[corner[2]], hit) &&
      hit.t < search.best.fraction) {
    search.best = {hit.t, leaf.firstIndex / 3, hit.b, hit.c};
  }
}

void VisitFirstHit(FirstHitSearch& search, int32_t index) {
  while (SegmentOverlapsBox(search.segment, search.mesh.nodes[index])) {
    const CollisionNode& node = search.mesh.nodes[index];
    if (node.left < 0) {
      TestLeaf(search, node);
      return;
    }
    VisitFirstHit(search, node.left);
    index = node.right;
  }
}

}  // namespace

bool CollisionMesh::AnyHit(Vec3 a, Vec3 b) const {
  if (root < 0) return false;
  return VisitAnyHit(*this, MakeTraceSegment(a, b), root);
}

TriangleHit CollisionMesh::FirstHit(Vec3 a, Vec3 b) const {
  TriangleHit best;
  if (root < 0) return best;
  const Vec3 d = b - a;
  const float len = FastLength(d);
  const float chunk = std::max(len / kMaxChunks, kMinChunkLength);
  float pos = 0;
  while (len > pos) {
    const float f = pos / len;
    pos = pos + chunk;
    const float e = std::min(len, pos) / len;
    const TraceSegment piece = MakeTraceSegment(a + f * d, a + e * d);
    FirstHitSearch search{*this, piece, best};
    VisitFirstHit(search, root);
    best = search.best;
    if (best.fraction < 1) {
      const float t = best.fraction;
      best.fraction = (1 - t) * f + t * e;
      return best;
    }
  }
  return best;
}

}  // namespace brennic
