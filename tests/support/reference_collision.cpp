// The plain collision tree, copied unchanged from the library as it stood
// before its queries were made fast (only the names differ).
#include "support/reference_collision.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

namespace brennic::test {
namespace {

// 2^-23: below it a determinant counts as parallel and a fraction as the
// ray's own start, so a ray leaving a surface does not hit that surface.
constexpr float kTriangleEpsilon = 1.1920929e-7f;

// The box test works on the centre and half-extent, the triangle test on the end points, so both
// forms are kept.
ReferenceSegment MakeReferenceSegment(Vec3 start, Vec3 end) {
  ReferenceSegment segment;
  segment.start = start;
  segment.end = end;
  segment.centre = (start + end) * 0.5f;
  segment.half = end - segment.centre;
  segment.absHalf = {std::fabs(segment.half.x), std::fabs(segment.half.y),
                     std::fabs(segment.half.z)};
  return segment;
}

// Separating-axis test of a segment against a box: first the three box axes, then the cross
// products of the segment's direction with each of them. Touching counts as overlap, so flat boxes
// around axis-aligned triangles can still be entered.
bool SegmentOverlapsBox(const ReferenceSegment& segment, const ReferenceNode& node) {
  const Vec3 d = segment.centre - node.centre;
  const Vec3& e = node.half;
  const Vec3& a = segment.absHalf;
  const Vec3& h = segment.half;
  if (std::fabs(d.x) > e.x + a.x) return false;
  if (std::fabs(d.y) > e.y + a.y) return false;
  if (std::fabs(d.z) > e.z + a.z) return false;
  // The cross products reject a segment that passes a corner diagonally. With a box of half size 1
  // at the origin and a segment from (0,4,0) to (4,0,0), the axis tests pass (2 <= 3), but the z
  // product gives 8 > 4.
  if (std::fabs(d.y * h.z - d.z * h.y) > e.y * a.z + e.z * a.y) return false;
  if (std::fabs(d.x * h.z - d.z * h.x) > e.x * a.z + e.z * a.x) return false;
  if (std::fabs(d.x * h.y - d.y * h.x) > e.x * a.y + e.y * a.x) return false;
  return true;
}

// The fraction t along start -> end (unbounded above) and the weights of
// corners 1 and 2.
struct ReferenceTriangleTest {
  float t = 0;
  float b = 0, c = 0;
};

// Möller-Trumbore test that accepts either sign of the determinant, so triangles are hit from both
// faces. `hit` is written only on success, and t may exceed 1, so callers set the upper limit.
bool SegmentHitsTriangle(Vec3 start, Vec3 end, Vec3 v0, Vec3 v1, Vec3 v2,
                         ReferenceTriangleTest& hit) {
  const Vec3 dir = end - start;
  const Vec3 e1 = v1 - v0;
  const Vec3 e2 = v2 - v0;
  const Vec3 p = Cross(dir, e2);
  const float det = Dot(e1, p);
  // Also keeps a zero-length segment, whose determinant is 0, from reaching the division. The
  // determinant grows with segment length and triangle size, so the threshold is not a fixed
  // angle.
  if (det > -kTriangleEpsilon && det < kTriangleEpsilon) return false;
  const Vec3 toStart = start - v0;
  const float inv = 1.0f / det;
  const float b = Dot(toStart, p) * inv;
  if (b < 0 || b > 1) return false;
  const Vec3 q = Cross(toStart, e1);
  const float c = Dot(dir, q) * inv;
  if (c < 0 || b + c > 1) return false;
  const float t = Dot(e2, q) * inv;
  if (t <= kTriangleEpsilon) return false;
  hit = {t, b, c};
  return true;
}

// Builds the tree depth first over one list of triangle numbers, which Split reorders in place so
// that each child is a contiguous part of its parent's span. Children are appended before their
// parent, which leaves the root last. With one triangle per leaf, n triangles make 2n - 1 nodes.
class TreeBuilder {
 public:
  TreeBuilder(const std::vector<Vec3>& vertices, const std::vector<int32_t>& indices,
              std::vector<ReferenceNode>& nodes)
      : vertices_(vertices), indices_(indices), nodes_(nodes) {
    const int32_t count = int32_t(indices.size() / 3);
    centroids_.reserve(count);
    for (int32_t i = 0; i < count; ++i) {
      centroids_.push_back((Corner(i, 0) + Corner(i, 1) + Corner(i, 2)) * 0.33333334f);
    }
    list_.resize(count);
    for (int32_t i = 0; i < count; ++i) list_[i] = i;
    second_.resize(count);
  }

  int32_t BuildTreeNode() { return BuildTreeNode(std::span<int32_t>(list_)); }

 private:
  Vec3 Corner(int32_t triangle, int k) const { return vertices_[indices_[3 * triangle + k]]; }

  int32_t BuildTreeNode(std::span<int32_t> list) {
    const size_t n = list.size();
    // Reached only for a mesh without triangles, as Split leaves neither group empty; the queries
    // test the root for this -1.
    if (n == 0) return -1;
    ReferenceNode node;
    node.min = node.max = Corner(list[0], 0);
    Vec3 sum;
    for (int32_t triangle : list) {
      for (int k = 0; k < 3; ++k) Extend(node, Corner(triangle, k));
      sum += centroids_[triangle];
    }
    node.centre = (node.min + node.max) * 0.5f;
    node.half = (node.max - node.min) * 0.5f;
    if (n == 1) {
      // A position in the index array, not a triangle number: triangle 5 is stored as 15.
      node.firstIndex = 3 * list[0];
      return Append(node);
    }
    const size_t firstCount = Split(list, node, sum);
    node.left = BuildTreeNode(list.first(firstCount));
    node.right = BuildTreeNode(list.subspan(firstCount));
    return Append(node);
  }

  static void Extend(ReferenceNode& node, Vec3 point) {
    for (int axis = 0; axis < 3; ++axis) {
      node.min[axis] = std::min(node.min[axis], point[axis]);
      node.max[axis] = std::max(node.max[axis], point[axis]);
    }
  }

  // Reorders `list` into the first group then the second and returns the
  // size of the first group.
  size_t Split(std::span<int32_t> list, const ReferenceNode& node, Vec3 sum) {
    // Tries the longest axis first; the stable sort keeps x, y, z order on ties, so the same input
    // gives the same tree.
    const Vec3 extent = node.max - node.min;
    std::array<int, 3> axes = {0, 1, 2};
    std::stable_sort(axes.begin(), axes.end(), [&](int a, int b) { return extent[a] > extent[b]; });
    const float n = float(list.size());
    for (int axis : axes) {
      const float mean = sum[axis] / n;
      size_t firstCount = 0, secondCount = 0;
      for (int32_t triangle : list) {
        // Centroids 0, 2 and 10 have mean 4, so 10 goes first and the list becomes 10, 0, 2 with a
        // first group of 1. Writing into `list` while reading it works because firstCount never
        // passes the read position.
        if (centroids_[triangle][axis] - mean >= 0) {
          list[firstCount++] = triangle;
        } else {
          second_[secondCount++] = triangle;
        }
      }
      std::copy_n(second_.begin(), secondCount, list.begin() + firstCount);
      if (firstCount != 0 && secondCount != 0) return firstCount;
    }
    // No axis separates the centroids, as with coincident triangles, so the list is halved: 5
    // become 2 and 3. Without this the recursion would not end.
    return list.size() / 2;
  }

  int32_t Append(const ReferenceNode& node) {
    nodes_.push_back(node);
    return int32_t(nodes_.size() - 1);
  }

  const std::vector<Vec3>& vertices_;
  const std::vector<int32_t>& indices_;
  std::vector<ReferenceNode>& nodes_;
  std::vector<Vec3> centroids_;
  std::vector<int32_t> list_;
  std::vector<int32_t> second_;  // the second group while a list is split
};

// Long segments are searched in pieces from the start: a short piece's box
// prunes far more of the tree, and the search ends at the first piece with a
// hit.
constexpr int kMaxChunks = 20;
constexpr float kMinChunkLength = 100;

struct FirstHitSearch {
  const ReferenceCollisionMesh& mesh;
  const ReferenceSegment& segment;
  ReferenceHit best;
};

// Hits at or beyond the segment's end do not block.
bool LeafBlocks(const ReferenceCollisionMesh& mesh, const ReferenceSegment& segment,
                const ReferenceNode& leaf) {
  const int32_t* corner = &mesh.indices[leaf.firstIndex];
  ReferenceTriangleTest hit;
  return SegmentHitsTriangle(segment.start, segment.end, mesh.vertices[corner[0]],
                             mesh.vertices[corner[1]], mesh.vertices[corner[2]], hit) &&
         hit.t < 1;
}

// Recurses into the left child and loops on the right one, ending at the first blocking leaf,
// whichever is nearest. A missed box ends the search of that whole subtree.
bool VisitAnyHit(const ReferenceCollisionMesh& mesh, const ReferenceSegment& segment,
                 int32_t index) {
  while (SegmentOverlapsBox(segment, mesh.nodes[index])) {
    const ReferenceNode& node = mesh.nodes[index];
    if (node.left < 0) return LeafBlocks(mesh, segment, node);
    if (VisitAnyHit(mesh, segment, node.left)) return true;
    index = node.right;
  }
  return false;
}

// The strict comparison keeps the earlier leaf when two hits are equally far, so the order of the
// tree decides which triangle is reported on a shared edge.
void TestLeaf(FirstHitSearch& search, const ReferenceNode& leaf) {
  const ReferenceCollisionMesh& mesh = search.mesh;
  const int32_t* corner = &mesh.indices[leaf.firstIndex];
  ReferenceTriangleTest hit;
  if (SegmentHitsTriangle(search.segment.start, search.segment.end, mesh.vertices[corner[0]],
                          mesh.vertices[corner[1]], mesh.vertices[corner[2]], hit) &&
      hit.t < search.best.fraction) {
    search.best = {hit.t, leaf.firstIndex / 3, hit.b, hit.c};
  }
}

// Visits every leaf whose boxes the piece overlaps, and does not shorten the segment after a hit.
void VisitFirstHit(FirstHitSearch& search, int32_t index) {
  while (SegmentOverlapsBox(search.segment, search.mesh.nodes[index])) {
    const ReferenceNode& node = search.mesh.nodes[index];
    if (node.left < 0) {
      TestLeaf(search, node);
      return;
    }
    VisitFirstHit(search, node.left);
    index = node.right;
  }
}

}  // namespace

ReferenceCollisionMesh::ReferenceCollisionMesh(const std::vector<Vec3>& vertices,
                                               const std::vector<int32_t>& indices)
    : vertices(vertices),
      vertexCount(int32_t(vertices.size())),
      indices(indices),
      indexCount(int32_t(indices.size())) {
  // Room for 2n nodes covers the 2n - 1 the builder makes, so the array does not grow during the
  // build.
  nodes.reserve(indices.size() / 3 * 2);
  root = TreeBuilder(vertices, indices, nodes).BuildTreeNode();
}

bool ReferenceCollisionMesh::AnyHit(Vec3 a, Vec3 b) const {
  // An empty mesh has no node to start from, and the visitors index `nodes` without checking.
  if (root < 0) return false;
  return VisitAnyHit(*this, MakeReferenceSegment(a, b), root);
}

ReferenceHit ReferenceCollisionMesh::FirstHit(Vec3 a, Vec3 b) const {
  ReferenceHit best;
  if (root < 0) return best;
  const Vec3 d = b - a;
  const float len = FastLength(d);
  // A length of 1000 is searched in 10 pieces of 100, and 4000 in 20 pieces of 200. A zero length
  // skips the loop and returns no hit.
  const float chunk = std::max(len / kMaxChunks, kMinChunkLength);
  float pos = 0;
  while (len > pos) {
    const float f = pos / len;
    pos = pos + chunk;
    const float e = std::min(len, pos) / len;
    const ReferenceSegment piece = MakeReferenceSegment(a + f * d, a + e * d);
    FirstHitSearch search{*this, piece, best};
    VisitFirstHit(search, root);
    best = search.best;
    if (best.fraction < 1) {
      const float t = best.fraction;
      // Turns the piece's fraction into one of the whole segment: t = 0.5 in the piece from 0.2 to
      // 0.4 gives 0.3. The corner weights belong to the triangle and need no change.
      best.fraction = (1 - t) * f + t * e;
      return best;
    }
  }
  return best;
}

// Surface, corners and weights are filled in only for a fraction below 1. The surface pointer is
// borrowed from the scene, which has to outlive the result.
RayHit ReferenceRayHit(const SceneMesh& scene, const ReferenceHit& nearest, Vec3 a, Vec3 b) {
  RayHit hit;
  hit.start = a;
  hit.end = b;
  hit.fraction = nearest.fraction;
  if (nearest.fraction < 1) {
    hit.surface = scene.surfaces[scene.triangleSurface[nearest.triangle]].get();
    for (int k = 0; k < 3; ++k) {
      hit.corners[k] = scene.vertexSurfaceSlot[scene.triangleIndices[3 * nearest.triangle + k]];
    }
    hit.b = nearest.b;
    hit.c = nearest.c;
  }
  return hit;
}

// `mesh` must be built over the scene's own triangle indices, since the triangle number found in
// one is looked up in the other.
RayHit ReferenceTraceFirstHit(const SceneMesh& scene, const ReferenceCollisionMesh& mesh, Vec3 a,
                              Vec3 b) {
  return ReferenceRayHit(scene, mesh.FirstHit(a, b), a, b);
}

}  // namespace brennic::test
