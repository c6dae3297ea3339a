// Classic nodes (-n): decoded from the written SEGS, SSECTORS and NODES of
// every Freedoom map and held against the GL tree written beside them; the
// stand-in seg of a leaf walled only by minisegs; the lump sequence; maps
// past the 16-bit limits; UDMF maps left as they are.
#include "output/classic_nodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "map/binary_map.h"
#include "output/classic_nodes_decoder.h"
#include "output/gl_lumps_decoder.h"
#include "support/map_builder.h"
#include "support/pipeline.h"
#include "support/stress_maps.h"
#include "support/udmf_builder.h"

namespace brennic::test {
namespace {

struct P {
  double x, y;
};

P At(const Vertex& v) { return {v.x / 65536.0, v.y / 65536.0}; }

// The leaf a point falls in, children[0] on the right of the partition: the
// same walk for both trees, so that only their contents can differ.
int Locate(const std::vector<Node>& nodes, P p) {
  if (nodes.empty()) return 0;
  uint32_t child = uint32_t(nodes.size() - 1);
  for (size_t guard = 0; guard <= nodes.size(); ++guard) {
    const Node& n = nodes[child];
    const double cross =
        (p.x - n.x / 65536.0) * (n.dy / 65536.0) - (p.y - n.y / 65536.0) * (n.dx / 65536.0);
    child = n.children[cross >= 0 ? 0 : 1];
    if (child & kSubsectorBit) return int(child & ~kSubsectorBit);
  }
  return -1;
}

// Binary angles of 16 bits apart, either way round.
int AngleDistance(uint16_t a, uint16_t b) {
  const int d = std::abs(int(a) - int(b));
  return std::min(d, 65536 - d);
}

class Failures {
 public:
  void Add(const std::string& kind, const std::string& what) {
    if (++count_ <= 5) text_ += kind + ": " + what + "\n";
  }
  int count() const { return count_; }
  const std::string& text() const { return text_; }

 private:
  int count_ = 0;
  std::string text_;
};

std::string Describe(size_t leaf, size_t seg) {
  return "subsector " + std::to_string(leaf) + " seg " + std::to_string(seg);
}

// Each classic subsector holds exactly the GL leaf's segs that have a line,
// in the same order, each on rounded copies of the GL seg's end points.
void CheckSegsOnLeafBoundary(const OutputMap& m, Failures& failures) {
  const DecodedClassicNodes& c = *m.classic;
  const DecodedGLTree& gl = m.tree;
  if (c.subsectors.size() != gl.subsectors.size()) {
    failures.Add("leaf count", std::to_string(c.subsectors.size()));
    return;
  }
  for (size_t i = 0; i < gl.subsectors.size(); ++i) {
    std::vector<const GLSeg*> walls;
    const Subsector& leaf = gl.subsectors[i];
    for (int32_t k = 0; k < leaf.segCount; ++k)
      if (gl.segs[size_t(leaf.firstSeg + k)].linedef >= 0)
        walls.push_back(&gl.segs[size_t(leaf.firstSeg + k)]);
    const Subsector& range = c.subsectors[i];
    if (walls.empty() || size_t(range.segCount) != walls.size()) {
      failures.Add("seg count", Describe(i, 0) + " has " + std::to_string(range.segCount));
      continue;
    }
    for (size_t k = 0; k < walls.size(); ++k) {
      const ClassicSeg& seg = c.segs[size_t(range.firstSeg) + k];
      const GLSeg& wall = *walls[k];
      if (seg.linedef != wall.linedef || seg.side != wall.side)
        failures.Add("line", Describe(i, k));
      for (auto [classic, exact] : {std::pair(seg.v1, wall.v1), std::pair(seg.v2, wall.v2)}) {
        P a = At(c.vertices[size_t(classic)]), b = At(gl.vertices[size_t(exact)]);
        if (std::fabs(a.x - b.x) > 0.5 || std::fabs(a.y - b.y) > 0.5 || a.x != std::floor(a.x) ||
            a.y != std::floor(a.y))
          failures.Add("end point", Describe(i, k) + " is not the rounded GL vertex");
      }
    }
  }
}

// Points spread over the map fall in the same leaf through both trees.
void CheckPointLocation(const OutputMap& m, Failures& failures, int points) {
  double lowX = 1e30, lowY = 1e30, highX = -1e30, highY = -1e30;
  for (const Vertex& v : m.records.VertexList) {
    lowX = std::min(lowX, At(v).x), highX = std::max(highX, At(v).x);
    lowY = std::min(lowY, At(v).y), highY = std::max(highY, At(v).y);
  }
  std::mt19937 random(7);
  std::uniform_real_distribution<double> ux(lowX, highX), uy(lowY, highY);
  for (int i = 0; i < points; ++i) {
    P p{ux(random), uy(random)};
    int classic = Locate(m.classic->nodes, p), gl = Locate(m.tree.nodes, p);
    if (classic != gl || classic < 0) {
      std::ostringstream text;
      text << "(" << p.x << "," << p.y << "): classic " << classic << ", GL " << gl;
      failures.Add("point location", text.str());
    }
  }
}

// Every side of every line is covered by its segs from end to end, with no
// gap over one unit; each seg lies on the line, runs its way, and carries
// the offset of its start (taken from the exact split point, so up to the
// rounding of one end point away from the rounded one).
void CheckLinesCovered(const OutputMap& m, Failures& failures) {
  const DecodedClassicNodes& c = *m.classic;
  struct Piece {
    double from, to;
  };
  std::vector<std::vector<Piece>> pieces(m.records.LineList.size() * 2);
  for (size_t s = 0; s < c.segs.size(); ++s) {
    const ClassicSeg& seg = c.segs[s];
    const Linedef& line = m.records.LineList[size_t(seg.linedef)];
    P a = At(c.vertices[size_t(seg.side == 0 ? line.v1 : line.v2)]);
    P b = At(c.vertices[size_t(seg.side == 0 ? line.v2 : line.v1)]);
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    const double ux = (b.x - a.x) / len, uy = (b.y - a.y) / len;
    P p = At(c.vertices[size_t(seg.v1)]), q = At(c.vertices[size_t(seg.v2)]);
    const double t1 = (p.x - a.x) * ux + (p.y - a.y) * uy, t2 = (q.x - a.x) * ux + (q.y - a.y) * uy;
    for (P e : {p, q})
      if (std::fabs((e.x - a.x) * uy - (e.y - a.y) * ux) > 0.75)
        failures.Add("off the line", "seg " + std::to_string(s));
    if (t2 < t1) failures.Add("direction", "seg " + std::to_string(s));
    if (std::fabs(t1 - seg.offset) > 1.25)
      failures.Add("offset", "seg " + std::to_string(s) + " has " + std::to_string(seg.offset) +
                                 ", its start is at " + std::to_string(t1));
    const uint16_t lineAngle =
        uint16_t(std::lround(std::atan2(b.y - a.y, b.x - a.x) * 32768.0 / M_PI) & 0xFFFF);
    if (AngleDistance(seg.angle, lineAngle) > 2)
      failures.Add("angle", "seg " + std::to_string(s) + " has " + std::to_string(seg.angle) +
                                ", its line " + std::to_string(lineAngle));
    pieces[size_t(seg.linedef) * 2 + size_t(seg.side)].push_back({t1, t2});
  }
  for (size_t l = 0; l < m.records.LineList.size(); ++l) {
    const Linedef& line = m.records.LineList[l];
    const P a = At(c.vertices[size_t(line.v1)]), b = At(c.vertices[size_t(line.v2)]);
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    for (int side : {0, 1}) {
      if ((side == 0 ? line.sidefront : line.sideback) < 0) continue;
      std::vector<Piece>& list = pieces[l * 2 + size_t(side)];
      std::sort(list.begin(), list.end(), [](Piece a, Piece b) { return a.from < b.from; });
      double reached = 0;
      for (const Piece& piece : list) {
        if (piece.from - reached > 1.0) break;
        reached = std::max(reached, piece.to);
      }
      if (len - reached > 1.0)
        failures.Add("coverage", "line " + std::to_string(l) + " side " + std::to_string(side) +
                                     " covered to " + std::to_string(reached) + " of " +
                                     std::to_string(len));
    }
  }
}

class ClassicNodesFreedoom : public testing::TestWithParam<const char*> {};

TEST_P(ClassicNodesFreedoom, EveryMapsClassicNodesMatchItsGLTree) {
  TempDir dir;
  const std::string wad = GetParam();
  PipelineRun run = RunPipeline(FreedoomWad(wad), {"-n"}, dir, "classic");
  ASSERT_EQ(run.program.status, 0) << run.program.out << run.program.err;
  ASSERT_FALSE(run.maps.empty());
  EXPECT_EQ(CountOccurrences(run.program.out, "Classic nodes need"), 0);
  size_t segs = 0;
  for (const OutputMap& m : run.maps) {
    SCOPED_TRACE(wad + " " + m.name);
    ASSERT_EQ(m.decodeError, "");
    ASSERT_TRUE(m.classic.has_value());
    ASSERT_EQ(m.treeSource, "GL lumps");
    EXPECT_EQ(m.tree.format, 2);
    Failures failures;
    CheckSegsOnLeafBoundary(m, failures);
    CheckPointLocation(m, failures, 2000);
    CheckLinesCovered(m, failures);
    EXPECT_EQ(failures.count(), 0) << failures.text();
    // The GL lumps beside them still hold a whole tree.
    NodeCheckResult glChecks = CheckWrittenNodes(m, 300);
    EXPECT_TRUE(glChecks.Passed()) << glChecks.Summary();
    segs += m.classic->segs.size();
  }
  std::printf("%s: maps=%zu classic_segs=%zu\n", wad.c_str(), run.maps.size(), segs);
}

INSTANTIATE_TEST_SUITE_P(Freedoom, ClassicNodesFreedoom,
                         testing::Values("freedoom1.wad", "freedoom2.wad", "freedm.wad"));

// A square room cut into two leaves by a miniseg, the right one walled only
// by minisegs (one of them a gap seg without partner).
MapData MinisegOnlyLeaf() {
  MapData m;
  for (auto [x, y] : {std::pair(0, 0), {0, 64}, {64, 64}, {64, 0}, {32, 0}})
    m.VertexList.push_back({x * 65536, y * 65536});
  m.MapVertexCount = 4;
  m.GLVertexList = m.VertexList;
  m.SectorList.resize(1);
  m.SideList.resize(1);
  m.SideList[0].sector = 0;
  m.LineList.emplace_back();
  m.LineList[0].v2 = 1;
  m.LineList[0].sidefront = 0;
  m.GLSegList = {
      {4, 0, -1, 0, -1},  // leaf 0: a gap seg first, then the wall
      {0, 1, 0, 0, -1},  {1, 4, -1, 0, 3}, {4, 1, -1, 0, 2},  // leaf 1: minisegs only
      {1, 2, -1, 0, -1},
  };
  m.GLLeafList = {{3, 0}, {2, 3}};
  return m;
}

TEST(ClassicNodes, LeafOfMinisegsKeepsAZeroLengthCopyOfTheNearestWall) {
  MapData m = MinisegOnlyLeaf();
  ClassicNodes c = BuildClassicNodes(m);
  EXPECT_EQ(c.limitMessage, "");
  ASSERT_EQ(c.subsectors.size(), 2u);
  EXPECT_EQ(c.subsectors[0].segCount, 1);
  EXPECT_EQ(c.subsectors[0].firstSeg, 0);
  EXPECT_EQ(c.subsectors[1].segCount, 1);
  EXPECT_EQ(c.subsectors[1].firstSeg, 1);
  ASSERT_EQ(c.segs.size(), 2u);
  const ClassicSeg& wall = c.segs[0];
  const ClassicSeg& standIn = c.segs[1];
  EXPECT_EQ(wall.v1, 0);
  EXPECT_EQ(wall.v2, 1);
  EXPECT_EQ(wall.angle, 0x4000);  // straight up
  // The wall's own start, so that the stand-in faces the wall's sector and
  // draws nothing.
  EXPECT_EQ(standIn.v1, 0);
  EXPECT_EQ(standIn.v2, 0);
  EXPECT_EQ(standIn.linedef, 0);
  EXPECT_EQ(standIn.side, 0);
  // Only the minisegs used vertex 4: none was added to VERTEXES.
  EXPECT_TRUE(c.addedVertices.empty());
}

TEST(ClassicNodes, SplitVerticesAreAddedOnceAndRoundedToNearest) {
  MapData m = MinisegOnlyLeaf();
  // Put the split point on the wall: (0, 32.5) and a second wall piece.
  m.GLVertexList[4] = {0, 32 * 65536 + 32768};
  m.GLSegList[1] = {0, 4, 0, 0, -1};
  m.GLSegList[2] = {4, 1, 0, 0, -1};
  m.GLVertexList.push_back({-3 * 65536 / 4, 10 * 65536 + 1000});
  m.GLSegList[0] = {5, 0, -1, 0, -1};
  ClassicNodes c = BuildClassicNodes(m);
  ASSERT_EQ(c.segs.size(), 3u);
  ASSERT_EQ(c.addedVertices.size(), 1u);
  EXPECT_EQ(c.addedVertices[0].x, 0);
  EXPECT_EQ(c.addedVertices[0].y, 33);  // 32.5 rounds up
  EXPECT_EQ(c.segs[0].v2, 4);
  EXPECT_EQ(c.segs[1].v1, 4);
  EXPECT_EQ(c.segs[0].offset, 0);
  EXPECT_EQ(c.segs[1].offset, 33);  // 32.5 units along the line, rounded
}

TEST(ClassicNodes, SegsEncodeAsTwelveBytes) {
  const std::vector<ClassicSeg> segs = {{1, 0x8002, 0xC000, 7, 1, -2}};
  EXPECT_EQ(EncodeClassicSegs(segs), (Bytes{1, 0, 2, 0x80, 0, 0xC0, 7, 0, 1, 0, 0xFE, 0xFF}));
  const std::vector<ClassicVertex> vertices = {{-1, 300}};
  EXPECT_EQ(EncodeClassicVertices(vertices), (Bytes{0xFF, 0xFF, 0x2C, 0x01}));
}

TEST(ClassicNodes, WrittenBesideTheGLLumpsWhateverTheStreamOptions) {
  struct Case {
    const char* name;
    bool extended, compress;
  };
  const Case streams[] = {{"default", true, true}, {"-X", true, false}, {"-Z", false, true}};
  for (bool hexen : {false, true}) {
    for (const Case& stream : streams) {
      SCOPED_TRACE(std::string(hexen ? "Hexen " : "Doom ") + stream.name);
      MapBuilder b;
      b.Room(0, 0, 256, 256);
      b.Room(320, 0, 448, 100);
      b.Thing({.x = 64, .y = 64});
      Settings settings;
      settings.extendedGLNodes = stream.extended;
      settings.compressNodes = stream.compress;
      settings.classicNodes = true;
      WrittenMap w = WriteFixture(hexen ? b.HexenLumps() : b.DoomLumps(), settings);
      std::vector<std::string> expected = {"MAP01",    "THINGS", "LINEDEFS", "SIDEDEFS",
                                           "VERTEXES", "SEGS",   "SSECTORS", "NODES",
                                           "SECTORS",  "REJECT", "BLOCKMAP"};
      if (hexen) expected.push_back("BEHAVIOR");
      expected.insert(expected.end(), {"GL_MAP01", "GL_VERT", "GL_SEGS", "GL_SSECT", "GL_NODES"});
      EXPECT_EQ(LumpNames(w.wad), expected);
      EXPECT_EQ(w.out, "----MAP01----\n");
      const Bytes& lump = w.wad.Data("VERTEXES");
      const std::vector<Vertex> vertexes = DecodeVertexes(lump.data(), lump.size());
      DecodedClassicNodes c = DecodeClassicNodes(
          {w.wad.Data("SEGS"), w.wad.Data("SSECTORS"), w.wad.Data("NODES")}, vertexes);
      EXPECT_EQ(c.subsectors.size(), w.map.GLLeafList.size());
      EXPECT_EQ(c.nodes.size(), w.map.GLNodeList.size());
      DecodedGLTree gl = DecodeGLLumps({w.wad.Data("GL_VERT"), w.wad.Data("GL_SEGS"),
                                        w.wad.Data("GL_SSECT"), w.wad.Data("GL_NODES")},
                                       vertexes);
      EXPECT_EQ(gl.segs.size(), w.map.GLSegList.size());
    }
  }
}

TEST(ClassicNodes, MapPastTheSegLimitGetsEmptyClassicLumpsAndItsGLLumps) {
  // 100 x 100 rooms: about 40,000 segs, 10,000 leaves and vertices.
  MapBuilder grid = RoomGrid(100, 100);
  Settings settings;
  settings.classicNodes = true;
  WrittenMap w = WriteFixture(grid.DoomLumps(), settings);
  size_t walls = 0;
  for (const GLSeg& s : w.map.GLSegList) walls += s.linedef >= 0;
  ASSERT_GT(walls, 32767u);
  const std::string message = "   Classic nodes need " + std::to_string(walls) +
                              " segs, past the limit of 32767, so SEGS, SSECTORS and NODES "
                              "are empty.\n";
  EXPECT_EQ(CountOccurrences(w.out, message), 1) << w.out;
  EXPECT_TRUE(w.wad.Data("SEGS").empty());
  EXPECT_TRUE(w.wad.Data("SSECTORS").empty());
  EXPECT_TRUE(w.wad.Data("NODES").empty());
  // VERTEXES holds the map's own vertices only.
  EXPECT_EQ(w.wad.Data("VERTEXES").size(), size_t(w.map.MapVertexCount) * 4);
  std::vector<Vertex> vertexes(w.map.VertexList.begin(),
                               w.map.VertexList.begin() + w.map.MapVertexCount);
  DecodedGLTree gl = DecodeGLLumps({w.wad.Data("GL_VERT"), w.wad.Data("GL_SEGS"),
                                    w.wad.Data("GL_SSECT"), w.wad.Data("GL_NODES")},
                                   vertexes);
  EXPECT_EQ(gl.segs.size(), w.map.GLSegList.size());
  EXPECT_EQ(gl.subsectors.size(), w.map.GLLeafList.size());
  NodeCheckResult checks = NodeChecks(w.map, {gl.vertices, gl.segs, gl.subsectors, gl.nodes}, 300);
  EXPECT_TRUE(checks.Passed()) << checks.Summary();
}

TEST(ClassicNodes, EachLimitIsNamed) {
  struct Case {
    size_t segs, leaves, nodes;
    int32_t mapVertices;
    const char* named;
  };
  // No case of subsectors: every classic subsector has a seg, so segs
  // reach the limit first.
  const Case cases[] = {
      {32767, 1, 32767, 65535, nullptr},      {32768, 1, 0, 4, "32768 segs"},
      {32768, 1, 40000, 70000, "32768 segs"}, {1, 1, 32768, 4, "32768 nodes"},
      {1, 1, 0, 65536, "65536 vertices"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named ? c.named : "within");
    // One wall seg per leaf and the rest in the last: counts without geometry.
    MapData m;
    m.VertexList.resize(size_t(c.mapVertices));
    m.VertexList[1].y = 65536;
    m.GLVertexList = m.VertexList;
    m.MapVertexCount = c.mapVertices;
    m.SideList.resize(1);
    m.LineList.emplace_back();
    m.LineList[0].v2 = 1;
    m.LineList[0].sidefront = 0;
    m.GLSegList.assign(c.segs, {0, 1, 0, 0, -1});
    for (size_t i = 0; i < c.leaves; ++i)
      m.GLLeafList.push_back({i + 1 == c.leaves ? int32_t(c.segs - i) : 1, int32_t(i)});
    m.GLNodeList.resize(c.nodes);
    ClassicNodes classic = BuildClassicNodes(m);
    if (!c.named) {
      EXPECT_EQ(classic.limitMessage, "");
      EXPECT_EQ(classic.segs.size(), c.segs);
      continue;
    }
    EXPECT_NE(classic.limitMessage.find(c.named), std::string::npos) << classic.limitMessage;
    EXPECT_TRUE(classic.segs.empty() && classic.subsectors.empty() &&
                classic.addedVertices.empty());
  }
}

// UDMF maps carry ZNODES: -n changes nothing of them.
TEST(ClassicNodes, UdmfMapsAreWrittenAsWithout) {
  MapBuilder b;
  b.Room(0, 0, 256, 256);
  b.Thing({.x = 64, .y = 64});
  const std::vector<Lump> lumps = UdmfFromMap(b).Lumps();
  Settings classic;
  classic.classicNodes = true;
  WrittenMap with = WriteFixture(lumps, classic), without = WriteFixture(lumps);
  EXPECT_EQ(LumpNames(with.wad), LumpNames(without.wad));
  for (size_t i = 0; i < with.wad.lumps.size(); ++i)
    EXPECT_EQ(with.wad.lumps[i].data, without.wad.lumps[i].data) << with.wad.lumps[i].name;
}

}  // namespace
}  // namespace brennic::test
