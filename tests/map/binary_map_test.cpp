// Binary map loading: the two layouts, field conversions, Hexen line ids,
// the completeness test and bad references, on fixtures built in code.
#include "map/binary_map.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <optional>

#include "driver/map_processor.h"
#include "support/map_builder.h"
#include "support/run_program.h"
#include "wad/bytes.h"
#include "wad/wad_reader.h"

namespace brennic::test {
namespace {

// One square room and two things.
MapBuilder RoomWithThings() {
  MapBuilder b;
  b.Room(0, 0, 256, 192);
  // The last five fields exist only in the Hexen layout. The negative y shows that coordinates are
  // read signed, and the argument 255 that argument bytes are read unsigned.
  b.Thing({.x = 32,
           .y = -48,
           .angle = 90,
           .type = 3004,
           .flags = 6,
           .tid = 7,
           .z = 24,
           .special = 80,
           .args = {1, 2, 3, 4, 255}});
  b.Thing({.x = 64, .y = 64});
  return b;
}

TEST(LoadBinaryMap, BehaviorLumpChoosesTheHexenLayoutAndSurplusBytesAreIgnored) {
  for (bool hexen : {false, true}) {
    SCOPED_TRACE(hexen ? "Hexen" : "Doom");
    MapBuilder b = RoomWithThings();
    std::vector<Lump> lumps = hexen ? b.HexenLumps() : b.DoomLumps();
    // Entries 1 to 5 are THINGS, LINEDEFS, SIDEDEFS, VERTEXES and SECTORS, after the map marker at
    // 0. Three bytes are fewer than even a 4-byte vertex record, so no count may grow.
    for (size_t i = 1; i <= 5; ++i) lumps[i].data.insert(lumps[i].data.end(), {9, 9, 9});
    LoadedMap loaded = LoadFixture(lumps);
    const MapData& m = loaded.map;
    EXPECT_EQ(m.HexenSpecials, hexen);
    ASSERT_EQ(m.ThingList.size(), 2u);
    EXPECT_EQ(m.LineList.size(), 4u);
    EXPECT_EQ(m.SideList.size(), 4u);
    EXPECT_EQ(m.VertexList.size(), 4u);
    EXPECT_EQ(m.SectorList.size(), 1u);
    const Thing& t = m.ThingList[0];
    // Coordinates become 16.16 fixed point, so 32 is stored as 2097152, while the height z below
    // stays in whole units.
    EXPECT_EQ(t.x, 32 << 16);
    EXPECT_EQ(t.y, -48 * 65536);
    EXPECT_EQ(t.angle, 90);
    EXPECT_EQ(t.type, 3004);
    EXPECT_EQ(t.flags, 6);
    EXPECT_EQ(t.tid, hexen ? 7 : 0);
    EXPECT_EQ(t.z, hexen ? 24 : 0);
    EXPECT_EQ(t.special, hexen ? 80 : 0);
    EXPECT_EQ(t.args[4], hexen ? 255 : 0);
    EXPECT_EQ(loaded.out, "----MAP01----\n");
  }
}

TEST(LoadBinaryMap, ThirtyByteDoomLinedefsGiveTwoLines) {
  MapBuilder b;
  b.Room(0, 0, 64, 64);
  Bytes lines = b.LinedefsLump(false);
  // A Doom linedef takes 14 bytes, so 30 bytes hold two and a remainder of 2. With the 16-byte
  // Hexen record only one would fit.
  lines.resize(30);
  EXPECT_EQ(DecodeLinedefs(lines.data(), lines.size(), false).size(), 2u);
}

TEST(LoadBinaryMap, FieldConversions) {
  MapBuilder b;
  b.Vertex(-32768, 32767);
  b.Vertex(-1, 0);
  Bytes vertexes = b.VertexesLump();
  std::vector<Vertex> v = DecodeVertexes(vertexes.data(), vertexes.size());
  ASSERT_EQ(v.size(), 2u);
  // The extremes of the 16-bit range still fit after scaling: -32768 * 65536 is exactly INT32_MIN,
  // and 32767 * 65536 is 2147418112.
  EXPECT_EQ(v[0].x, INT32_MIN);
  EXPECT_EQ(v[0].y, 2147418112);
  EXPECT_EQ(v[1].x, -65536);
  EXPECT_EQ(v[0].udmfIndex, 0);

  // Only 65535 means "no sector" and becomes -1. 65534 must stay positive, so the field cannot
  // simply be read as a signed 16-bit number.
  b.Side(65535);
  b.Side(65534);
  Bytes sides = b.SidedefsLump();
  std::vector<Sidedef> s = DecodeSidedefs(sides.data(), sides.size());
  EXPECT_EQ(s[0].sector, -1);
  EXPECT_EQ(s[1].sector, 65534);
  // The name fills all eight characters, so the comparison is by length and does not count on a
  // terminator.
  EXPECT_EQ(std::memcmp(s[0].midtexture, "STARTAN2", 8), 0);
  EXPECT_EQ(s[0].toptexture[0], '-');
  EXPECT_EQ(s[0].toptexture[1], '\0');
  EXPECT_EQ(s[0].surfaceLight, -1);

  FixtureLine line{65535, 1, 0, 65535};
  line.flags = 0x8001;
  // In the Doom layout the two words after the flags land in args[0] and args[1], sign-extended,
  // and special stays 0.
  line.args = {-5, 1234};
  b.lines.push_back(line);
  Bytes lines = b.LinedefsLump(false);
  Linedef l = DecodeLinedefs(lines.data(), lines.size(), false)[0];
  EXPECT_EQ(l.v1, 65535);  // a vertex index has no "none"
  EXPECT_EQ(l.sidefront, 0);
  EXPECT_EQ(l.sideback, -1);
  // The flags keep their 16 bits but are held signed, so 0x8001 reads back as -32767.
  EXPECT_EQ(l.flags, int16_t(0x8001));
  EXPECT_EQ(l.special, 0);
  EXPECT_EQ(l.args[0], -5);
  EXPECT_EQ(l.args[1], 1234);
  EXPECT_TRUE(l.ids.empty());

  b.Sector({.floor = -24, .ceiling = 96, .light = 255, .special = 9, .tag = -3});
  Bytes sectors = b.SectorsLump();
  Sector sec = DecodeSectors(sectors.data(), sectors.size())[0];
  EXPECT_EQ(sec.floorheight, -24);
  EXPECT_EQ(sec.tag, -3);
  // A flat plane satisfies c * z = d. The floor has c = 1 and d = -24; the ceiling faces down, so
  // c = -1 and d = -96 give z = 96.
  EXPECT_EQ(sec.floorPlane.c, 1.0f);
  EXPECT_EQ(sec.floorPlane.d, -24.0f);
  EXPECT_EQ(sec.ceilingPlane.c, -1.0f);
  EXPECT_EQ(sec.ceilingPlane.d, -96.0f);
  EXPECT_EQ(sec.floorLight, -1);
}

TEST(LoadBinaryMap, HexenLineIds) {
  struct Case {
    int special;
    std::array<int, 5> args;
    // Empty means the line gets no id at all, which differs from id 0, as the special 208 row
    // shows.
    std::optional<int32_t> id;
  };
  // The special decides which argument holds the id. For 121 the last argument is a high byte: 5 +
  // 2 * 256 = 517. For 190 the first argument counts as an id when the second is 3, but not when
  // it is 2.
  const Case cases[] = {
      {1, {0, 0, 0, 7, 0}, 7},
      {5, {0, 0, 0, 0, 9}, 9},
      {121, {5, 0, 0, 0, 2}, 517},
      {156, {0, 4, 0, 0, 0}, 4},
      {160, {0, 8, 0, 0, 6}, 6},
      {160, {0, 7, 0, 0, 6}, {}},
      // Bit 3 of args[1] counts, whatever the other bits hold.
      {160, {0, 13, 0, 0, 6}, 6},
      {160, {0, 247, 0, 0, 6}, {}},
      {181, {0, 0, 11, 0, 0}, 11},
      {190, {12, 3, 0, 0, 0}, 12},
      {190, {12, 2, 0, 0, 0}, {}},
      {208, {0, 0, 0, 0, 0}, 0},
      {215, {13, 0, 0, 0, 0}, 13},
      {222, {14, 0, 0, 0, 0}, 14},
      {80, {1, 2, 3, 4, 5}, {}},
      {0, {0, 0, 0, 0, 0}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("special " + std::to_string(c.special));
    MapBuilder b;
    // The vertices and the side named here do not exist in the builder, which is fine because the
    // decoder is called directly and checks no references.
    b.lines.push_back({0, 1, 0, -1, 1, c.special, c.args});
    Bytes bytes = b.LinedefsLump(true);
    Linedef l = DecodeLinedefs(bytes.data(), bytes.size(), true)[0];
    EXPECT_EQ(l.special, c.special);
    // Taking an id from the arguments must leave them as they were.
    for (int a = 0; a < 5; ++a) EXPECT_EQ(l.args[a], c.args[size_t(a)]);
    EXPECT_EQ(l.ids, c.id ? std::vector<int32_t>{*c.id} : std::vector<int32_t>{});
  }
}

TEST(LoadMap, IncompleteMapIsReportedAndNotCleanedUp) {
  for (int emptied : {2, 3, 4, 5}) {  // LINEDEFS, SIDEDEFS, VERTEXES, SECTORS
    MapBuilder b;
    b.Room(0, 0, 64, 64);
    b.Line(0, 0, 0);  // zero-length: the cleanup would report it
    std::vector<Lump> lumps = b.DoomLumps();
    SCOPED_TRACE(lumps[size_t(emptied)].name);
    // Only the contents go; the lump keeps its place in the list, so the map is incomplete through
    // an empty list and not a missing lump.
    lumps[size_t(emptied)].data.clear();
    LoadedMap loaded = LoadFixture(lumps);
    EXPECT_EQ(loaded.out, "----MAP01----\n   Map is incomplete\n");
    EXPECT_FALSE(loaded.map.IsComplete());
    EXPECT_TRUE(loaded.map.CopiedThrough());
    // The room reaches x = 64, so where the vertices are kept, a bounding box pass would have left
    // 64 << 16 here.
    EXPECT_EQ(loaded.map.HighX, 0);
  }
}

TEST(LoadMap, BadReferenceIsReportedOnceAndStopsTheCleanup) {
  struct Case {
    const char* what;
    std::function<void(MapBuilder&)> spoil;
    const char* message;
  };
  const Case cases[] = {
      {"vertex", [](MapBuilder& b) { b.lines[1].v2 = 99; },
       "   Line 1 uses vertex 99, which does not exist, so the map is copied unchanged.\n"},
      {"front side", [](MapBuilder& b) { b.lines[2].front = 7; },
       "   Line 2 uses sidedef 7, which does not exist, so the map is copied unchanged.\n"},
      {"back side", [](MapBuilder& b) { b.lines[0].back = 4; },
       "   Line 0 uses sidedef 4, which does not exist, so the map is copied unchanged.\n"},
      {"sector",
       [](MapBuilder& b) {
         // Both sides are bad, and the message must name the lower-numbered one alone.
         b.sides[3].sector = 1;
         b.sides[2].sector = 5;
       },
       "   Sidedef 2 uses sector 5, which does not exist, so the map is copied unchanged.\n"},
      {"first of several",
       [](MapBuilder& b) {
         b.sides[0].sector = 5;
         b.lines[3].v1 = 70;
       },
       "   Line 3 uses vertex 70, which does not exist, so the map is copied unchanged.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MapBuilder b;
    b.Room(0, 0, 64, 64);
    b.Line(0, 0, 0);  // zero-length: the cleanup would report it
    c.spoil(b);
    LoadedMap loaded = LoadFixture(b.DoomLumps());
    // Comparing the whole output proves two things at once: one message only, and none about the
    // zero-length line.
    EXPECT_EQ(loaded.out, std::string("----MAP01----\n") + c.message);
    EXPECT_TRUE(loaded.map.BadReferences);
    EXPECT_TRUE(loaded.map.CopiedThrough());
    // The room's four lines plus the zero-length one, which cleanup would have removed.
    EXPECT_EQ(loaded.map.LineList.size(), 5u);
  }
}

TEST(LoadMap, LumpRunningPastTheFileFailsToRead) {
  MapBuilder b;
  b.Room(0, 0, 64, 64);
  Bytes wad = WadBuilder().Add(b.DoomLumps()).Build();
  // Bytes 8 to 11 of a WAD header hold the directory offset, and each directory entry is 16 bytes.
  // Entry 2 is LINEDEFS, after the marker and THINGS.
  uint8_t* linedefsEntry = wad.data() + ReadU32(wad.data() + 8) + 2 * 16;
  // An entry holds the lump's offset in its first four bytes and its size in the next four, so
  // this changes the size alone.
  PutU32(linedefsEntry + 4, 1000000);
  TempDir dir;
  WriteFile(dir.File("in.wad"), wad);
  // The reader and the processor are built outside the try block, so the oversized entry must pass
  // unnoticed until LoadMap reads the lump.
  WadReader reader(dir.File("in.wad"));
  MapProcessor processor(reader, 0);
  StdoutCapture capture;
  try {
    processor.LoadMap(Settings{});
    ADD_FAILURE() << "no failure";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Failed to read");
  }
}

}  // namespace
}  // namespace brennic::test
