// Map cleanup: zero-length lines, side and sector pruning with their
// messages and renumbering, polyobject spots, the bounding box.
#include "map/cleanup.h"

#include <gtest/gtest.h>

#include "support/map_builder.h"

namespace brennic::test {
namespace {

TEST(Cleanup, ZeroLengthLinesAreRemovedInOrder) {
  struct Case {
    int extra;  // zero-length lines added after the room
    const char* message;
  };
  for (const Case& c : {Case{1, "   Removed 1 line with 0 length.\n"},
                        Case{3, "   Removed 3 lines with 0 length.\n"}}) {
    SCOPED_TRACE(c.extra);
    MapBuilder b;
    b.Room(0, 0, 128, 128);
    int twin = b.Vertex(128, 128);  // same place as room vertex 2, another index
    // Zero-length lines come first and between, so kept lines must move up.
    b.lines.insert(b.lines.begin(), {2, twin, 0});
    if (c.extra == 3) {
      b.lines.insert(b.lines.begin() + 2, {1, 1, 1});
      b.lines.push_back({twin, 2, -1});  // no front side: removed before pruning warns
    }
    b.lines[size_t(c.extra == 3 ? 3 : 2)].args = {11, 22};
    LoadedMap loaded = LoadFixture(b.DoomLumps());
    EXPECT_EQ(loaded.out, std::string("----MAP01----\n") + c.message);
    const auto& lines = loaded.map.LineList;
    ASSERT_EQ(lines.size(), 4u);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(lines[size_t(i)].v1, i);
      EXPECT_EQ(lines[size_t(i)].sidefront, i);
    }
    EXPECT_EQ(lines[1].args[0], 11);
    EXPECT_EQ(lines[1].args[1], 22);
  }
}

TEST(Cleanup, UnusedSidesThenSectorsArePrunedAndRenumbered) {
  // Sectors: 0 unused, 1 used only by unused side, 2 the room, 3 a second room.
  MapBuilder b;
  b.Sector({.tag = 100});
  int orphanSector = b.Sector({.tag = 101});
  b.Side(orphanSector);                     // side 0, no line uses it
  b.Room(0, 0, 128, 128, {.tag = 102});     // sector 2, sides 1..4
  b.Room(256, 0, 384, 128, {.tag = 103});   // sector 3, sides 5..8
  b.Side(3);                                // side 9, unused, in a used sector
  int front = b.Side(3), back = b.Side(2);  // sides 10 and 11: both move down
  b.Line(1, 6, front, back);                // line 8
  struct Case {
    bool noPrune;
    const char* out;
  };
  for (const Case& c : {Case{false,
                             "----MAP01----\n   Removed 2 unused sidedefs.\n"
                             "   Removed 2 unused sectors.\n"},
                        Case{true, "----MAP01----\n"}}) {
    SCOPED_TRACE(c.noPrune);
    Settings settings;
    settings.noPrune = c.noPrune;
    LoadedMap loaded = LoadFixture(b.DoomLumps(), settings);
    const MapData& m = loaded.map;
    EXPECT_EQ(loaded.out, c.out);
    EXPECT_EQ(m.LoadedSectorCount, 4);
    if (c.noPrune) {
      EXPECT_EQ(m.SideList.size(), 12u);
      EXPECT_EQ(m.SectorList.size(), 4u);
      EXPECT_TRUE(m.SectorOrigin.empty());
      EXPECT_EQ(m.LineList[0].sidefront, 1);
      continue;
    }
    ASSERT_EQ(m.SideList.size(), 10u);
    ASSERT_EQ(m.SectorList.size(), 2u);
    EXPECT_EQ(m.LineList[8].sidefront, 8);
    EXPECT_EQ(m.LineList[8].sideback, 9);
    EXPECT_EQ(m.SideList[8].sector, 1);
    EXPECT_EQ(m.SideList[9].sector, 0);
    EXPECT_EQ(m.SectorOrigin, (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(m.SectorList[0].tag, 102);
    EXPECT_EQ(m.SectorList[1].tag, 103);
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(m.LineList[size_t(i)].sidefront, i);
      EXPECT_EQ(m.SideList[size_t(i)].sector, i < 4 ? 0 : 1);
    }
  }
}

TEST(Cleanup, SingularMessagesAndMissingFrontWarnings) {
  MapBuilder b;
  b.Room(0, 0, 128, 128);  // sector 0, sides 0..3
  b.Sector();              // sector 1, unused
  int noSector = b.Side(-1);
  b.lines[1].back = noSector;  // a back side without a sector
  b.Line(0, 2, -1, 0);         // line 4: no front, back side 0
  b.Side(0);                   // side 5, unused
  LoadedMap loaded = LoadFixture(b.DoomLumps());
  EXPECT_EQ(loaded.out,
            "----MAP01----\n"
            "   Line 4 needs a front sidedef before it will run with Orvane.\n"
            "   Removed 1 unused sidedef.\n"
            "   Sidedef 4 needs a front sector before it will run with Orvane.\n"
            "   Removed 1 unused sector.\n");
  EXPECT_EQ(loaded.map.LineList[4].sidefront, -1);
  EXPECT_EQ(loaded.map.LineList[4].sideback, 0);
  EXPECT_EQ(loaded.map.SideList[4].sector, -1);
}

TEST(Cleanup, PolyobjectSpotsFollowTheNumberingInUse) {
  struct Case {
    const char* name;
    bool hexen;
    bool check;
    std::vector<int> types;
    std::vector<int> anchors, spawns;  // indices into types
  };
  const Case cases[] = {
      {"3000 numbering", true, true, {3000, 3001, 9301, 3002, 9303, 9300}, {0}, {1, 3, 4}},
      {"9300 numbering", true, true, {9300, 3001, 9301, 9302, 9303}, {0}, {2, 3, 4}},
      {"Doom layout", false, true, {3000, 3001, 9303}, {}, {}},
      {"no-polyobjs", true, false, {3000, 3001, 9303}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapBuilder b;
    b.Room(0, 0, 512, 512);
    for (size_t i = 0; i < c.types.size(); ++i)
      b.Thing({.x = 10 + int(i), .y = 20, .angle = i == 0 ? -2 : int(i), .type = c.types[i]});
    Settings settings;
    settings.checkPolyobjects = c.check;
    LoadedMap loaded = LoadFixture(c.hexen ? b.HexenLumps() : b.DoomLumps(), settings);
    auto check = [&](const std::vector<PolySpot>& spots, const std::vector<int>& expected) {
      ASSERT_EQ(spots.size(), expected.size());
      for (size_t k = 0; k < spots.size(); ++k) {
        int i = expected[k];
        EXPECT_EQ(spots[k].polynum, i == 0 ? -2 : i);
        EXPECT_EQ(spots[k].x, (10 + i) << 16);
        EXPECT_EQ(spots[k].y, 20 << 16);
      }
    };
    check(loaded.map.PolyAnchorSpots, c.anchors);
    check(loaded.map.PolySpawnSpots, c.spawns);
  }
}

TEST(Cleanup, BoundingBoxCoversUnusedVertices) {
  MapBuilder b;
  b.Room(-64, 32, 128, 256);
  b.Vertex(-500, 900);
  LoadedMap loaded = LoadFixture(b.DoomLumps());
  EXPECT_EQ(loaded.map.LowX, -500 * 65536);
  EXPECT_EQ(loaded.map.HighX, 128 << 16);
  EXPECT_EQ(loaded.map.LowY, 32 << 16);
  EXPECT_EQ(loaded.map.HighY, 900 << 16);
}

// Only the sides a line uses must name a sector: an unused side with a
// missing sector is pruned like any unused side, or with --no-prune
// written back as it was read.
TEST(Cleanup, UnusedSideMayNameAMissingSector) {
  MapBuilder b;
  b.Room(0, 0, 128, 128);
  b.Side(77);  // side 4: no line uses it, no sector 77
  for (bool noPrune : {false, true}) {
    SCOPED_TRACE(noPrune);
    Settings settings;
    settings.noPrune = noPrune;
    std::vector<Lump> input = b.DoomLumps();
    WrittenMap w = WriteFixture(input, settings);
    EXPECT_EQ(w.out, noPrune ? "----MAP01----\n" : "----MAP01----\n   Removed 1 unused sidedef.\n");
    EXPECT_FALSE(w.map.BadReferences);
    EXPECT_FALSE(w.wad.Data("SSECTORS").empty());
    const Bytes& sides = w.wad.Data("SIDEDEFS");
    if (noPrune)
      EXPECT_EQ(sides, input[3].data);
    else
      EXPECT_EQ(sides, Bytes(input[3].data.begin(), input[3].data.begin() + 4 * 30));
  }
}

// Called on its own (not through LoadMap), cleanup must stay inside its
// lists when indices name nothing.
TEST(Cleanup, IndicesNamingNothingMarkNothing) {
  MapData m;
  m.VertexList = {{0, 0}, {1 << 16, 0}};
  m.LineList.resize(2);
  m.LineList[0].v2 = 9;
  m.LineList[0].sidefront = 5;
  m.LineList[0].sideback = -7;
  m.LineList[1].v2 = 1;
  m.LineList[1].sidefront = 0;
  m.SideList.resize(2);
  m.SideList[0].sector = 3;
  m.SideList[1].sector = 0;
  m.SectorList.resize(1);
  testing::internal::CaptureStdout();
  CleanupMap(m, Settings{});
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "   Removed 1 unused sidedef.\n   Removed 1 unused sector.\n");
  ASSERT_EQ(m.LineList.size(), 2u);
  EXPECT_EQ(m.LineList[0].sidefront, 5);
  EXPECT_EQ(m.LineList[0].sideback, -7);
  EXPECT_EQ(m.SideList[0].sector, 3);
}

}  // namespace
}  // namespace brennic::test
