// The partition scorer's fast path (segs grouped by their vertices, pairs
// of plain segs counted at once, candidates given up once they cannot win)
// against the plain walk over the set in order, on random sets full of
// copies of one seg, container segs and long segs cut near their ends.
#include "bsp/partition_scorer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace brennic::test {
namespace {

constexpr double kUnit = 65536;

struct RandomSet {
  struct Point {
    double x, y;
  };
  struct Seg {
    int32_t v1, v2;
    bool real, same;
    int32_t polyLoop;
  };
  std::vector<Point> points;
  std::vector<Seg> segs;

  void Feed(PartitionScorer& scorer) const {
    scorer.Clear(points.size());
    for (const Seg& s : segs)
      scorer.Add(s.v1, s.v2, points[size_t(s.v1)].x, points[size_t(s.v1)].y, points[size_t(s.v2)].x,
                 points[size_t(s.v2)].y, s.real, s.same, s.polyLoop);
  }
};

// A few points, many segs between them: copies, reverses, collinear runs.
RandomSet MakeSet(std::mt19937& random) {
  RandomSet set;
  const int points = 3 + int(random() % 18);
  for (int k = 0; k < points; ++k) {
    // Whole map units mostly, sometimes a fraction, sometimes far out.
    const double reach = random() % 4 == 0 ? 30000 : 3000;
    double x = std::floor(reach * (double(random() % 20001) / 10000.0 - 1.0)) * kUnit;
    double y = std::floor(reach * (double(random() % 20001) / 10000.0 - 1.0)) * kUnit;
    if (random() % 5 == 0) x += double(random() % 65536);
    if (random() % 5 == 0) y += double(random() % 65536);
    set.points.push_back({x, y});
  }
  const int segs = 1 + int(random() % 300);
  for (int n = 0; n < segs; ++n) {
    RandomSet::Seg s;
    s.v1 = int32_t(random() % uint32_t(points));
    do s.v2 = int32_t(random() % uint32_t(points));
    while (s.v2 == s.v1);
    s.real = random() % 5 != 0;
    s.same = s.real && random() % 4 == 0;
    s.polyLoop = random() % 20 == 0 ? int32_t(1 + random() % 3) : 0;
    set.segs.push_back(s);
  }
  return set;
}

// Rooms: clusters of short segs between points of their own, fed cluster
// by cluster as a map's lines come, so that long runs of the set lie clear
// of a line through another cluster, and some runs hold a container seg.
RandomSet MakeClusteredSet(std::mt19937& random) {
  RandomSet set;
  const int clusters = 2 + int(random() % 7);
  for (int c = 0; c < clusters; ++c) {
    const double cx = std::floor(3000 * (double(random() % 20001) / 10000.0 - 1.0));
    const double cy = std::floor(3000 * (double(random() % 20001) / 10000.0 - 1.0));
    const int segs = 10 + int(random() % 60);
    for (int n = 0; n < segs; ++n) {
      const int32_t first = int32_t(set.points.size());
      for (int k = 0; k < 2; ++k) {
        set.points.push_back({(cx + double(int(random() % 129) - 64)) * kUnit,
                              (cy + double(int(random() % 129) - 64)) * kUnit});
      }
      RandomSet::Seg s;
      s.v1 = first;
      s.v2 = first + 1;
      s.real = random() % 5 != 0;
      s.same = s.real && random() % 4 == 0;
      s.polyLoop = random() % 100 == 0 ? 1 : 0;
      set.segs.push_back(s);
      // Now and then a copy, as overlapping lines give.
      if (random() % 8 == 0) set.segs.push_back(s);
    }
  }
  return set;
}

Partition LineThrough(double x, double y, int64_t dx, int64_t dy) {
  return {Fixed(std::llround(x)), Fixed(std::llround(y)), dx, dy};
}

// The segs' own lines both ways, axis lines through the points, and lines
// through points a hair from a seg's end, whose cuts lower the running
// score by up to millions.
std::vector<Partition> Candidates(const RandomSet& set, std::mt19937& random) {
  std::vector<Partition> out;
  for (int n = 0; n < 12; ++n) {
    const RandomSet::Seg& s = set.segs[random() % set.segs.size()];
    const RandomSet::Point a = set.points[size_t(s.v1)], b = set.points[size_t(s.v2)];
    const int64_t dx = int64_t(b.x - a.x), dy = int64_t(b.y - a.y);
    out.push_back(LineThrough(a.x, a.y, dx, dy));
    out.push_back(LineThrough(b.x, b.y, -dx, -dy));
    out.push_back(LineThrough(a.x, a.y, 0, random() % 2 ? 65536 : -65536));
    out.push_back(LineThrough(b.x, b.y, random() % 2 ? 65536 : -65536, 0));
    const double fractions[] = {1e-4, 3e-5, 1e-6, 2e-7, 0.9995, 0.999999};
    const double t = fractions[random() % 6];
    const double qx = a.x + (b.x - a.x) * t, qy = a.y + (b.y - a.y) * t;
    out.push_back(LineThrough(qx, qy, int64_t(random() % 200001) - 100000,
                              int64_t(random() % 200001) - 100000));
  }
  return out;
}

TEST(PartitionScorer, GroupedScoresEqualTheWalkInSetOrder) {
  std::mt19937 random(7);
  PartitionScorer scorer(8, 16);
  int candidates = 0, positive = 0, rejected = 0, oneSided = 0, givenUp = 0;
  for (int round = 0; round < 400; ++round) {
    const RandomSet set = round % 4 == 3 ? MakeClusteredSet(random) : MakeSet(random);
    set.Feed(scorer);
    ASSERT_EQ(scorer.Size(), set.segs.size());
    for (const Partition& p : Candidates(set, random)) {
      for (bool noSplit : {true, false}) {
        SCOPED_TRACE("round " + std::to_string(round) + ", line (" + std::to_string(p.x) + "," +
                     std::to_string(p.y) + ") + (" + std::to_string(p.dx) + "," +
                     std::to_string(p.dy) + "), noSplit " + std::to_string(noSplit));
        const int64_t exact = scorer.ScoreInSetOrder(p, noSplit);
        ASSERT_EQ(scorer.Score(p, noSplit), exact);
        ++candidates;
        positive += exact > 0;
        rejected += exact < 0;
        oneSided += exact == 0;
        // A candidate that cannot beat the best so far may be given up on.
        for (int64_t toBeat : {exact - 1, exact, exact + 3, int64_t(1000000)}) {
          if (toBeat <= 0) continue;
          const int64_t r = scorer.Score(p, noSplit, toBeat);
          if (exact > toBeat) {
            ASSERT_EQ(r, exact) << "toBeat " << toBeat;
          } else {
            ASSERT_LE(r, toBeat) << "toBeat " << toBeat;
            givenUp += r == 0 && exact > 0;
          }
        }
      }
    }
  }
  // The rounds reach every outcome.
  EXPECT_GT(positive, candidates / 10);
  EXPECT_GT(rejected, candidates / 20);
  EXPECT_GT(oneSided, candidates / 20);
  EXPECT_GT(givenUp, 0);
}

// A run of segs in front of the line, one of them lying on it a Fixed unit
// off and running against it: that one goes to the back, and the run is not
// put in front as a whole.
TEST(PartitionScorer, ASegOnTheLineKeepsItsRunFromBeingSettledAtOnce) {
  const Partition line{0, 0, 65536, 0};
  for (double offset : {-1.0, -6.0, -7.0, -65536.0}) {
    SCOPED_TRACE("offset " + std::to_string(offset));
    RandomSet set;
    for (int k = 0; k < 15; ++k) {
      set.points.push_back({k * 3 * kUnit, -100 * kUnit});
      set.points.push_back({(k * 3 + 2) * kUnit, -100 * kUnit});
    }
    set.points.push_back({100 * kUnit, offset});
    set.points.push_back({0, offset});
    for (int k = 0; k < 5; ++k) {
      set.points.push_back({k * 3 * kUnit, 100 * kUnit});
      set.points.push_back({(k * 3 + 2) * kUnit, 100 * kUnit});
    }
    for (int32_t v = 0; v + 1 < int32_t(set.points.size()); v += 2)
      set.segs.push_back({v, v + 1, true, false, 0});
    PartitionScorer scorer(8, 16);
    set.Feed(scorer);
    EXPECT_EQ(scorer.Score(line, true), scorer.ScoreInSetOrder(line, true));
  }
}

// A forced seg goes to the back unclassified; Clear forgets it.
TEST(PartitionScorer, ForcedSegGoesToTheBack) {
  PartitionScorer scorer(8, 16);
  RandomSet set;
  // A square, its right wall twice (once as a forced copy).
  set.points = {{0, 0}, {0, 64 * kUnit}, {64 * kUnit, 64 * kUnit}, {64 * kUnit, 0}};
  set.segs = {{0, 1, true, false, 0},
              {1, 2, true, false, 0},
              {2, 3, true, false, 0},
              {3, 0, true, false, 0},
              {2, 3, true, false, 0}};
  set.Feed(scorer);
  const Partition rightWall{Fixed(64 * kUnit), Fixed(64 * kUnit), 0, int64_t(-64 * kUnit)};
  EXPECT_EQ(scorer.Score(rightWall, false), 0) << "everything in front";
  scorer.SetForced(4);
  // Four whole real segs in front, one behind: 1000000 + 5 * 8 for the
  // whole segs, + 2 * 1 for the balance, + 5 / 16 = 0 for the axis line.
  EXPECT_EQ(scorer.Score(rightWall, false), 1000042);
  set.Feed(scorer);
  EXPECT_EQ(scorer.Score(rightWall, false), 0);
}

}  // namespace
}  // namespace brennic::test
