// The map writer on fixtures: lump order of complete, incomplete and UDMF
// maps, the node lump choices, the rebuilt records, VERTEXES and the node
// step's vertex count, REJECT by mode with the remap, BLOCKMAP and the
// size warnings.
#include "output/write_map.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "blockmap/blockmap_decoder.h"
#include "map/binary_map.h"
#include "map/cleanup.h"
#include "output/map_lumps.h"
#include "output/map_records_equal.h"
#include "output/reject.h"
#include "support/map_builder.h"
#include "support/run_program.h"
#include "support/udmf_builder.h"
#include "wad/wad_reader.h"
#include "wad/wad_writer.h"

namespace brennic::test {
namespace {

using Names = std::vector<std::string>;

// Inserts `more` after the first lump named `after`.
void InsertAfter(std::vector<Lump>& lumps, const std::string& after, std::vector<Lump> more) {
  // Only the first match counts. Inserting shifts the lumps behind it, so the function returns at
  // once instead of going on with the loop.
  for (size_t i = 0; i < lumps.size(); ++i) {
    if (lumps[i].name != after) continue;
    lumps.insert(lumps.begin() + std::ptrdiff_t(i) + 1, more.begin(), more.end());
    return;
  }
  // Marks the test as failed but lets it run on, with the lumps unchanged.
  ADD_FAILURE() << "no lump " << after;
}

// The pointer leads into `lumps`, so it holds only until that vector changes or goes away; null
// means that no lump has the name.
const Lump* Find(const std::vector<Lump>& lumps, const std::string& name) {
  for (const Lump& l : lumps)
    if (l.name == name) return &l;
  return nullptr;
}

// The standard fixes the sequence of mt19937, so a seed gives the same bytes on every platform and
// a failure can be repeated.
Bytes Pattern(size_t n, unsigned seed) {
  std::mt19937 random(seed);
  Bytes bytes(n);
  for (uint8_t& b : bytes) b = uint8_t(random());
  return bytes;
}

// Rooms are 128 units wide and start 192 apart, so they share no walls: room 1 runs from x 192 to
// 320, 64 units clear of room 0.
MapBuilder Rooms(int count) {
  MapBuilder b;
  for (int i = 0; i < count; ++i) b.Room(i * 192, 0, i * 192 + 128, 128, {.tag = i});
  b.Thing({.x = 64, .y = 64});
  return b;
}

// Old node, reject and blockmap lumps in their places, and script lumps.
std::vector<Lump> WithOldLumps(std::vector<Lump> lumps) {
  InsertAfter(lumps, "VERTEXES", {{"SEGS", {1, 2}}, {"SSECTORS", {3, 4}}, {"NODES", {5, 6}}});
  // One REJECT byte is the right size for one sector (1 bit) and for two (2 x 2 = 4 bits), so its
  // size alone gives no cause to remove it.
  InsertAfter(lumps, "SECTORS", {{"REJECT", {0}}, {"BLOCKMAP", {7, 8, 9, 10}}});
  for (Lump& l : lumps)
    if (l.name == "BEHAVIOR") l.data = {'A', 'C', 'S', 0};
  // SCRIPTS belongs to the map in either layout; only Hexen maps keep it.
  lumps.push_back({"SCRIPTS", {'s', 'c'}});
  return lumps;
}

TEST(WriteMap, LumpOrderOfCompleteBinaryMaps) {
  const Names base = {"MAP01",    "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",
                      "SSECTORS", "NODES",  "SECTORS",  "REJECT",   "BLOCKMAP"};
  for (bool hexen : {false, true}) {
    SCOPED_TRACE(hexen ? "Hexen" : "Doom");
    MapBuilder b = Rooms(1);
    std::vector<Lump> input = WithOldLumps(hexen ? b.HexenLumps() : b.DoomLumps());
    WrittenMap w = WriteFixture(input);
    Names expected = base;
    if (hexen) expected.insert(expected.end(), {"BEHAVIOR", "SCRIPTS"});
    EXPECT_EQ(LumpNames(w.wad), expected);
    EXPECT_EQ(w.wad.Data("THINGS"), Find(input, "THINGS")->data);
    // SEGS and NODES lose their two old bytes. SSECTORS is not checked with them, since that is
    // where the default options store the tree.
    EXPECT_TRUE(w.wad.Data("SEGS").empty());
    EXPECT_TRUE(w.wad.Data("NODES").empty());
    EXPECT_EQ(w.wad.Data("REJECT"), Bytes{0});
    // Here the lump only has to decode; BlockmapModesAndSizeWarnings compares its contents with
    // the map's words.
    EXPECT_NO_THROW(DecodeBlockmap(w.wad.Data("BLOCKMAP").data(), w.wad.Data("BLOCKMAP").size()));
    if (hexen) {
      EXPECT_EQ(w.wad.Data("BEHAVIOR"), Find(input, "BEHAVIOR")->data);
      EXPECT_EQ(w.wad.Data("SCRIPTS"), Find(input, "SCRIPTS")->data);
    }
    // The whole output is compared, so a warning of any kind would fail the test.
    EXPECT_EQ(w.out, "----MAP01----\n");
  }
}

// The compress-normal row sits exactly on the limits: 32767 vertices, GL vertices, nodes and
// leaves and 65534 segs still get the old format. Each later row that leaves both settings off
// goes one past a single limit. Too many map vertices force the extended stream, while too many GL
// records force v5.
TEST(WriteMap, NodeFormatChoice) {
  struct Case {
    const char* name;
    bool extended, v5;
    size_t vertices, glVertices, glSegs, glNodes, glLeaves;
    bool wantExtended, wantV5;
  };
  const Case cases[] = {
      {"default", true, false, 100, 100, 100, 100, 100, true, false},
      {"compress-normal", false, false, 32767, 32767, 65534, 32767, 32767, false, false},
      {"too many vertices force a stream", false, false, 32768, 0, 0, 0, 0, true, false},
      {"gl-v5", false, true, 10, 10, 10, 10, 10, false, true},
      {"GL vertices", false, false, 10, 32768, 0, 0, 0, false, true},
      {"GL segs", false, false, 10, 0, 65535, 0, 0, false, true},
      {"GL nodes", false, false, 10, 0, 0, 32768, 0, false, true},
      {"GL leaves", false, false, 10, 0, 0, 0, 32768, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapData m;
    // Default records are enough, because the cases differ only in their counts and in the two
    // settings.
    m.VertexList.resize(c.vertices);
    m.GLVertexList.resize(c.glVertices);
    m.GLSegList.resize(c.glSegs);
    m.GLNodeList.resize(c.glNodes);
    m.GLLeafList.resize(c.glLeaves);
    Settings s;
    s.extendedGLNodes = c.extended;
    s.glV5 = c.v5;
    NodeFormat f = ChooseNodeFormat(m, s);
    EXPECT_EQ(f.glExtended, c.wantExtended);
    EXPECT_EQ(f.v5, c.wantV5);
  }
}

TEST(WriteMap, RebuiltRecordsDecodeBackToTheLoadedOnes) {
  for (bool hexen : {false, true}) {
    SCOPED_TRACE(hexen ? "Hexen" : "Doom");
    MapBuilder b = Rooms(2);
    // The top bit of a 16-bit field: read back as a signed number, these flags would turn
    // negative.
    b.lines[0].flags = 0x8000 | 1;
    b.lines[1].special = hexen ? 121 : 0;
    // The Hexen values fit one byte each, and the first and last come back as the line id checked
    // below. The Doom array gives two values and leaves the other three zero.
    b.lines[1].args =
        hexen ? std::array<int, 5>{255, 255, 0, 7, 3} : std::array<int, 5>{-1, -32768};
    b.lines[2].back = 5;  // a two-sided line
    b.sides[1].xoff = -32768;
    b.sides[1].yoff = 32767;
    // Eight characters fill the name field completely, leaving no room for a closing zero byte.
    b.sides[2].top = "LONGNAME";
    // The whole sector is replaced, so fields not named here fall back to their defaults. The
    // numbers lie at or near the ends of the 16-bit range; tag 65535 and light -1 share the bits
    // 0xFFFF.
    b.sectors[1] = {.floor = -32768,
                    .ceiling = 32767,
                    .floorpic = "F_SKY1",
                    .light = -1,
                    .special = -5,
                    .tag = 65535};
    b.Vertex(-32768, 32767);  // unused: extends the bounds, still written
    WrittenMap w = WriteFixture(hexen ? b.HexenLumps() : b.DoomLumps());
    // The written lumps are compared with the map as it was loaded, not with the builder, so
    // whatever the cleanup changed is already in both.
    const MapData& m = w.map;
    const Bytes& v = w.wad.Data("VERTEXES");
    std::vector<Vertex> vertices = DecodeVertexes(v.data(), v.size());
    ASSERT_EQ(vertices.size(), m.VertexList.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
      EXPECT_EQ(vertices[i].x, m.VertexList[i].x);
      EXPECT_EQ(vertices[i].y, m.VertexList[i].y);
    }
    const Bytes& l = w.wad.Data("LINEDEFS");
    EXPECT_EQ(l.size(), m.LineList.size() * (hexen ? 16 : 14));
    std::vector<Linedef> lines = DecodeLinedefs(l.data(), l.size(), hexen);
    ASSERT_EQ(lines.size(), m.LineList.size());
    for (size_t i = 0; i < lines.size(); ++i)
      ExpectSameLine(lines[i], vertices, m.LineList[i], m.VertexList);
    // The id is the first argument plus 256 times the fifth: 255 + 256 * 3 = 1023. A Doom line has
    // no ids.
    EXPECT_EQ(lines[1].ids, hexen ? std::vector<int32_t>{255 + 256 * 3} : std::vector<int32_t>{});
    const Bytes& s = w.wad.Data("SIDEDEFS");
    std::vector<Sidedef> sides = DecodeSidedefs(s.data(), s.size());
    ASSERT_EQ(sides.size(), m.SideList.size());
    for (size_t i = 0; i < sides.size(); ++i) ExpectSameSide(sides[i], m.SideList[i]);
    const Bytes& sec = w.wad.Data("SECTORS");
    std::vector<Sector> sectors = DecodeSectors(sec.data(), sec.size());
    ASSERT_EQ(sectors.size(), m.SectorList.size());
    for (size_t i = 0; i < sectors.size(); ++i) ExpectSameSector(sectors[i], m.SectorList[i]);
  }
}

// After the node step VertexList also holds split vertices; VERTEXES keeps
// the map's own, the integer part of each position rounded down.
TEST(WriteMap, VertexesHoldTheMapVertexCount) {
  MapBuilder b = Rooms(1);
  WrittenMap w = WriteFixture(b.DoomLumps(), {}, 0, [](MapData& m) {
    // In 16.16 fixed point this is -1/65536. Rounded down it becomes -1, the bytes FF FF; cutting
    // off the fraction towards zero would give 0.
    m.VertexList[0].x = -1;                        // just below 0
    m.VertexList[1].x = 0x18000;                   // 1.5
    m.VertexList[2].y = -0x18000;                  // -1.5
    m.VertexList.push_back({77 << 16, 77 << 16});  // made by a split
    // The room's four corners are the map's own vertices; the fifth, pushed above, lies past this
    // count and must not be written.
    m.MapVertexCount = 4;
  });
  // Little-endian pairs of x and y, 4 bytes a vertex: (-1, 0), (1, 128), (128, -2) and (128, 0).
  // The -2 is -1.5 rounded down.
  EXPECT_EQ(w.wad.Data("VERTEXES"),
            (Bytes{0xFF, 0xFF, 0, 0, 1, 0, 128, 0, 128, 0, 0xFE, 0xFF, 128, 0, 0, 0}));
  // The two sides of the limit. The lump holds all vertices in both runs, and only the larger
  // count brings the message.
  for (int32_t count : {32767, 32768}) {
    SCOPED_TRACE(count);
    WrittenMap big = WriteFixture(b.DoomLumps(), {}, 0, [count](MapData& m) {
      m.VertexList.resize(size_t(count), m.VertexList[0]);
      m.MapVertexCount = count;
    });
    EXPECT_EQ(big.wad.Data("VERTEXES").size(), size_t(count) * 4);
    EXPECT_EQ(big.out.find("   VERTEXES is past the normal limit. (32768 vertices)\n") !=
                  std::string::npos,
              count == 32768);
  }
}

TEST(WriteMap, RejectByMode) {
  // The 100 bits take 12 bytes and half of a 13th. A kept table comes back byte for byte, its four
  // spare bits included.
  const Bytes table = Pattern(13, 1);  // 10 sectors: 100 bits
  struct Case {
    const char* name;
    RejectMode mode;
    // No value means that the map has no REJECT lump at all, while Bytes{} stands for a lump
    // without content.
    std::optional<Bytes> input;
    Bytes output;
    const char* message;
  };
  // Only a table that has bytes, but the wrong number of them, brings the removal message; a
  // missing or empty one gives an empty lump in silence. The Rebuild mode prints its message and
  // keeps the input.
  const Case cases[] = {
      {"kept", RejectMode::KeepInput, table, table, ""},
      {"zeroed", RejectMode::Zeroes, table, Bytes(13, 0), ""},
      {"zeroed without input", RejectMode::Zeroes, {}, Bytes(13, 0), ""},
      {"emptied", RejectMode::Empty, table, {}, ""},
      {"rebuild is unsupported", RejectMode::Rebuild, table, table,
       "   Rebuilding the reject is unsupported.\n"},
      {"wrong size",
       RejectMode::KeepInput,
       Pattern(20, 2),
       {},
       "   REJECT is the wrong size, so it will be removed.\n"},
      {"no input REJECT", RejectMode::KeepInput, {}, {}, ""},
      {"empty input REJECT", RejectMode::KeepInput, Bytes{}, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Lump> lumps = Rooms(10).DoomLumps();
    if (c.input) InsertAfter(lumps, "SECTORS", {{"REJECT", *c.input}});
    Settings settings;
    settings.rejectMode = c.mode;
    WrittenMap w = WriteFixture(lumps, settings);
    EXPECT_EQ(w.wad.Data("REJECT"), c.output);
    EXPECT_EQ(w.out, std::string("----MAP01----\n") + c.message);
  }
}

// 20 sectors, of which 3 and 11 are used by no side: a correct 50-byte
// table becomes 41 bytes over the 18 kept sectors.
TEST(WriteMap, RejectFollowsPrunedSectors) {
  MapBuilder b;
  for (int i = 0; i < 20; ++i) {
    if (i == 3 || i == 11)
      b.Sector();
    else
      b.Room(i * 192, 0, i * 192 + 128, 128);
  }
  // Maps new sector numbers to old ones: kept[3] is 4 and kept[10] is 12. So the new bit 3 * 18 +
  // 10 = 64 must equal the old bit 4 * 20 + 12 = 92.
  std::vector<int> kept;
  for (int i = 0; i < 20; ++i)
    if (i != 3 && i != 11) kept.push_back(i);
  const Bytes old = Pattern(50, 3);
  std::vector<Lump> lumps = b.DoomLumps();
  InsertAfter(lumps, "SECTORS", {{"REJECT", old}});

  WrittenMap w = WriteFixture(lumps);
  const Bytes& remapped = w.wad.Data("REJECT");
  // 18 x 18 = 324 bits need 40 full bytes and 4 bits of one more.
  ASSERT_EQ(remapped.size(), 41u);
  for (int i = 0; i < 18; ++i)
    for (int j = 0; j < 18; ++j)
      EXPECT_EQ(RejectBit(remapped, uint64_t(i * 18 + j)),
                RejectBit(old, uint64_t(kept[size_t(i)] * 20 + kept[size_t(j)])))
          << i << "," << j;
  // The last byte holds bits 320 to 327, lowest bit first, so bits 324 to 327 are its upper half
  // and must stay zero.
  EXPECT_EQ(remapped[40] >> 4, 0);  // bits past 18 x 18

  // Without pruning all 20 sectors remain, the 50 bytes are the right size, and the table passes
  // unchanged.
  Settings noPrune;
  noPrune.noPrune = true;
  EXPECT_EQ(WriteFixture(lumps, noPrune).wad.Data("REJECT"), old);
  // The zeroed table is sized by the sectors that are kept: 41 bytes, not the 50 of the input.
  Settings zero;
  zero.rejectMode = RejectMode::Zeroes;
  EXPECT_EQ(WriteFixture(lumps, zero).wad.Data("REJECT"), Bytes(41, 0));
}

TEST(WriteMap, BlockmapModesAndSizeWarnings) {
  struct Case {
    const char* name;
    // Vertices that no line uses still widen the bounds, and with them the grid of 128-unit
    // blocks. From 0 to 23040 there are 181 blocks each way, or 32761 offsets, and the header and
    // block lists carry that past 32768 words. The full coordinate range gives 512 x 512 blocks.
    std::vector<std::pair<int, int>> farVertices;
    BlockmapMode mode;
    const char* message;
  };
  const Case cases[] = {
      {"small", {}, BlockmapMode::Build, ""},
      {"empty on request", {}, BlockmapMode::Empty, ""},
      {"32768 words or more",
       {{23040, 23040}},
       BlockmapMode::Build,
       "   BLOCKMAP is too big for vanilla Doom.\n"},
      {"65536 words or more",
       {{-32768, -32768}, {32767, 32767}},
       BlockmapMode::Build,
       "   BLOCKMAP is so big that ports will have to recreate it.\n"
       "   Vanilla Doom cannot handle it at all. If this map is for Orvane 2+,\n"
       "   you should use the -b switch to save space in the wad.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapBuilder b = Rooms(1);
    for (auto [x, y] : c.farVertices) b.Vertex(x, y);
    Settings settings;
    settings.blockmapMode = c.mode;
    WrittenMap w = WriteFixture(b.DoomLumps(), settings);
    EXPECT_EQ(w.out, std::string("----MAP01----\n") + c.message);
    const Bytes& lump = w.wad.Data("BLOCKMAP");
    EXPECT_FALSE(w.map.BlockmapWords.empty());  // built in either mode
    if (c.mode == BlockmapMode::Empty) {
      EXPECT_TRUE(lump.empty());
    } else {
      // A size warning does not change what is written: an oversized blockmap still goes out in
      // full.
      EXPECT_EQ(lump, EncodeBlockmap(w.map.BlockmapWords));
    }
  }
}

TEST(WriteMap, BlockmapSizeWarningsBeginAtTheirThresholds) {
  const std::string vanilla = "   BLOCKMAP is too big for vanilla Doom.\n";
  const std::string ports =
      "   BLOCKMAP is so big that ports will have to recreate it.\n"
      "   Vanilla Doom cannot handle it at all. If this map is for Orvane 2+,\n"
      "   you should use the -b switch to save space in the wad.\n";
  const std::string tooManyLines =
      "   BLOCKMAP cannot hold more than 65535 lines, so it is written empty.\n";
  // Each limit is tested on both sides. At 65536 words the longer message replaces the vanilla one
  // rather than joining it, and in the last two rows the line count decides alone, with no words
  // built.
  const struct {
    size_t words, lines;
    std::string warning;
  } cases[] = {
      {32767, 100, ""},    {32768, 100, vanilla}, {65535, 100, vanilla},
      {65536, 100, ports}, {0, 65535, ""},        {0, 65536, tooManyLines},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.words) + " words, " + std::to_string(c.lines) + " lines");
    EXPECT_EQ(BlockmapSizeWarning(c.words, c.lines), c.warning);
  }
}

// A map run straight through WriteMap, for states LoadMap cannot make
// cheaply.
struct DirectWrite {
  // Holds only what WriteMap itself prints, so the "----MAP01----" heading seen in the other tests
  // is absent.
  std::string out;
  ReadWad wad;
};
// The lumps serve as the input archive, with the map's marker at index 0, while the records come
// from `map`; the two need not describe the same map.
DirectWrite WriteDirectly(const std::vector<Lump>& lumps, MapData& map,
                          const Settings& settings = {}) {
  // Declared first and so destroyed last: the directory outlives the reader and is still there
  // when the return statement reads the output.
  TempDir dir;
  WadBuilder().Add(lumps).WriteTo(dir.File("in.wad"));
  WadReader reader(dir.File("in.wad"));
  StdoutCapture capture;
  {
    WadWriter writer(dir.File("out.wad"), false);
    WriteMap({map, reader, 0, writer, settings, nullptr});
    // The archive is finished and its writer gone before the file is read back below.
    writer.Finish();
  }
  std::string out = capture.Take();
  return {out, ReadWadFile(dir.File("out.wad"))};
}

TEST(WriteMap, MoreLinesThanABlockmapCanHoldGiveAnEmptyOne) {
  MapData m;
  m.VertexList = {{0, 0}, {64 << 16, 0}};
  m.MapVertexCount = 2;
  Linedef line;
  line.v2 = 1;
  line.sidefront = 0;
  // One line more than the limit of 65535. All are copies of a single line, so two vertices, one
  // side and one sector are enough.
  m.LineList.assign(65536, line);
  m.SideList.resize(1);
  m.SideList[0].sector = 0;
  m.SectorList.resize(1);
  m.LoadedSectorCount = 1;
  ComputeBoundingBox(m);
  DirectWrite w = WriteDirectly(Rooms(1).DoomLumps(), m);
  EXPECT_EQ(w.out, "   BLOCKMAP cannot hold more than 65535 lines, so it is written empty.\n");
  EXPECT_TRUE(w.wad.Data("BLOCKMAP").empty());
  // Only the blockmap is given up; every line is still written, at 14 bytes each.
  EXPECT_EQ(w.wad.Data("LINEDEFS").size(), 65536u * 14);
}

// Incomplete maps keep every byte of their map lumps; node, reject and
// blockmap lumps are written empty.
TEST(WriteMap, IncompleteBinaryMapsAreCopiedThrough) {
  struct Case {
    const char* name;
    bool hexen;
    std::function<void(MapBuilder&)> spoil;
  };
  const Case cases[] = {
      {"no lines", false, [](MapBuilder& b) { b.lines.clear(); }},
      {"Hexen without sectors", true, [](MapBuilder& b) { b.sectors.clear(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapBuilder b = Rooms(2);
    b.Line(0, 0, 0);  // zero-length, would be removed by the cleanup
    b.Side(0);        // unused, would be pruned
    // Spoiling comes last, so in the "no lines" case it also clears the zero-length line, and the
    // unused side alone shows that nothing was pruned.
    c.spoil(b);
    std::vector<Lump> input = WithOldLumps(c.hexen ? b.HexenLumps() : b.DoomLumps());
    WrittenMap w = WriteFixture(input);
    Names expected = {"MAP01",    "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",
                      "SSECTORS", "NODES",  "SECTORS",  "REJECT",   "BLOCKMAP"};
    if (c.hexen) expected.insert(expected.end(), {"BEHAVIOR", "SCRIPTS"});
    EXPECT_EQ(LumpNames(w.wad), expected);
    for (const Lump& out : w.wad.lumps) {
      SCOPED_TRACE(out.name);
      bool rebuilt = out.name == "SEGS" || out.name == "SSECTORS" || out.name == "NODES" ||
                     out.name == "REJECT" || out.name == "BLOCKMAP";
      // The old node, REJECT and BLOCKMAP lumps had bytes in the input, so empty ones here show
      // that they were not copied.
      EXPECT_EQ(out.data, rebuilt ? Bytes{} : Find(input, out.name)->data);
    }
    EXPECT_EQ(w.out, "----MAP01----\n   Map is incomplete\n");
  }
}

// A map with bad references is copied as its message says: every lump of
// it unchanged, its old nodes, REJECT and BLOCKMAP (and the SCRIPTS of a
// Doom-layout map) included, under every node option.
TEST(WriteMap, MapsWithBadReferencesAreCopiedUnchanged) {
  struct Case {
    const char* name;
    bool hexen;
    std::function<void(MapBuilder&)> spoil;
    const char* message;
  };
  const Case cases[] = {
      {"bad vertex", false, [](MapBuilder& b) { b.lines[2].v1 = 400; },
       "   Line 2 uses vertex 400, which does not exist, so the map is copied unchanged.\n"},
      {"Hexen, bad back side", true, [](MapBuilder& b) { b.lines[5].back = 90; },
       "   Line 5 uses sidedef 90, which does not exist, so the map is copied unchanged.\n"},
      {"bad sector of a used side", false, [](MapBuilder& b) { b.sides[1].sector = 7; },
       "   Sidedef 1 uses sector 7, which does not exist, so the map is copied unchanged.\n"},
  };
  for (const Case& c : cases) {
    for (const char* option : {"", "-X", "-Z", "-b"}) {
      SCOPED_TRACE(std::string(c.name) + " " + option);
      MapBuilder b = Rooms(2);
      b.Line(0, 0, 0);  // zero-length, would be removed by the cleanup
      b.Side(0);        // unused, would be pruned
      c.spoil(b);
      std::vector<Lump> input = WithOldLumps(c.hexen ? b.HexenLumps() : b.DoomLumps());
      input.push_back({"INFO", {1}});  // after the map: not one of its lumps
      Settings settings;
      // `option` is a plain character pointer; turning one side into a std::string makes this
      // compare the text and not the addresses. The empty option leaves the defaults.
      if (option == std::string("-X")) settings.compressNodes = false;
      if (option == std::string("-Z")) settings.extendedGLNodes = false;
      if (option == std::string("-b")) settings.blockmapMode = BlockmapMode::Empty;
      WrittenMap w = WriteFixture(input, settings);
      // All but INFO, which follows the map. This size check must stop the test, as the loop
      // indexes both lists.
      ASSERT_EQ(w.wad.lumps.size(), input.size() - 1);
      for (size_t i = 0; i < w.wad.lumps.size(); ++i) {
        EXPECT_EQ(w.wad.lumps[i].name, input[i].name);
        EXPECT_EQ(w.wad.lumps[i].data, input[i].data) << input[i].name;
      }
      EXPECT_EQ(w.out, std::string("----MAP01----\n") + c.message);
    }
  }
}

TEST(WriteMap, IncompleteUdmfMapIsCopiedUpToEndmap) {
  // One thing and no lines or sectors: the text parses, but the map is incomplete.
  const std::string source = "namespace=\"zdoom\"; thing { x = 0; y = 0; }";
  const Bytes text(source.begin(), source.end());
  for (bool withEndmap : {true, false}) {
    SCOPED_TRACE(withEndmap);
    std::vector<Lump> lumps = {
        {"MAP01", {}}, {"TEXTMAP", text}, {"ZNODES", {1}}, {"DIALOGUE", {2, 3}}};
    if (withEndmap) lumps.insert(lumps.end(), {{"ENDMAP", {9}}, {"MAP02", {}}});
    WrittenMap w = WriteFixture(lumps);
    EXPECT_EQ(LumpNames(w.wad), (Names{"MAP01", "TEXTMAP", "ZNODES", "DIALOGUE", "ENDMAP"}));
    // Unlike a binary map's node lumps, ZNODES keeps its old byte here.
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(w.wad.lumps[i].data, lumps[i].data);
    // ENDMAP is written new and empty: its byte 9 is not carried over, and it appears even where
    // the input ends without one.
    EXPECT_TRUE(w.wad.lumps[4].data.empty());
  }
}

// The same for a UDMF map: its own ZNODES, BLOCKMAP and ENDMAP stay as
// they were.
TEST(WriteMap, UdmfMapWithBadReferencesIsCopiedUnchanged) {
  MapBuilder b = Rooms(1);
  // A single room has only four vertices, so 99 refers to none.
  b.lines[3].v2 = 99;
  const std::string source = UdmfFromMap(b).Text();
  std::vector<Lump> lumps = {{"MAP01", {}},     {"TEXTMAP", Bytes(source.begin(), source.end())},
                             {"ZNODES", {1}},   {"BLOCKMAP", {2, 3}},
                             {"DIALOGUE", {4}}, {"ENDMAP", {5}},
                             {"MAP02", {}}};
  WrittenMap w = WriteFixture(lumps);
  EXPECT_EQ(w.out,
            "----MAP01----\n"
            "   Line 3 uses vertex 99, which does not exist, so the map is copied unchanged.\n");
  // The six lumps from MAP01 to ENDMAP; MAP02 belongs to the next map. Here ENDMAP keeps its byte,
  // unlike that of an incomplete map.
  ASSERT_EQ(w.wad.lumps.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(w.wad.lumps[i].name, lumps[i].name);
    EXPECT_EQ(w.wad.lumps[i].data, lumps[i].data) << lumps[i].name;
  }
}

TEST(WriteMap, CompleteUdmfMapDropsWhatIsRebuilt) {
  MapData m;
  m.FromTextMap = true;
  m.UdmfVertices.resize(1);
  m.VertexList = {{0, 0, 1}};
  m.MapVertexCount = 1;
  // Without lines, sides and sectors the map could count as incomplete and be copied instead of
  // rebuilt, so each list gets one record.
  m.LineList.resize(1);
  m.SideList.resize(1);
  m.SectorList.resize(1);
  // The lower-case blockmap is dropped as well, so names must match whatever their case.
  std::vector<Lump> lumps = {{"MAP01", {}},     {"TEXTMAP", {1}},  {"ZNODES", {2}},
                             {"blockmap", {3}}, {"REJECT", {4}},   {"DIALOGUE", {5}},
                             {"LIGHTMAP", {6}}, {"BEHAVIOR", {7}}, {"ENDMAP", {}}};
  DirectWrite w = WriteDirectly(lumps, m);
  // ZNODES stands directly after TEXTMAP, and the old blockmap, REJECT and LIGHTMAP are gone with
  // nothing in their place. The other lumps keep their order.
  EXPECT_EQ(LumpNames(w.wad),
            (Names{"MAP01", "TEXTMAP", "ZNODES", "DIALOGUE", "BEHAVIOR", "ENDMAP"}));
  EXPECT_EQ(w.wad.Data("DIALOGUE"), Bytes{5});
  EXPECT_EQ(w.wad.Data("BEHAVIOR"), Bytes{7});
  EXPECT_TRUE(w.wad.Data("ENDMAP").empty());
}

}  // namespace
}  // namespace brennic::test
