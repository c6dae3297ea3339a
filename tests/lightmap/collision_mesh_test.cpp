// The collision tree's shape on hand-worked triangle sets, the primitive
// tests' edge cases, the scene's hit record, and both queries checked against
// brute force over every triangle, on random soups and on a real map's scene.
#include "lightmap/collision_mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "driver/map_processor.h"
#include "lightmap/map_lookups.h"
#include "lightmap/scene_mesh.h"
#include "lightmap/segment_tests.h"
#include "support/random_soup.h"
#include "support/run_program.h"
#include "wad/wad_reader.h"

namespace brennic {
namespace {

using test::GridRooms;
using test::Random;
using test::Soup;

// A small triangle with its first corner at p: its centroid is p + 1/3 in x
// and y, so the splits follow the points.
void SmallTriangleAt(Soup& soup, Vec3 p) { soup.Triangle(p, p + Vec3{1, 0, 0}, p + Vec3{0, 1, 0}); }

// ---------------------------------------------------------------------------
// Tree shape

struct ExpectedNode {
  int32_t left, right, firstIndex;
};

struct ShapeCase {
  const char* name;
  Soup soup;
  std::vector<ExpectedNode> nodes;
};

std::vector<ShapeCase> ShapeCases() {
  std::vector<ShapeCase> cases;
  {
    // x has the largest extent; the high side of the mean goes first.
    // {0,10,30,100}: mean 35 -> {100} | {0,10,30}; mean 13 -> {30} | {0,10};
    // mean 5 -> {10} | {0}.
    ShapeCase c{"SplitsAtTheMeanHighSideFirst", {}, {}};
    for (float x : {0.0f, 10.0f, 30.0f, 100.0f}) SmallTriangleAt(c.soup, {x, 0, 0});
    c.nodes = {{-1, -1, 9}, {-1, -1, 6}, {-1, -1, 3}, {-1, -1, 0},
               {2, 3, -1},  {1, 4, -1},  {0, 5, -1}};
    cases.push_back(std::move(c));
  }
  {
    // Both triangles are centred on x = 0 although x is the widest axis: y
    // splits them, the higher one first.
    ShapeCase c{"FallsBackToTheNextAxis", {}, {}};
    c.soup.Triangle({-50, 0, 0}, {50, 0, 0}, {0, 1, 0});
    c.soup.Triangle({-50, 10, 0}, {50, 10, 0}, {0, 11, 0});
    c.nodes = {{-1, -1, 3}, {-1, -1, 0}, {0, 1, -1}};
    cases.push_back(std::move(c));
  }
  {
    // Centroids at x = -10, 0, 10: the mean is exactly 0, and the triangle on
    // it joins the high side: {0, 10} | {-10}, then {10} | {0}.
    ShapeCase c{"CentroidOnTheMeanGoesFirst", {}, {}};
    for (float x : {-10.0f, 0.0f, 10.0f}) c.soup.Triangle({x - 1, 0, 0}, {x + 1, 0, 0}, {x, 1, 0});
    c.nodes = {{-1, -1, 6}, {-1, -1, 3}, {0, 1, -1}, {-1, -1, 0}, {2, 3, -1}};
    cases.push_back(std::move(c));
  }
  {
    // Three equal triangles: no axis separates, so 1 | 2, then 1 | 1.
    ShapeCase c{"HalvesWhenNoAxisSeparates", {}, {}};
    for (int i = 0; i < 3; ++i) SmallTriangleAt(c.soup, {5, 5, 5});
    c.nodes = {{-1, -1, 0}, {-1, -1, 3}, {-1, -1, 6}, {1, 2, -1}, {0, 3, -1}};
    cases.push_back(std::move(c));
  }
  {
    // x and y extents are equal (21): x decides, {20,0} and {0,20} | {0,0}.
    // Splitting on y first would put {0,20} alone first.
    ShapeCase c{"EqualExtentsKeepXBeforeY", {}, {}};
    SmallTriangleAt(c.soup, {0, 0, 0});
    SmallTriangleAt(c.soup, {0, 20, 0});
    SmallTriangleAt(c.soup, {20, 0, 0});
    // x: mean 6.9 -> {20,0} | {0,0}, {0,20}; then y: {0,20} | {0,0}.
    c.nodes = {{-1, -1, 6}, {-1, -1, 3}, {-1, -1, 0}, {1, 2, -1}, {0, 3, -1}};
    cases.push_back(std::move(c));
  }
  {
    // z spans most: the split runs along z although x and y also separate,
    // the other way round.
    ShapeCase c{"WidestAxisFirst", {}, {}};
    SmallTriangleAt(c.soup, {9, 9, 0});
    SmallTriangleAt(c.soup, {0, 0, 50});
    c.nodes = {{-1, -1, 3}, {-1, -1, 0}, {0, 1, -1}};
    cases.push_back(std::move(c));
  }
  return cases;
}

TEST(CollisionTree, ShapeOnHandWorkedSets) {
  for (const ShapeCase& c : ShapeCases()) {
    SCOPED_TRACE(c.name);
    CollisionMesh mesh(c.soup.vertices, c.soup.indices);
    ASSERT_EQ(mesh.nodes.size(), c.nodes.size());
    EXPECT_EQ(mesh.root, int32_t(mesh.nodes.size()) - 1);
    for (size_t i = 0; i < c.nodes.size(); ++i) {
      SCOPED_TRACE("node " + std::to_string(i));
      EXPECT_EQ(mesh.nodes[i].left, c.nodes[i].left);
      EXPECT_EQ(mesh.nodes[i].right, c.nodes[i].right);
      EXPECT_EQ(mesh.nodes[i].firstIndex, c.nodes[i].firstIndex);
      EXPECT_EQ(mesh.nodes[i].unused, 0);
    }
  }
}

TEST(CollisionTree, BoxesCoverTheirTriangles) {
  Soup soup;
  soup.Triangle({0, 0, 0}, {4, 0, 0}, {0, 2, 6});
  soup.Triangle({10, -3, 1}, {12, 1, 1}, {11, 0, -5});
  CollisionMesh mesh(soup.vertices, soup.indices);
  ASSERT_EQ(mesh.nodes.size(), 3u);
  // The second triangle lies on the high side of x, so it is the first leaf.
  const CollisionNode& leaf = mesh.nodes[0];
  EXPECT_EQ(leaf.firstIndex, 3);
  EXPECT_EQ(leaf.min, (Vec3{10, -3, -5}));
  EXPECT_EQ(leaf.max, (Vec3{12, 1, 1}));
  EXPECT_EQ(leaf.centre, (Vec3{11, -1, -2}));
  EXPECT_EQ(leaf.half, (Vec3{1, 2, 3}));
  const CollisionNode& root = mesh.nodes[2];
  EXPECT_EQ(root.min, (Vec3{0, -3, -5}));
  EXPECT_EQ(root.max, (Vec3{12, 2, 6}));
  EXPECT_EQ(root.centre, (Vec3{6, -0.5f, 0.5f}));
  EXPECT_EQ(root.half, (Vec3{6, 2.5f, 5.5f}));
}

TEST(CollisionTree, EmptyMeshAnswersNoHit) {
  Soup soup;
  CollisionMesh mesh(soup.vertices, soup.indices);
  EXPECT_EQ(mesh.root, -1);
  EXPECT_TRUE(mesh.nodes.empty());
  EXPECT_FALSE(mesh.AnyHit({0, 0, 0}, {100, 100, 100}));
  TriangleHit hit = mesh.FirstHit({0, 0, 0}, {100, 100, 100});
  EXPECT_EQ(hit.fraction, 1.0f);
  EXPECT_EQ(hit.triangle, -1);
}

// ---------------------------------------------------------------------------
// Segment against triangle and box

// The triangle (0,0,0) (10,0,0) (0,10,0): a vertical segment through (x, y)
// has weights b = x / 10 and c = y / 10.
TEST(SegmentTests, TriangleBoundsAndEpsilons) {
  const Vec3 v0{0, 0, 0}, v1{10, 0, 0}, v2{0, 10, 0};
  struct Case {
    const char* name;
    Vec3 start, end;
    bool hit;
    float t = 0, b = 0, c = 0;
  };
  const float eps = kTriangleEpsilon;
  const Case cases[] = {
      {"InsideFromAbove", {2, 3, 4}, {2, 3, -4}, true, 0.5f, 0.2f, 0.3f},
      {"InsideFromBelow", {2, 3, -1}, {2, 3, 3}, true, 0.25f, 0.2f, 0.3f},
      {"BeyondTheEndStillReported", {2, 3, 4}, {2, 3, 2}, true, 2.0f, 0.2f, 0.3f},
      {"OnCorner0", {0, 0, 1}, {0, 0, -1}, true, 0.5f, 0, 0},
      {"BBelowZero", {-1, 3, 1}, {-1, 3, -1}, false},
      {"BAboveOne", {11, 0, 1}, {11, 0, -1}, false},
      {"CBelowZero", {3, -1, 1}, {3, -1, -1}, false},
      {"BPlusCAboveOne", {6, 6, 1}, {6, 6, -1}, false},
      {"StartsOnTheTriangle", {2, 3, 0}, {2, 3, -4}, false},
      {"StartsOnTheTriangleGoingUp", {2, 3, 0}, {2, 3, 4}, false},
      {"StartsWithinEpsilon", {2, 3, 0.9f * eps}, {2, 3, 0.9f * eps - 1}, false},
      {"StartsJustBeyondEpsilon", {2, 3, 4 * eps}, {2, 3, 4 * eps - 1}, true, 4 * eps, 0.2f, 0.3f},
      {"InThePlaneThroughIt", {-5, 2, 0}, {15, 2, 0}, false},
      {"ParallelAbove", {-5, 2, 1}, {15, 2, 1}, false},
      {"ZeroLengthOnIt", {2, 3, 0}, {2, 3, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SegmentTriangleHit hit;
    ASSERT_EQ(SegmentHitsTriangle(c.start, c.end, v0, v1, v2, hit), c.hit);
    if (!c.hit) continue;
    EXPECT_NEAR(hit.t, c.t, 1e-5f * c.t);
    EXPECT_NEAR(hit.b, c.b, 1e-6f);
    EXPECT_NEAR(hit.c, c.c, 1e-6f);
  }
}

// Node: centre (0,0,0), half (1,1,1). Each case is decided by one axis.
TEST(SegmentTests, BoxSeparatingAxes) {
  CollisionNode node;
  node.min = {-1, -1, -1};
  node.max = {1, 1, 1};
  node.centre = {0, 0, 0};
  node.half = {1, 1, 1};
  struct Case {
    const char* name;
    Vec3 start, end;
    bool overlaps;
  };
  const Case cases[] = {
      {"Through", {-5, 0.5f, 0.5f}, {5, 0.5f, 0.5f}, true},
      {"Inside", {0.1f, 0.2f, 0.3f}, {0.2f, 0.3f, 0.4f}, true},
      {"TouchingAFace", {1, -3, 0}, {1, 3, 0}, true},
      {"BeyondX", {1.5f, -3, 0}, {1.5f, 3, 0}, false},
      {"BeyondY", {-3, 1.5f, 0}, {3, 1.5f, 0}, false},
      {"BeyondZ", {-3, 0, 1.5f}, {3, 0, 1.5f}, false},
      // Overlapping boxes, missing by a diagonal: one cross axis separates.
      {"PastTheXYEdge", {0, 2.5f, 0}, {2.5f, 0, 0}, false},
      {"PastTheXZEdge", {0, 0, 2.5f}, {2.5f, 0, 0}, false},
      {"PastTheYZEdge", {0, 0, 2.5f}, {0, 2.5f, 0}, false},
      {"AcrossTheXYEdge", {0, 1.9f, 0}, {1.9f, 0, 0}, true},
      {"AcrossTheYZEdge", {0, 0, 1.9f}, {0, 1.9f, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SegmentOverlapsBox(MakeTraceSegment(c.start, c.end), node), c.overlaps);
    EXPECT_EQ(SegmentOverlapsBox(MakeTraceSegment(c.end, c.start), node), c.overlaps);
  }
}

// ---------------------------------------------------------------------------
// Queries on small sets

// Horizontal squares at the given heights over (0,0)-(128,128), in the
// given order. A square's first triangle holds (96, 32), its second (32, 96).
Soup Stack(const std::vector<float>& heights) {
  Soup soup;
  for (float z : heights) soup.Quad({0, 0, z}, {128, 0, z}, {128, 128, z}, {0, 128, z});
  return soup;
}

TEST(CollisionQueries, NearestOfSeveralInBothDirections) {
  const Soup soup = Stack({30, 10, 20});
  CollisionMesh mesh(soup.vertices, soup.indices);
  // 40 units long: one chunk. Upward the square at 10 (triangles 2, 3) is
  // nearest, downward the one at 30 (triangles 0, 1).
  TriangleHit up = mesh.FirstHit({32, 96, 0}, {32, 96, 40});
  EXPECT_FLOAT_EQ(up.fraction, 0.25f);
  EXPECT_EQ(up.triangle, 3);
  TriangleHit down = mesh.FirstHit({96, 32, 40}, {96, 32, 0});
  EXPECT_FLOAT_EQ(down.fraction, 0.25f);
  EXPECT_EQ(down.triangle, 0);
  EXPECT_TRUE(mesh.AnyHit({32, 96, 0}, {32, 96, 40}));
}

TEST(CollisionQueries, MissesGiveFractionOne) {
  const Soup soup = Stack({10, 20});
  CollisionMesh mesh(soup.vertices, soup.indices);
  struct Case {
    const char* name;
    Vec3 a, b;
  };
  const Case cases[] = {
      {"Beside", {150, 50, 0}, {150, 50, 40}},
      {"BetweenTheLayers", {-10, 50, 15}, {140, 50, 15}},
      // 16 units onto a 128-unit square: t is exactly 1.
      {"EndsOnTheSquare", {32, 96, -6}, {32, 96, 10}},
      {"StartsOnTheSquare", {32, 96, 10}, {32, 96, -6}},
      {"ZeroLengthOnTheSquare", {32, 96, 10}, {32, 96, 10}},
      {"ZeroLengthBetween", {50, 50, 15}, {50, 50, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(mesh.AnyHit(c.a, c.b));
    TriangleHit hit = mesh.FirstHit(c.a, c.b);
    EXPECT_EQ(hit.fraction, 1.0f);
    EXPECT_EQ(hit.triangle, -1);
    EXPECT_EQ(hit.b, 0.0f);
    EXPECT_EQ(hit.c, 0.0f);
  }
  // Just past the square it blocks.
  EXPECT_TRUE(mesh.AnyHit({32, 96, -6}, {32, 96, 10.01f}));
  EXPECT_EQ(mesh.FirstHit({32, 96, -6}, {32, 96, 10.01f}).triangle, 1);
}

// A 1000-unit segment is searched in ten chunks of 100 units, a sun-length
// one in 20; the hit's fraction is put back on the whole segment.
TEST(CollisionQueries, ChunksAreSearchedFromTheStart) {
  // Square at z = 750 listed first, square at z = 250 second.
  const Soup soup = Stack({750, 250});
  CollisionMesh mesh(soup.vertices, soup.indices);
  TriangleHit hit = mesh.FirstHit({32, 96, 0}, {32, 96, 1000});
  EXPECT_NEAR(hit.fraction, 0.25f, 1e-5f);
  EXPECT_EQ(hit.triangle, 3);
  hit = mesh.FirstHit({32, 96, 1000}, {32, 96, 0});
  EXPECT_EQ(hit.triangle, 1);
  EXPECT_NEAR(hit.fraction, 0.25f, 1e-5f);
  hit = mesh.FirstHit({32, 96, -30000}, {32, 96, 2768});
  EXPECT_EQ(hit.triangle, 3);
  EXPECT_NEAR(hit.fraction, 30250.0f / 32768.0f, 1e-5f);
}

// ---------------------------------------------------------------------------
// The scene's hit record

TEST(SceneTrace, HitNamesTheSurfaceAndItsCorners) {
  SceneMesh scene;
  // Surface 0: a square at z = 10; surface 1: a square at z = 20, each a
  // fan (0,1,2) (0,2,3) over its own four vertices.
  for (float z : {10.0f, 20.0f}) {
    auto surface = std::make_unique<Surface>();
    surface->vertices = {{0, 0, z}, {100, 0, z}, {100, 100, z}, {0, 100, z}};
    surface->vertexCount = 4;
    const int32_t first = int32_t(scene.meshVertices.size());
    const int32_t number = int32_t(scene.surfaces.size());
    for (int32_t k = 0; k < 4; ++k) {
      scene.meshVertices.push_back(surface->vertices[k]);
      scene.vertexSurfaceSlot.push_back(k);
    }
    for (int32_t k : {0, 1, 2, 0, 2, 3}) scene.triangleIndices.push_back(first + k);
    scene.triangleSurface.push_back(number);
    scene.triangleSurface.push_back(number);
    scene.surfaces.push_back(std::move(surface));
  }
  scene.collision = std::make_unique<CollisionMesh>(scene.meshVertices, scene.triangleIndices);
  scene.IndexTriangles();

  // Down onto surface 1's second triangle (corners 0, 2, 3) at (20, 70).
  const Vec3 a{20, 70, 30}, b{20, 70, 15};
  RayHit hit = scene.TraceFirstHit(a, b);
  EXPECT_EQ(hit.start, a);
  EXPECT_EQ(hit.end, b);
  EXPECT_FLOAT_EQ(hit.fraction, 10.0f / 15.0f);
  EXPECT_EQ(hit.surface, scene.surfaces[1].get());
  EXPECT_EQ(hit.corners[0], 0);
  EXPECT_EQ(hit.corners[1], 2);
  EXPECT_EQ(hit.corners[2], 3);
  // (20, 70) = (1 - b - c) (0, 0) + b (100, 100) + c (0, 100).
  EXPECT_FLOAT_EQ(hit.b, 0.2f);
  EXPECT_FLOAT_EQ(hit.c, 0.5f);
  EXPECT_TRUE(scene.AnyHit(a, b));

  RayHit miss = scene.TraceFirstHit({200, 0, 0}, {200, 0, 30});
  EXPECT_EQ(miss.fraction, 1.0f);
  EXPECT_EQ(miss.surface, nullptr);
  EXPECT_EQ(miss.corners[0], 0);
  EXPECT_EQ(miss.corners[1], 0);
  EXPECT_EQ(miss.corners[2], 0);
  EXPECT_EQ(miss.b, 0.0f);
  EXPECT_EQ(miss.c, 0.0f);
  EXPECT_EQ(miss.end, (Vec3{200, 0, 30}));
}

// ---------------------------------------------------------------------------
// Brute force

// All triangles that share a segment's nearest fraction, with their weights.
struct BruteHit {
  float fraction = 1;
  std::vector<int32_t> triangles;
  std::vector<SegmentTriangleHit> hits;
};

// The segment against every triangle of the soup, written apart from the
// library: the triangles are held as columns and tested four at a time
// without branches. The operations are those of the segment-triangle test in
// the same order, so fractions and weights come out bit for bit the same;
// only the tree's pruning is left out.
class BruteForce {
 public:
  explicit BruteForce(const Soup& soup) : count_(soup.TriangleCount()) {
    // Padded with triangles of zero size, which are never hit.
    const size_t padded = (count_ + 3) / 4 * 4;
    for (auto* column : {&v0_, &e1_, &e2_}) {
      for (auto& axis : *column) axis.assign(padded, 0);
    }
    for (int32_t i = 0; i < count_; ++i) {
      const Vec3 v0 = soup.vertices[soup.indices[3 * i]];
      const Vec3 e1 = soup.vertices[soup.indices[3 * i + 1]] - v0;
      const Vec3 e2 = soup.vertices[soup.indices[3 * i + 2]] - v0;
      for (int axis = 0; axis < 3; ++axis) {
        v0_[axis][i] = v0[axis];
        e1_[axis][i] = e1[axis];
        e2_[axis][i] = e2[axis];
      }
    }
    t_.resize(padded);
    b_.resize(padded);
    c_.resize(padded);
  }

  // Every hit with t < 1 on the whole segment.
  std::vector<SegmentTriangleHit> Blockers(Vec3 a, Vec3 b) {
    TestAll(a, b);
    std::vector<SegmentTriangleHit> hits;
    for (int32_t i = 0; i < count_; ++i) {
      if (t_[i] < 1) hits.push_back({t_[i], b_[i], c_[i]});
    }
    return hits;
  }

  // The same chunk rule as the queries, every triangle tested per chunk.
  BruteHit FirstHit(Vec3 a, Vec3 b) {
    BruteHit result;
    const Vec3 d = b - a;
    const float len = FastLength(d);
    const float chunk = std::max(len / 20, 100.0f);
    float pos = 0;
    while (len > pos) {
      const float f = pos / len;
      pos = pos + chunk;
      const float e = std::min(len, pos) / len;
      TestAll(a + f * d, a + e * d);
      const float nearest = *std::min_element(t_.begin(), t_.end());
      if (nearest < 1) {
        for (int32_t i = 0; i < count_; ++i) {
          if (t_[i] != nearest) continue;
          result.triangles.push_back(i);
          result.hits.push_back({t_[i], b_[i], c_[i]});
        }
        result.fraction = (1 - nearest) * f + nearest * e;
        return result;
      }
    }
    return result;
  }

 private:
  using F4 = float __attribute__((vector_size(16)));
  using I4 = int32_t __attribute__((vector_size(16)));

  static F4 Load(const std::vector<float>& column, size_t i) {
    F4 v;
    std::memcpy(&v, &column[i], sizeof v);
    return v;
  }
  static void Store(std::vector<float>& column, size_t i, F4 v) {
    std::memcpy(&column[i], &v, sizeof v);
  }

  // t_[i]: the hit fraction of triangle i, 2 when it is not hit.
  void TestAll(Vec3 start, Vec3 end) {
    const float eps = 1.1920929e-7f;
    const F4 one = {1, 1, 1, 1}, miss = {2, 2, 2, 2};
    const float dx = end.x - start.x, dy = end.y - start.y, dz = end.z - start.z;
    for (size_t i = 0; i < t_.size(); i += 4) {
      const F4 e1x = Load(e1_[0], i), e1y = Load(e1_[1], i), e1z = Load(e1_[2], i);
      const F4 e2x = Load(e2_[0], i), e2y = Load(e2_[1], i), e2z = Load(e2_[2], i);
      const F4 px = dy * e2z - dz * e2y;
      const F4 py = dz * e2x - dx * e2z;
      const F4 pz = dx * e2y - dy * e2x;
      const F4 det = e1x * px + e1y * py + e1z * pz;
      const I4 parallel = (det > -eps) & (det < eps);
      const F4 inv = 1.0f / (parallel ? one : det);
      const F4 tx = start.x - Load(v0_[0], i);
      const F4 ty = start.y - Load(v0_[1], i);
      const F4 tz = start.z - Load(v0_[2], i);
      const F4 b = (tx * px + ty * py + tz * pz) * inv;
      const F4 qx = ty * e1z - tz * e1y;
      const F4 qy = tz * e1x - tx * e1z;
      const F4 qz = tx * e1y - ty * e1x;
      const F4 c = (dx * qx + dy * qy + dz * qz) * inv;
      const F4 t = (e2x * qx + e2y * qy + e2z * qz) * inv;
      const I4 hit = ~parallel & (b >= 0) & (b <= 1) & (c >= 0) & (b + c <= 1) & (t > eps);
      Store(t_, i, hit ? t : miss);
      Store(b_, i, b);
      Store(c_, i, c);
    }
  }

  int32_t count_;
  std::vector<float> v0_[3], e1_[3], e2_[3];
  std::vector<float> t_, b_, c_;
};

// Each triangle's position in the order the tree visits its leaves: children
// are appended before their parent and the left subtree before the right, so
// that is the leaves' order in the node list.
std::vector<int32_t> LeafOrder(const CollisionMesh& mesh) {
  std::vector<int32_t> rank(mesh.indexCount / 3, -1);
  int32_t next = 0;
  for (const CollisionNode& node : mesh.nodes) {
    if (node.left < 0) rank[node.firstIndex / 3] = next++;
  }
  return rank;
}

// Empty when the tree's answer is the brute force's; otherwise what differs.
// Among triangles tied at the nearest fraction the tree keeps the first it
// visits, which is the first in leaf order.
std::string CompareFirstHit(const BruteHit& expected, const TriangleHit& actual,
                            const std::vector<int32_t>& rank) {
  if (actual.fraction != expected.fraction) {
    return "fraction " + std::to_string(actual.fraction) + " expected " +
           std::to_string(expected.fraction);
  }
  if (expected.triangles.empty()) {
    return actual.triangle == -1 && actual.b == 0 && actual.c == 0 ? "" : "hit without a hit";
  }
  auto at = std::find(expected.triangles.begin(), expected.triangles.end(), actual.triangle);
  if (at == expected.triangles.end()) return "triangle " + std::to_string(actual.triangle);
  const SegmentTriangleHit& hit = expected.hits[at - expected.triangles.begin()];
  if (actual.b != hit.b || actual.c != hit.c) return "weights";
  for (int32_t other : expected.triangles) {
    if (rank[other] < rank[actual.triangle]) return "tie not resolved in leaf order";
  }
  return "";
}

Vec3 Rounded(Vec3 v) { return {std::round(v.x), std::round(v.y), std::round(v.z)}; }

Soup RandomTriangles(Random& random, int count, float size) {
  return test::RandomTriangles(random, count, {0, 0, 0}, {1000, 1000, 1000}, size);
}

void Bounds(const Soup& soup, Vec3& lo, Vec3& hi) {
  lo = hi = soup.vertices[0];
  for (Vec3 v : soup.vertices) {
    for (int axis = 0; axis < 3; ++axis) {
      lo[axis] = std::min(lo[axis], v[axis]);
      hi[axis] = std::max(hi[axis], v[axis]);
    }
  }
}

// Segments of the kinds the bake traces and some that probe the rules:
// short and long, sun-length, leaving a triangle, axis-aligned, on integer
// points, of zero length.
struct Segment {
  Vec3 a, b;
};

Segment RandomSegment(Random& random, const Soup& soup, Vec3 lo, Vec3 hi) {
  const Vec3 margin = (hi - lo) * 0.1f;
  const Vec3 boxLo = lo - margin, boxHi = hi + margin;
  const Vec3 sun = Vec3{0.3f, -0.45f, 0.84f} * (1 / std::sqrt(0.09f + 0.2025f + 0.7056f));
  Vec3 a = random.InBox(boxLo, boxHi);
  if (!soup.interior.empty() && random.Int(0, 7) != 0) {
    a = soup.interior[random.Int(0, int(soup.interior.size()) - 1)] +
        random.InBox({-16, -16, -16}, {16, 16, 16});
  }
  switch (random.Int(0, 9)) {
    case 0:
      return {a, random.InBox(boxLo, boxHi)};
    case 1:
      return {a, a + random.Direction() * random.Uniform(0, 100)};
    case 2:
      return {a, a + random.Direction() * 1000};
    case 3:
      return {a, a + sun * (random.Int(0, 1) ? 32768.0f : -32768.0f)};
    case 4:
    case 5: {  // from a point of a triangle, as texel rays are
      const int32_t* corner = &soup.indices[3 * random.Int(0, soup.TriangleCount() - 1)];
      float u = random.Uniform(0, 1), v = random.Uniform(0, 1);
      if (u + v > 1) u = 1 - u, v = 1 - v;
      const Vec3 v0 = soup.vertices[corner[0]];
      Vec3 p = v0 + (soup.vertices[corner[1]] - v0) * u + (soup.vertices[corner[2]] - v0) * v;
      float length = random.Int(0, 1) ? 1000.0f : 32768.0f;
      return {p, p + random.Direction() * length};
    }
    case 6: {
      Vec3 b = a;
      int axis = random.Int(0, 2);
      b[axis] = random.Uniform(boxLo[axis], boxHi[axis]);
      return {a, b};
    }
    case 7:
    case 8:
      return {Rounded(a), Rounded(random.InBox(boxLo, boxHi))};
    default:
      return {a, random.Int(0, 3) == 0 ? a : a + random.Direction() * random.Uniform(100, 3000)};
  }
}

struct Agreement {
  int segments = 0;
  int anyHitAgree = 0;
  int anyHitGrazing = 0;
  int firstHitAgree = 0;
  int firstHitGrazing = 0;
  int hits = 0;
  int ties = 0;

  void Print(const char* what) const {
    std::printf(
        "%s: segments=%d anyhit_agree=%d (%.4f%%) grazing=%d firsthit_agree=%d (%.4f%%) "
        "grazing=%d hits=%d ties=%d\n",
        what, segments, anyHitAgree, 100.0 * anyHitAgree / segments, anyHitGrazing, firstHitAgree,
        100.0 * firstHitAgree / segments, firstHitGrazing, hits, ties);
  }
  void Expect() const {
    EXPECT_EQ(anyHitAgree + anyHitGrazing, segments);
    EXPECT_EQ(firstHitAgree + firstHitGrazing, segments);
  }
};

// A hit within a hair of its triangle's edge. There the box test, which has
// no tolerance, can round the other way than the triangle test and prune a
// triangle the segment only grazes: the tree then answers with the next hit
// or none. Anywhere else a pruned hit is a fault.
bool AllOnEdges(const std::vector<SegmentTriangleHit>& hits) {
  return std::all_of(hits.begin(), hits.end(), [](const SegmentTriangleHit& hit) {
    return std::min({hit.b, hit.c, 1 - hit.b - hit.c}) < 1e-4f;
  });
}

void CompareOnSegments(const Soup& soup, int count, uint32_t seed, Agreement& agreement) {
  CollisionMesh mesh(soup.vertices, soup.indices);
  BruteForce brute(soup);
  const std::vector<int32_t> rank = LeafOrder(mesh);
  ASSERT_EQ(std::count(rank.begin(), rank.end(), -1), 0) << "a triangle without a leaf";
  Vec3 lo, hi;
  Bounds(soup, lo, hi);
  Random random(seed);
  int reported = 0;
  for (int i = 0; i < count; ++i) {
    const Segment s = RandomSegment(random, soup, lo, hi);
    ++agreement.segments;
    const bool any = mesh.AnyHit(s.a, s.b);
    const std::vector<SegmentTriangleHit> blockers = brute.Blockers(s.a, s.b);
    if (any == !blockers.empty()) {
      ++agreement.anyHitAgree;
    } else if (!any && AllOnEdges(blockers)) {
      ++agreement.anyHitGrazing;
    } else if (reported++ < 5) {
      ADD_FAILURE() << "AnyHit " << any << " on segment " << i;
    }
    const BruteHit expected = brute.FirstHit(s.a, s.b);
    const TriangleHit actual = mesh.FirstHit(s.a, s.b);
    const std::string difference = CompareFirstHit(expected, actual, rank);
    if (difference.empty()) {
      ++agreement.firstHitAgree;
    } else if (actual.fraction > expected.fraction && AllOnEdges(expected.hits)) {
      ++agreement.firstHitGrazing;
    } else if (reported++ < 5) {
      ADD_FAILURE() << "FirstHit on segment " << i << ": " << difference;
    }
    agreement.hits += !expected.triangles.empty();
    agreement.ties += expected.triangles.size() > 1;
  }
}

TEST(CollisionBruteForce, RandomSoups) {
  Agreement agreement;
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    Random random(seed);
    CompareOnSegments(RandomTriangles(random, 50 * int(seed), 60), 25000, seed, agreement);
    CompareOnSegments(RandomTriangles(random, 40, 500), 25000, seed + 10, agreement);
    CompareOnSegments(GridRooms(random, 4 + 4 * int(seed), 1.0f), 25000, seed + 20, agreement);
  }
  agreement.Print("random soups");
  agreement.Expect();
  EXPECT_GT(agreement.ties, 0);
}

// A real map's scene as the bake sees it, roughly: every wall part that
// shows between floors and ceilings as a quad, every subsector's floor and
// ceiling as a fan, and a point in the middle of each subsector.
Soup MapScene(const std::string& wadName, const std::string& mapName) {
  Soup soup;
  WadReader wad(test::FreedoomWad(wadName));
  int marker = -1;
  for (int i = 0; i < wad.LumpCount() && marker < 0; ++i) {
    if (wad.StartsMap(i) && wad.EntryName(i) == mapName) marker = i;
  }
  EXPECT_GE(marker, 0) << mapName;
  if (marker < 0) return soup;
  MapProcessor processor(wad, marker);
  Settings settings;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  processor.LoadMap(settings);
  processor.RunNodeStep(settings);
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  const MapData& map = processor.Map;

  auto wall = [&](Vec2 p, Vec2 q, float bottom, float top) {
    if (top <= bottom) return;
    soup.Quad({p.x, p.y, bottom}, {q.x, q.y, bottom}, {q.x, q.y, top}, {p.x, p.y, top});
  };
  for (const Linedef& line : map.LineList) {
    const Vec2 p = VertexPosition(map, line.v1), q = VertexPosition(map, line.v2);
    const int32_t front = FrontSector(map, line.sidefront);
    const int32_t back = FrontSector(map, line.sideback);
    if (front < 0) continue;
    const Sector& f = map.SectorList[front];
    if (back < 0) {
      wall(p, q, f.floorheight, f.ceilingheight);
      continue;
    }
    const Sector& k = map.SectorList[back];
    wall(p, q, std::min(f.floorheight, k.floorheight), std::max(f.floorheight, k.floorheight));
    wall(p, q, std::min(f.ceilingheight, k.ceilingheight),
         std::max(f.ceilingheight, k.ceilingheight));
  }
  for (int32_t i = 0; i < int32_t(map.GLLeafList.size()); ++i) {
    const int32_t sector = SubsectorSector(map, i);
    if (sector < 0) continue;
    const Subsector& leaf = map.GLLeafList[i];
    std::vector<Vec2> corners;
    for (int32_t s = 0; s < leaf.segCount; ++s) {
      corners.push_back(VertexPosition(map, map.GLSegList[leaf.firstSeg + s].v1));
    }
    const float floor = map.SectorList[sector].floorheight;
    const float ceiling = map.SectorList[sector].ceilingheight;
    if (ceiling > floor && !corners.empty()) {
      Vec2 mid;
      for (Vec2 p : corners) mid = {mid.x + p.x, mid.y + p.y};
      const float n = float(corners.size());
      soup.interior.push_back({mid.x / n, mid.y / n, (floor + ceiling) / 2});
    }
    for (float z : {floor, ceiling}) {
      for (size_t k = 1; k + 1 < corners.size(); ++k) {
        soup.Triangle({corners[0].x, corners[0].y, z}, {corners[k].x, corners[k].y, z},
                      {corners[k + 1].x, corners[k + 1].y, z});
      }
    }
  }
  return soup;
}

TEST(CollisionBruteForce, FreedoomMapScene) {
  const Soup soup = MapScene("freedoom2.wad", "MAP01");
  ASSERT_GT(soup.TriangleCount(), 1000);
  Agreement agreement;
  CompareOnSegments(soup, 100000, 7, agreement);
  std::printf("freedoom2 MAP01: triangles=%d\n", soup.TriangleCount());
  agreement.Print("freedoom2 MAP01");
  agreement.Expect();
  EXPECT_GT(agreement.hits, agreement.segments / 4);
}

}  // namespace
}  // namespace brennic
