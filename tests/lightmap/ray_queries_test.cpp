// The fast ray queries against the frozen plain tree (support/
// reference_collision): on random soups, on soups that force the other
// search paths (a few triangles, a map too large for the wide tree,
// segments beyond its bounds) and on the bake's own segments over a real
// Freedoom map, AnyHit gives the same answer and FirstHit the same
// triangle, surface, corner slots, fraction and weights, bit for bit.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "lightmap/collision_mesh.h"
#include "lightmap/scene_mesh.h"
#include "support/bake_segments.h"
#include "support/lit_map.h"
#include "support/random_soup.h"
#include "support/reference_collision.h"

namespace brennic::test {
namespace {

struct Segment {
  Vec3 a, b;
};

// The bake's kinds of segments and some that probe the rules: from points
// on triangles (as texel rays start), bounce and sun lengths, axis-aligned,
// on grid points, of zero length, and from anywhere to anywhere.
Segment RandomSegment(Random& random, const Soup& soup, Vec3 lo, Vec3 hi) {
  const Vec3 margin = (hi - lo) * 0.1f;
  const Vec3 boxLo = lo - margin, boxHi = hi + margin;
  const Vec3 sun{0.45f, 0.3f, 0.9f};
  Vec3 a = random.InBox(boxLo, boxHi);
  switch (random.Int(0, 9)) {
    case 0:
      return {a, random.InBox(boxLo, boxHi)};
    case 1:
      return {a, a + random.Direction() * random.Uniform(0, 200)};
    case 2:
    case 3: {
      const int32_t* corner = &soup.indices[3 * random.Int(0, int(soup.indices.size() / 3) - 1)];
      float u = random.Uniform(0, 1), v = random.Uniform(0, 1);
      if (u + v > 1) u = 1 - u, v = 1 - v;
      const Vec3 v0 = soup.vertices[corner[0]];
      const Vec3 p = v0 + (soup.vertices[corner[1]] - v0) * u + (soup.vertices[corner[2]] - v0) * v;
      const Vec3 start = p + random.Direction() * random.Uniform(0, 2);
      return {start, start + (random.Int(0, 3) ? random.Direction() * 1000.0f : sun * 32768.0f)};
    }
    case 4: {
      Vec3 b = a;
      const int axis = random.Int(0, 2);
      b[axis] = random.Uniform(boxLo[axis], boxHi[axis]);
      return {a, b};
    }
    case 5:
    case 6: {
      auto grid = [](Vec3 v) {
        return Vec3{8 * std::round(v.x / 8), 8 * std::round(v.y / 8), 8 * std::round(v.z / 8)};
      };
      return {grid(a), grid(random.InBox(boxLo, boxHi))};
    }
    case 7:
      return {a, a};
    default:
      return {a, a + random.Direction() * random.Uniform(100, 5000)};
  }
}

bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

// Empty when the fast queries answer as the reference; otherwise what differs.
std::string Compare(const CollisionMesh& fast, const ReferenceCollisionMesh& reference, Vec3 a,
                    Vec3 b) {
  const bool any = fast.AnyHit(a, b), expectedAny = reference.AnyHit(a, b);
  if (any != expectedAny) return "AnyHit " + std::to_string(any);
  const TriangleHit hit = fast.FirstHit(a, b);
  const ReferenceHit expected = reference.FirstHit(a, b);
  if (hit.triangle != expected.triangle)
    return "triangle " + std::to_string(hit.triangle) + " expected " +
           std::to_string(expected.triangle);
  if (!SameBits(hit.fraction, expected.fraction) || !SameBits(hit.b, expected.b) ||
      !SameBits(hit.c, expected.c))
    return "fraction or weights";
  return "";
}

struct Tally {
  int segments = 0, anyHits = 0, firstHits = 0, failures = 0;
};

void ExpectSameAnswers(const Soup& soup, const std::vector<Segment>& segments, Tally& tally) {
  const CollisionMesh fast(soup.vertices, soup.indices);
  const ReferenceCollisionMesh reference(soup.vertices, soup.indices);
  for (const Segment& s : segments) {
    ++tally.segments;
    tally.anyHits += reference.AnyHit(s.a, s.b);
    tally.firstHits += reference.FirstHit(s.a, s.b).fraction < 1;
    const std::string difference = Compare(fast, reference, s.a, s.b);
    if (!difference.empty() && tally.failures++ < 5) {
      ADD_FAILURE() << difference << " on (" << s.a.x << ", " << s.a.y << ", " << s.a.z << ") -> ("
                    << s.b.x << ", " << s.b.y << ", " << s.b.z << ")";
    }
  }
}

std::vector<Segment> RandomSegments(const Soup& soup, int count, uint32_t seed) {
  Vec3 lo = soup.vertices[0], hi = soup.vertices[0];
  for (Vec3 v : soup.vertices) {
    for (int axis = 0; axis < 3; ++axis) {
      lo[axis] = std::min(lo[axis], v[axis]);
      hi[axis] = std::max(hi[axis], v[axis]);
    }
  }
  Random random(seed);
  std::vector<Segment> segments;
  for (int i = 0; i < count; ++i) segments.push_back(RandomSegment(random, soup, lo, hi));
  return segments;
}

TEST(RayQueries, SameAnswersAsThePlainTreeOnRandomSoups) {
  Tally tally;
  for (uint32_t seed = 1; seed <= 3; ++seed) {
    SCOPED_TRACE(seed);
    Random random(seed);
    for (const Soup& soup :
         {GridRooms(random, 60, 1.0f), GridRooms(random, 40, 16.0f),
          RandomTriangles(random, 3000, {0, 0, 0}, {2000, 2000, 500}, 60),
          RandomTriangles(random, 500, {-30000, -30000, -500}, {30000, 30000, 500}, 3000)}) {
      ASSERT_TRUE(CollisionMesh(soup.vertices, soup.indices).wide.usable);
      ExpectSameAnswers(soup, RandomSegments(soup, 20000, seed), tally);
    }
  }
  std::printf("random soups: segments=%d anyhits=%d firsthits=%d\n", tally.segments, tally.anyHits,
              tally.firstHits);
  EXPECT_GT(tally.firstHits, tally.segments / 4) << "too few hits to show anything";
}

// One to five triangles: the wide tree's root is a block of four, or a node
// over two blocks; no triangle at all answers no hit.
TEST(RayQueries, SameAnswersOnTinySoups) {
  Random random(7);
  Tally tally;
  for (int count = 0; count <= 5; ++count) {
    SCOPED_TRACE(count);
    Soup soup = RandomTriangles(random, count, {0, 0, 0}, {100, 100, 100}, 60);
    if (count == 0) {
      const CollisionMesh fast(soup.vertices, soup.indices);
      EXPECT_FALSE(fast.AnyHit({0, 0, 0}, {100, 100, 100}));
      EXPECT_EQ(fast.FirstHit({0, 0, 0}, {100, 100, 100}).triangle, -1);
      continue;
    }
    soup.Quad({0, 0, 50}, {100, 0, 50}, {100, 100, 50}, {0, 100, 50});
    ExpectSameAnswers(soup, RandomSegments(soup, 5000, uint32_t(count)), tally);
  }
}

// A map beyond the wide tree's bounds, and segments reaching beyond them or
// with non-finite ends, take the plain walk; the answers stay the same.
TEST(RayQueries, SameAnswersWhereThePlainWalkAnswers) {
  Random random(11);
  Tally tally;
  Soup huge = RandomTriangles(random, 400, {-3e6f, -3e6f, -1000}, {3e6f, 3e6f, 1000}, 2e5f);
  EXPECT_FALSE(CollisionMesh(huge.vertices, huge.indices).wide.usable);
  ExpectSameAnswers(huge, RandomSegments(huge, 5000, 3), tally);

  Soup rooms = GridRooms(random, 40, 1.0f);
  std::vector<Segment> far;
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const Segment& s : RandomSegments(rooms, 2000, 5)) {
    far.push_back({s.a, s.a + (s.b - s.a) * 1e7f});
    far.push_back({s.a, {s.b.x, s.b.y, 3e9f}});
  }
  far.push_back({{10, 10, 10}, {inf, 10, 10}});
  far.push_back({{10, 10, 10}, {nan, 10, 10}});
  far.push_back({{-inf, 20, 20}, {inf, 20, 20}});
  ExpectSameAnswers(rooms, far, tally);
}

// The bake's own sun and bounce segments over a real map's scene, through
// the scene's queries: the hit surface and corner slots too.
TEST(RayQueries, SameAnswersOnTheBakesSegmentsOverFreedoomMap01) {
  LitMap lit = LightFreedoomMap("freedoom2.wad", "MAP01");
  LitScene built = BuildScene(lit.map);
  SceneMesh& scene = *built.scene;
  ASSERT_TRUE(scene.collision->wide.usable);
  const ReferenceCollisionMesh reference(scene.meshVertices, scene.triangleIndices);
  int compared = 0, hits = 0, failures = 0;
  for (const BakeSegment& s : BakeSegments(scene, 150000)) {
    ++compared;
    EXPECT_EQ(scene.AnyHit(s.a, s.b), reference.AnyHit(s.a, s.b));
    const RayHit hit = scene.TraceFirstHit(s.a, s.b);
    const RayHit expected = ReferenceTraceFirstHit(scene, reference, s.a, s.b);
    hits += expected.fraction < 1;
    const bool same = SameBits(hit.fraction, expected.fraction) &&
                      hit.surface == expected.surface && hit.corners[0] == expected.corners[0] &&
                      hit.corners[1] == expected.corners[1] &&
                      hit.corners[2] == expected.corners[2] && SameBits(hit.b, expected.b) &&
                      SameBits(hit.c, expected.c);
    if (!same && failures++ < 5) ADD_FAILURE() << "segment " << compared << " differs";
  }
  std::printf("freedoom2 MAP01: bake segments=%d hits=%d\n", compared, hits);
  EXPECT_GT(compared, 100000);
  EXPECT_GT(hits, compared / 2);
}

}  // namespace
}  // namespace brennic::test
