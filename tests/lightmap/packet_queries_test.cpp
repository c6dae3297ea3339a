// Segments traced as packets against the same segments traced one by one:
// each segment's hit or miss, triangle, fraction and weights bit for bit,
// with both box tests, on random soups, on packets that graze edges, on
// packets whose lanes finish at different times, and on the indirect pass's
// own rays over a real map.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "lightmap/bounce_directions.h"
#include "lightmap/collision_mesh.h"
#include "lightmap/scene_mesh.h"
#include "support/bake_segments.h"
#include "support/lit_map.h"
#include "support/random_soup.h"

namespace brennic::test {
namespace {

bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

bool SameHit(const TriangleHit& a, const TriangleHit& b) {
  return a.triangle == b.triangle && SameBits(a.fraction, b.fraction) && SameBits(a.b, b.b) &&
         SameBits(a.c, b.c);
}

std::vector<BoxTest> BoxTests() {
  std::vector<BoxTest> tests = {BoxTest::Plain};
  if (WideBoxTestAvailable()) tests.push_back(BoxTest::Wide);
  return tests;
}

struct Packets {
  std::vector<Vec3> starts, ends;
};

// Traces every segment as part of a packet and alone; counts the hits and
// reports the first few segments whose answers differ.
int ExpectSameAsSingle(const CollisionMesh& mesh, const Packets& packets) {
  int hits = 0;
  for (BoxTest test : BoxTests()) {
    SCOPED_TRACE(test == BoxTest::Wide ? "wide box test" : "plain box test");
    std::vector<TriangleHit> together(packets.starts.size());
    mesh.FirstHits(packets.starts, packets.ends, together, test);
    int failures = 0;
    hits = 0;
    for (size_t i = 0; i < together.size(); ++i) {
      const Vec3 a = packets.starts[i], b = packets.ends[i];
      const TriangleHit alone = mesh.FirstHit(a, b);
      hits += alone.fraction < 1;
      if (!SameHit(together[i], alone) && failures++ < 5) {
        ADD_FAILURE() << "segment " << i << " (" << a.x << ", " << a.y << ", " << a.z << ") -> ("
                      << b.x << ", " << b.y << ", " << b.z << "): triangle " << together[i].triangle
                      << " at " << together[i].fraction << ", alone " << alone.triangle << " at "
                      << alone.fraction;
      }
    }
  }
  return hits;
}

Vec3 PointOn(const Soup& soup, int triangle, float u, float v) {
  const int32_t* corner = &soup.indices[3 * triangle];
  if (u + v > 1) u = 1 - u, v = 1 - v;
  const Vec3 v0 = soup.vertices[corner[0]];
  return v0 + (soup.vertices[corner[1]] - v0) * u + (soup.vertices[corner[2]] - v0) * v;
}

// Packets as the indirect pass makes them (one start, the bounce directions
// about a normal, bounce length) and packets of unrelated segments; the
// packet sizes vary so that the last packet of a call is often short.
Packets RandomPackets(const Soup& soup, Random& random, int count) {
  Packets packets;
  for (int p = 0; p < count; ++p) {
    const int size = random.Int(1, 3 * kPacketSize);
    const Vec3 start = PointOn(soup, random.Int(0, soup.TriangleCount() - 1), random.Uniform(0, 1),
                               random.Uniform(0, 1)) +
                       random.Direction() * random.Uniform(0.5f, 2);
    const Vec3 normal = random.Direction();
    const bool bounce = random.Int(0, 1) == 0;
    for (int i = 0; i < size; ++i) {
      if (bounce) {
        packets.starts.push_back(start);
        packets.ends.push_back(start + BounceDirection(2 * (i % 64), normal) * kBounceReach);
      } else {
        const Vec3 a = PointOn(soup, random.Int(0, soup.TriangleCount() - 1), random.Uniform(0, 1),
                               random.Uniform(0, 1)) +
                       random.Direction();
        packets.starts.push_back(a);
        packets.ends.push_back(a + random.Direction() * random.Uniform(0, 3000));
      }
    }
  }
  return packets;
}

TEST(PacketQueries, SameAnswersAsSingleSegmentsOnRandomSoups) {
  for (uint32_t seed = 1; seed <= 3; ++seed) {
    SCOPED_TRACE(seed);
    Random random(seed);
    for (const Soup& soup : {GridRooms(random, 60, 1.0f), GridRooms(random, 40, 16.0f),
                             RandomTriangles(random, 3000, {0, 0, 0}, {2000, 2000, 500}, 60)}) {
      const CollisionMesh mesh(soup.vertices, soup.indices);
      ASSERT_TRUE(mesh.wide.usable);
      const Packets packets = RandomPackets(soup, random, 1500);
      const int hits = ExpectSameAsSingle(mesh, packets);
      EXPECT_GT(hits, int(packets.starts.size()) / 4) << "too few hits to show anything";
    }
  }
}

// From points near the rooms' edges and corners, segments aimed exactly at
// corners, along edges and in the planes of the quads: the ties between
// neighbouring triangles and the rejections at their borders.
TEST(PacketQueries, SameAnswersOnSegmentsThatGrazeEdges) {
  Random random(5);
  const Soup soup = GridRooms(random, 50, 1.0f);
  const CollisionMesh mesh(soup.vertices, soup.indices);
  Packets packets;
  for (int p = 0; p < 2000; ++p) {
    const int triangle = random.Int(0, soup.TriangleCount() - 1);
    const int32_t* corner = &soup.indices[3 * triangle];
    const Vec3 v0 = soup.vertices[corner[0]], v1 = soup.vertices[corner[1]],
               v2 = soup.vertices[corner[2]];
    const Vec3 start = PointOn(soup, random.Int(0, soup.TriangleCount() - 1), 0.5f, 0.25f) +
                       random.Direction() * 8.0f;
    const Vec3 targets[kPacketSize] = {
        v0, v1, v2, (v0 + v1) * 0.5f, (v1 + v2) * 0.5f, (v2 + v0) * 0.5f, v0 + (v1 - v0) * 2.0f,
        v2};
    for (int i = 0; i < kPacketSize; ++i) {
      // Lane 7 runs in the triangle's plane, along its edge from v1.
      const Vec3 a = i == 7 ? v1 : start;
      packets.starts.push_back(a);
      packets.ends.push_back(a + (targets[i] - a) * 1.5f);
    }
  }
  ExpectSameAsSingle(mesh, packets);
}

// One room 1024 long: in each packet most lanes, bounce-long, hit the wall
// behind the start in their first chunk, one runs the room's length, and
// some lanes never walk at all (zero length, beyond the wide tree's reach,
// not a number).
TEST(PacketQueries, SameAnswersWhenNeighboursHaveFinished) {
  Soup soup;
  const float x1 = 1024, y1 = 64, z1 = 64;
  soup.Quad({0, 0, 0}, {x1, 0, 0}, {x1, y1, 0}, {0, y1, 0});
  soup.Quad({0, 0, z1}, {0, y1, z1}, {x1, y1, z1}, {x1, 0, z1});
  soup.Quad({0, 0, 0}, {0, 0, z1}, {x1, 0, z1}, {x1, 0, 0});
  soup.Quad({0, y1, 0}, {x1, y1, 0}, {x1, y1, z1}, {0, y1, z1});
  soup.Quad({0, 0, 0}, {0, y1, 0}, {0, y1, z1}, {0, 0, z1});
  soup.Quad({x1, 0, 0}, {x1, 0, z1}, {x1, y1, z1}, {x1, y1, 0});
  // Pillars along the room, so that the long lane has a tree to walk.
  for (float x = 32; x < x1; x += 32) soup.Quad({x, 30, 0}, {x, 34, 0}, {x, 34, 8}, {x, 30, 8});
  const CollisionMesh mesh(soup.vertices, soup.indices);
  ASSERT_TRUE(mesh.wide.usable);
  Random random(9);
  Packets packets;
  for (int p = 0; p < 500; ++p) {
    const Vec3 start{random.Uniform(1, 8), random.Uniform(8, 56), random.Uniform(16, 48)};
    const int longLane = random.Int(0, kPacketSize - 1);
    for (int i = 0; i < kPacketSize; ++i) {
      Vec3 end = start + FastNormalize(Vec3{-random.Uniform(1, 2), random.Uniform(-1, 1),
                                            random.Uniform(-1, 1)}) *
                             kBounceReach;
      if (i == longLane) end = {x1 + 10, random.Uniform(1, 63), random.Uniform(1, 63)};
      if (i == (longLane + 3) % kPacketSize) end = start;
      if (i == (longLane + 5) % kPacketSize) end = start + Vec3{1, 0.25f, 0} * 3e9f;
      if (i == (longLane + 6) % kPacketSize) end.y = std::numeric_limits<float>::quiet_NaN();
      packets.starts.push_back(start);
      packets.ends.push_back(end);
    }
  }
  const int hits = ExpectSameAsSingle(mesh, packets);
  EXPECT_GT(hits, int(packets.starts.size()) * 5 / 8);
}

// The indirect pass's rays over freedoom2 MAP01, in the pass's packets (one
// ray of eight neighbouring texels), through the scene's query: surfaces and
// corner slots too.
TEST(PacketQueries, SameAnswersOnTheBouncesOverFreedoomMap01) {
  LitMap lit = LightFreedoomMap("freedoom2.wad", "MAP01");
  LitScene built = BuildScene(lit.map);
  const SceneMesh& scene = *built.scene;
  const BouncePackets packets = BakeBouncePackets(*built.scene, 150000);
  std::vector<Vec3> starts, ends;
  for (const BakeSegment& s : packets.segments) {
    starts.push_back(s.a);
    ends.push_back(s.b);
  }
  for (BoxTest test : BoxTests()) {
    std::vector<RayHit> together(starts.size());
    for (size_t p = 0; p + 1 < packets.packets.size(); ++p) {
      const size_t first = packets.packets[p], count = packets.packets[p + 1] - first;
      scene.TraceFirstHits(std::span(starts).subspan(first, count),
                           std::span(ends).subspan(first, count),
                           std::span(together).subspan(first, count), test);
    }
    int failures = 0, hits = 0;
    for (size_t i = 0; i < starts.size(); ++i) {
      const RayHit alone = scene.TraceFirstHit(starts[i], ends[i]);
      const RayHit& hit = together[i];
      hits += alone.fraction < 1;
      const bool same = SameBits(hit.fraction, alone.fraction) && hit.surface == alone.surface &&
                        hit.corners[0] == alone.corners[0] && hit.corners[1] == alone.corners[1] &&
                        hit.corners[2] == alone.corners[2] && SameBits(hit.b, alone.b) &&
                        SameBits(hit.c, alone.c) && hit.start == alone.start &&
                        hit.end == alone.end;
      if (!same && failures++ < 5) ADD_FAILURE() << "bounce segment " << i << " differs";
    }
    EXPECT_GT(hits, int(starts.size()) / 2);
  }
  EXPECT_GT(starts.size(), size_t(100000));
}

}  // namespace
}  // namespace brennic::test
