// The node builder on small maps built in code, each tree checked
// geometrically against its map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>

#include "bsp/node_step.h"
#include "bsp/vertex_grid.h"
#include "support/fixture_map.h"
#include "support/map_builder.h"
#include "support/node_checks.h"

namespace brennic::test {
namespace {

constexpr Fixed kUnit = 65536;

struct Built {
  MapData map;
  std::string out, err;
  NodeCheckResult checks;
};

Built BuildNodes(const MapBuilder& builder, bool hexen = false, Settings settings = {}) {
  Built b;
  b.map = ToMapData(builder, hexen);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  RunNodeStep(b.map, settings, "MAP01");
  b.out = testing::internal::GetCapturedStdout();
  b.err = testing::internal::GetCapturedStderr();
  b.checks = NodeChecks(b.map);
  return b;
}

// GL segs per line (segs with a line only).
std::map<int, int> SegsPerLine(const MapData& map) {
  std::map<int, int> count;
  for (const GLSeg& s : map.GLSegList) {
    if (s.linedef >= 0) ++count[s.linedef];
  }
  return count;
}

// Lines facing outward around a void inside sector `sector`.
void Pillar(MapBuilder& m, int x1, int y1, int x2, int y2, int sector) {
  int a = m.Vertex(x1, y1), b = m.Vertex(x2, y1), c = m.Vertex(x2, y2), d = m.Vertex(x1, y2);
  m.Line(a, b, m.Side(sector));
  m.Line(b, c, m.Side(sector));
  m.Line(c, d, m.Side(sector));
  m.Line(d, a, m.Side(sector));
}

TEST(BspBuilder, SquareRoomIsOneLeafWithoutNodes) {
  MapBuilder m;
  m.Room(0, 0, 128, 128);
  Built b = BuildNodes(m);
  EXPECT_TRUE(b.checks.Passed()) << b.checks.Summary();
  EXPECT_TRUE(b.map.GLNodeList.empty());
  ASSERT_EQ(b.map.GLLeafList.size(), 1u);
  EXPECT_EQ(b.map.GLLeafList[0].segCount, 4);
  EXPECT_EQ(b.map.GLSegList.size(), 4u);
  EXPECT_EQ(b.err, "   BSP:   0.0%\r   BSP: 100.0%\n");
  EXPECT_EQ(b.out, "");
}

TEST(BspBuilder, TwoRoomsJoinedByADoorLineSplitAlongIt) {
  MapBuilder m;
  int a = m.Sector(), c = m.Sector();
  int v0 = m.Vertex(0, 0), v1 = m.Vertex(0, 128), v2 = m.Vertex(128, 128), v3 = m.Vertex(128, 0);
  int v4 = m.Vertex(256, 128), v5 = m.Vertex(256, 0);
  m.Line(v0, v1, m.Side(a));
  m.Line(v1, v2, m.Side(a));
  int door = m.Line(v2, v3, m.Side(a), m.Side(c));
  m.Line(v3, v0, m.Side(a));
  m.Line(v2, v4, m.Side(c));
  m.Line(v4, v5, m.Side(c));
  m.Line(v5, v3, m.Side(c));
  Built b = BuildNodes(m);
  EXPECT_TRUE(b.checks.Passed()) << b.checks.Summary();
  ASSERT_EQ(b.map.GLNodeList.size(), 1u);
  EXPECT_EQ(b.map.GLLeafList.size(), 2u);
  const Node& node = b.map.GLNodeList[0];
  EXPECT_EQ(node.x, 128 * kUnit);
  EXPECT_EQ(node.dx, 0);
  // Both sides of the door line, each in its own leaf, paired.
  EXPECT_EQ(SegsPerLine(b.map)[door], 2);
  int paired = 0;
  for (const GLSeg& s : b.map.GLSegList) paired += s.linedef == door && s.partner >= 0;
  EXPECT_EQ(paired, 2);
}

TEST(BspBuilder, PillarLeavesCoverTheRoomAroundIt) {
  MapBuilder m;
  int room = m.Room(0, 0, 256, 256);
  Pillar(m, 96, 96, 160, 160, room);
  Settings warn;
  warn.showWarnings = true;
  Built b = BuildNodes(m, false, warn);
  EXPECT_TRUE(b.checks.Passed()) << b.checks.Summary();
  EXPECT_GE(b.map.GLLeafList.size(), 4u);
  EXPECT_EQ(b.checks.unpairedSegs, 0);
  EXPECT_EQ(b.out.find("Unclosed subsector"), std::string::npos) << b.out;
}

TEST(BspBuilder, CollinearRoomsFarApartNeedOnePartition) {
  MapBuilder m;
  m.Room(0, 0, 128, 128);
  m.Room(4096, 0, 4224, 128);
  Built b = BuildNodes(m);
  EXPECT_TRUE(b.checks.Passed()) << b.checks.Summary();
  EXPECT_EQ(b.map.GLNodeList.size(), 1u);
  EXPECT_EQ(b.map.GLLeafList.size(), 2u);
  EXPECT_EQ(b.map.GLSegList.size(), 8u);
}

TEST(BspBuilder, WeldsEqualVerticesAndDropsUnusedOnes) {
  MapBuilder m;
  int sector = m.Sector();
  int a = m.Vertex(0, 0), b = m.Vertex(0, 64), c = m.Vertex(64, 64);
  m.Vertex(500, 500);  // used by no line
  int a2 = m.Vertex(0, 0);
  m.Line(a, b, m.Side(sector));
  m.Line(b, c, m.Side(sector));
  m.Line(c, a2, m.Side(sector));
  Built built = BuildNodes(m);
  EXPECT_TRUE(built.checks.Passed()) << built.checks.Summary();
  EXPECT_EQ(built.map.MapVertexCount, 3);
  ASSERT_EQ(built.map.VertexList.size(), 3u);
  EXPECT_EQ(built.map.GLVertexList.size(), 3u);
  EXPECT_EQ(built.map.LineList[2].v2, built.map.LineList[0].v1);
  for (const Linedef& l : built.map.LineList) {
    EXPECT_LT(l.v1, 3);
    EXPECT_LT(l.v2, 3);
  }
}

// A diamond-shaped container sector in a big room, and pillars with a side
// on the line x = 611, which runs through the container's corners and,
// cutting nothing, is the best first partition; the polyobject waits in a
// storage room.
MapBuilder ContainerMap(bool startLine, bool spots) {
  MapBuilder m;
  int outer = m.Room(0, 0, 1024, 1024);
  int container = m.Sector();
  int c0 = m.Vertex(611, 526), c1 = m.Vertex(675, 462), c2 = m.Vertex(611, 398),
      c3 = m.Vertex(547, 462);
  for (auto [from, to] : {std::pair{c0, c1}, {c1, c2}, {c2, c3}, {c3, c0}})
    m.Line(from, to, m.Side(container), m.Side(outer));
  Pillar(m, 611, 917, 633, 943, outer);
  Pillar(m, 507, 565, 611, 585, outer);
  Pillar(m, 611, 782, 638, 830, outer);
  int storage = m.Room(2000, 0, 2256, 256);
  int first = int(m.lines.size());
  Pillar(m, 2064, 64, 2128, 128, storage);
  for (int i = first; i < first + 4; ++i) {  // the polyobject's lines
    if (startLine && i != first) continue;
    m.lines[size_t(i)].special = startLine ? 1 : 5;
    m.lines[size_t(i)].args = {1, 0, 0, 0, 0};
  }
  if (spots) {
    m.Thing({2096, 96, 1, 9300});
    m.Thing({611, 462, 1, 9301});
  }
  return m;
}

// Subsectors whose first seg lies in `sector`.
int LeavesOfSector(const MapData& map, int sector) {
  int count = 0;
  for (const Subsector& leaf : map.GLLeafList) {
    const GLSeg& s = map.GLSegList[size_t(leaf.firstSeg)];
    if (s.linedef < 0) continue;
    const Linedef& line = map.LineList[size_t(s.linedef)];
    count += map.SideList[size_t(s.side ? line.sideback : line.sidefront)].sector == sector;
  }
  return count;
}

TEST(BspBuilder, PolyobjectContainerIsNotCrossedByAPartition) {
  const int container = 1;
  for (bool startLine : {true, false}) {
    SCOPED_TRACE(startLine ? "start line" : "explicit lines");
    Built b = BuildNodes(ContainerMap(startLine, true), true);
    EXPECT_TRUE(b.checks.Passed()) << b.checks.Summary();
    EXPECT_EQ(LeavesOfSector(b.map, container), 1);
    EXPECT_EQ(b.out.find("Split seg"), std::string::npos) << b.out;
  }
  // Without the spots the best partition of the same map runs through it.
  Built control = BuildNodes(ContainerMap(true, false), true);
  EXPECT_TRUE(control.checks.Passed()) << control.checks.Summary();
  EXPECT_GT(LeavesOfSector(control.map, container), 1);
}

// A square whose left walls belong to one sector and right walls to another,
// with no line between them: a convex set of two sectors.
TEST(BspBuilder, ConvexSetOfTwoSectorsIsForcedApart) {
  MapBuilder m;
  int left = m.Sector(), right = m.Sector();
  int v0 = m.Vertex(0, 0), v1 = m.Vertex(0, 128), v2 = m.Vertex(64, 128), v3 = m.Vertex(128, 128),
      v4 = m.Vertex(128, 0), v5 = m.Vertex(64, 0);
  m.Line(v0, v1, m.Side(left));
  m.Line(v1, v2, m.Side(left));
  m.Line(v2, v3, m.Side(right));
  m.Line(v3, v4, m.Side(right));
  m.Line(v4, v5, m.Side(right));
  m.Line(v5, v0, m.Side(left));
  Built b = BuildNodes(m);
  EXPECT_TRUE(b.checks.Passed()) << b.checks.Summary();
  EXPECT_GT(b.checks.forcedPairLeaves, 0);
  EXPECT_FALSE(b.map.GLNodeList.empty());
  // Every leaf of real segs holds one sector only (NodeChecks), and the
  // walls are all there.
  EXPECT_EQ(SegsPerLine(b.map).size(), 6u);
}

TEST(BspBuilder, OpenRoomIsClosedWithOneGapSegAndWarnsOnlyWhenAsked) {
  MapBuilder m;
  int sector = m.Sector();
  int v0 = m.Vertex(0, 0), v1 = m.Vertex(0, 128), v2 = m.Vertex(128, 128), v3 = m.Vertex(128, 0);
  m.Line(v0, v1, m.Side(sector));
  m.Line(v1, v2, m.Side(sector));
  m.Line(v2, v3, m.Side(sector));
  Built quiet = BuildNodes(m);
  EXPECT_EQ(quiet.out, "");
  Settings warn;
  warn.showWarnings = true;
  Built b = BuildNodes(m, false, warn);
  EXPECT_TRUE(b.checks.Passed()) << b.checks.Summary();
  EXPECT_EQ(b.checks.unpairedSegs, 1);
  EXPECT_EQ(b.out, "Unclosed subsector 0, from (128,0) to (0,0)\n");
}

// Three separate one-sided lines on one line, facing the same way: a leaf
// whose segs all lie on one plane.
TEST(BspBuilder, FlatLeafEmitsEverySegOnce) {
  MapBuilder m;
  int sector = m.Sector();
  for (int x : {0, 64, 128}) m.Line(m.Vertex(x, 0), m.Vertex(x + 32, 0), m.Side(sector));
  Built b = BuildNodes(m);
  ASSERT_EQ(b.map.GLLeafList.size(), 1u);
  std::map<int, int> perLine = SegsPerLine(b.map);
  EXPECT_EQ(perLine, (std::map<int, int>{{0, 1}, {1, 1}, {2, 1}}));
  // Each seg's end is joined to the next one's start, and the last back.
  const Subsector& leaf = b.map.GLLeafList[0];
  for (int k = 0; k < leaf.segCount; ++k) {
    const GLSeg& s = b.map.GLSegList[size_t(leaf.firstSeg + k)];
    const GLSeg& next = b.map.GLSegList[size_t(leaf.firstSeg + (k + 1) % leaf.segCount)];
    EXPECT_EQ(s.v2, next.v1);
  }
}

TEST(BspBuilder, MapWithoutSegsGetsAnEmptyTree) {
  MapBuilder m;
  int sector = m.Sector();
  m.Side(sector);  // a side and a sector no line uses: the map is complete
  m.Line(m.Vertex(0, 0), m.Vertex(64, 0), -1);
  m.Line(m.Vertex(64, 0), m.Vertex(64, 64), -1);
  Built b = BuildNodes(m);
  EXPECT_EQ(b.out,
            "Linedef 0 does not have a front side.\nLinedef 1 does not have a front side.\n");
  EXPECT_TRUE(b.map.GLNodeList.empty());
  EXPECT_TRUE(b.map.GLLeafList.empty());
  EXPECT_TRUE(b.map.GLSegList.empty());
  EXPECT_EQ(b.map.MapVertexCount, 3);
  EXPECT_EQ(b.map.VertexList.size(), 3u);
}

TEST(BspBuilder, IncompleteMapGetsAnEmptyTree) {
  MapBuilder m;
  m.Room(0, 0, 64, 64);
  MapData map = ToMapData(m);
  map.SectorList.clear();  // as a map without SECTORS data is loaded
  Settings settings;
  RunNodeStep(map, settings, "MAP01");
  EXPECT_TRUE(map.GLNodeList.empty());
  EXPECT_TRUE(map.GLLeafList.empty());
  EXPECT_TRUE(map.GLSegList.empty());
}

TEST(BspBuilder, ProgressLineCountsEverySixtyFourSegs) {
  MapBuilder m;
  int room = m.Room(0, 0, 4096, 4096);
  for (int i = 0; i < 40; ++i) Pillar(m, 64 + 96 * i, 64, 96 + 96 * i, 96, room);
  Built b = BuildNodes(m);
  EXPECT_TRUE(b.checks.Passed()) << b.checks.Summary();
  ASSERT_GT(b.map.GLSegList.size(), 160u);
  EXPECT_EQ(b.err.rfind("   BSP:   0.0%\r", 0), 0u) << b.err;
  EXPECT_EQ(b.err.substr(b.err.size() - 15), "   BSP: 100.0%\n");
  int lines = 0;
  for (char c : b.err) lines += c == '\r';
  EXPECT_GT(lines, 2);
}

// A map as wide and tall as coordinates go, cut in two by a two-sided line
// across its whole width, with a pillar in each half.
MapBuilder FullRangeMap() {
  MapBuilder m;
  int top = m.Sector(), bottom = m.Sector();
  int bl = m.Vertex(-32768, -32768), ml = m.Vertex(-32768, 0), tl = m.Vertex(-32768, 32767);
  int tr = m.Vertex(32767, 32767), mr = m.Vertex(32767, 0), br = m.Vertex(32767, -32768);
  m.Line(ml, tl, m.Side(top));
  m.Line(tl, tr, m.Side(top));
  m.Line(tr, mr, m.Side(top));
  m.Line(mr, ml, m.Side(top), m.Side(bottom));
  m.Line(bl, ml, m.Side(bottom));
  m.Line(mr, br, m.Side(bottom));
  m.Line(br, bl, m.Side(bottom));
  Pillar(m, -20000, 10000, 20000, 30000, top);
  Pillar(m, -32000, -32000, 32000, -31000, bottom);
  return m;
}

TEST(BspBuilder, MapSpanningTheWholeCoordinateRange) {
  Built b = BuildNodes(FullRangeMap());
  EXPECT_TRUE(b.checks.Passed()) << b.checks.Summary();
  // The line across the whole width is a partition whose delta of 65535
  // units does not fit a Fixed: the node keeps it exact, for each writer
  // to fit to its own field.
  bool found = false;
  for (const Node& n : b.map.GLNodeList) {
    if (n.y != 0 || n.dy != 0) continue;
    found = true;
    EXPECT_EQ(std::abs(n.dx), int64_t(65535) * kUnit);
    EXPECT_TRUE(n.x == -32768 * kUnit || n.x == 32767 * kUnit);
  }
  EXPECT_TRUE(found);
}

TEST(VertexGrid, FindsVerticesAcrossCellBordersAndAtTheRangeEnds) {
  std::vector<BuildVertex> vertices;
  const Fixed low = INT32_MIN, high = 32767 * kUnit;
  VertexGrid grid(vertices, low, low, high, high);
  // 3 Fixed units below a cell border, searched from the cell above it.
  const Fixed border = low + (Fixed(1) << 24) * 7;
  int near = grid.AddVertex(border - 3, border - 3, 0);
  EXPECT_EQ(grid.SelectVertexClose(border + 2, border + 2), near);
  EXPECT_EQ(grid.FindVertexClose(border + 3, border), -1);
  for (Fixed x : {low, high}) {
    for (Fixed y : {low, high}) {
      int v = grid.FindVertexExact(x, y, 7);
      EXPECT_EQ(grid.FindVertexExact(x, y, 0), v);
      EXPECT_EQ(grid.SelectVertexClose(x, y), v);
      EXPECT_EQ(vertices[size_t(v)].udmfIndex, 7);
    }
  }
  EXPECT_EQ(vertices.size(), 5u);
}

// Random lines over the whole coordinate range, crossing each other, every
// other soup with most lines through one common point: no map at all, so
// leaves need not be convex nor sectors add up, but the build must end and
// the tree must still be sound: closed leaves of segs on their lines, nodes
// whose children lie on their sides, points found by the walk. The common
// points make cuts snap onto existing vertices, seg ends included.
TEST(BspBuilder, RandomLineSoupsOverTheWholeRange) {
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> coordinate(-32768, 32767), sectors(0, 2), coin(0, 9);
  std::uniform_real_distribution<double> unit(0, 1);
  const std::set<std::string> meaningless = {
      "mixed sectors", "region sectors", "flat",    "all minisegs", "sector area",
      "map area",      "not convex",     "partner", "reversed",     "node box size"};
  int snaps = 0;
  for (int soup = 0; soup < 160; ++soup) {
    SCOPED_TRACE("soup " + std::to_string(soup));
    MapBuilder m;
    for (int s = 0; s < 3; ++s) m.Sector();
    const int cx = coordinate(random) / 2, cy = coordinate(random) / 2;
    const int lines = 8 + soup % 40;
    for (int i = 0; i < lines; ++i) {
      int x1 = coordinate(random), y1 = coordinate(random), x2, y2;
      if (soup % 2 && coin(random) < 6) {
        const double a = unit(random) * 6.283185307179586;
        const double out = 100 + unit(random) * 40000, back = 100 + unit(random) * 40000;
        x1 = std::clamp(int(cx + std::cos(a) * out), -32768, 32767);
        y1 = std::clamp(int(cy + std::sin(a) * out), -32768, 32767);
        x2 = std::clamp(int(cx - std::cos(a) * back), -32768, 32767);
        y2 = std::clamp(int(cy - std::sin(a) * back), -32768, 32767);
      } else {
        x2 = coin(random) < 3 ? x1 : coordinate(random);
        y2 = coordinate(random);
      }
      if (x1 == x2 && y1 == y2) continue;
      int front = m.Side(sectors(random));
      int back = coin(random) < 4 ? m.Side(sectors(random)) : -1;
      m.Line(m.Vertex(x1, y1), m.Vertex(x2, y2), front, back);
    }
    Built b = BuildNodes(m);
    EXPECT_EQ(b.checks.FailuresExcept(meaningless), 0) << b.checks.Summary();
    snaps += b.out.find("selected endpoint") != std::string::npos;
  }
  EXPECT_GT(snaps, 0);  // the soups reach the cuts that must not cut
}

// A star-shaped polygon around (cx, cy), clockwise, with `corners` (at least
// 4) corners at jittered even angles, so that it winds around its centre;
// each at a random fraction [low, 1] of `reach(angle)` from the centre.
template <typename Reach>
std::vector<std::pair<int, int>> StarPolygon(std::mt19937& random, double cx, double cy,
                                             int corners, double low, Reach reach) {
  std::uniform_real_distribution<double> unit(0, 1);
  const double turn = 6.283185307179586, start = unit(random) * turn;
  std::vector<std::pair<int, int>> points;
  for (int i = 0; i < corners; ++i) {
    const double a = start - (i + 0.5 * unit(random)) * turn / corners;
    double r = reach(a) * (low + (1 - low) * unit(random));
    std::pair<int, int> p{int(std::lround(cx + r * std::cos(a))),
                          int(std::lround(cy + r * std::sin(a)))};
    if (points.empty() || points.back() != p) points.push_back(p);
  }
  return points;
}

double DistanceToEdge(double px, double py, std::pair<int, int> a, std::pair<int, int> b) {
  double dx = b.first - a.first, dy = b.second - a.second;
  double t =
      std::clamp(((px - a.first) * dx + (py - a.second) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(px - a.first - t * dx, py - a.second - t * dy);
}

// Random closed maps as wide and tall as coordinates go: a star-shaped room
// reaching the edges of the range, holding pillars and nested sectors. Every
// check must pass.
TEST(BspBuilder, RandomClosedMapsOverTheWholeRange) {
  std::mt19937 random(77);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE("map " + std::to_string(round));
    MapBuilder m;
    auto toEdge = [](double a) {
      return std::min(32767 / std::max(std::fabs(std::cos(a)), 1e-9),
                      32767 / std::max(std::fabs(std::sin(a)), 1e-9));
    };
    auto outer = StarPolygon(random, 0, 0, 5 + round % 20, 0.6, toEdge);
    int room = m.Polygon(outer);
    struct Circle {
      double x, y, r;
    };
    std::vector<Circle> placed;
    for (int tries = 0; tries < 60 && placed.size() < size_t(2 + round % 8); ++tries) {
      Circle c{(unit(random) - 0.5) * 60000, (unit(random) - 0.5) * 60000,
               200 + unit(random) * 8000};
      bool fits = true;
      for (size_t i = 0; i < outer.size() && fits; ++i) {
        fits = DistanceToEdge(c.x, c.y, outer[i], outer[(i + 1) % outer.size()]) > c.r + 64;
      }
      for (const Circle& o : placed)
        fits = fits && std::hypot(c.x - o.x, c.y - o.y) > c.r + o.r + 64;
      // The centre must lie inside the room: a ray toward +x crosses it oddly.
      int crossings = 0;
      for (size_t i = 0; i < outer.size(); ++i) {
        auto a = outer[i], b = outer[(i + 1) % outer.size()];
        if ((a.second > c.y) != (b.second > c.y) &&
            c.x < a.first + (c.y - a.second) * (b.first - a.first) / double(b.second - a.second))
          ++crossings;
      }
      if (!fits || crossings % 2 == 0) continue;
      placed.push_back(c);
      auto shape = StarPolygon(random, c.x, c.y, 4 + tries % 6, 0.5, [&](double) { return c.r; });
      if (shape.size() < 3) continue;
      const int n = int(shape.size());
      std::vector<int> v;
      for (auto [x, y] : shape) v.push_back(m.Vertex(x, y));
      if (tries % 2) {
        // A pillar: lines facing out into the room.
        for (int i = 0; i < n; ++i) m.Line(v[size_t((i + 1) % n)], v[size_t(i)], m.Side(room));
      } else {
        // A sector inside the room.
        int inner = m.Sector();
        for (int i = 0; i < n; ++i)
          m.Line(v[size_t(i)], v[size_t((i + 1) % n)], m.Side(inner), m.Side(room));
      }
    }
    Built b = BuildNodes(m);
    EXPECT_TRUE(b.checks.Passed()) << b.checks.Summary();
    EXPECT_EQ(b.checks.openSectors, 0);
    EXPECT_GT(b.checks.pointsTested, 0);
  }
}

}  // namespace
}  // namespace brennic::test
