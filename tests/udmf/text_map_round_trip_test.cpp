// Read, write, read again: realistic UDMF maps written in code (rooms,
// two-sided lines, slopes, vertex heights, unknown keys and blocks, comments,
// extra ids, every namespace case) and two Freedoom maps converted to UDMF.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "support/run_program.h"
#include "support/udmf_builder.h"
#include "udmf/same_text_maps.h"
#include "wad/bytes.h"

namespace brennic::test {
namespace {

void ExpectRoundTrip(const std::string& text) {
  MapData first = ReadUdmfMap(text);
  std::string written = WriteUdmfText(first);
  MapData second = ReadUdmfMap(written);
  ExpectSameTextMaps(first, second);
  EXPECT_EQ(WriteUdmfText(second), written);
  // The index comments change nothing a reader sees.
  MapData commented = ReadUdmfMap(WriteUdmfText(first, true));
  ExpectSameTextMaps(first, commented);
}

TEST(TextMapRoundTrip, RealisticMapsInEveryNamespace) {
  const struct {
    const char* name;
    bool hexen;
  } namespaces[] = {{"\"zdoom\"", true},  {"\"Hexen\"", true}, {"\"ORVANE\"", true},
                    {"\"vavoom\"", true}, {"Orvane", false},   {"\"ZDoomTranslated\"", false},
                    {"\"doom\"", false},  {"", false}};
  for (auto [ns, hexen] : namespaces) {
    for (bool decorated : {false, true}) {
      SCOPED_TRACE(std::string("namespace ") + ns + (decorated ? ", decorated" : ""));
      std::string text = SampleUdmfMap(ns).Text(decorated);
      MapData map = ReadUdmfMap(text);
      ASSERT_EQ(map.LineList.size(), 11u);
      ASSERT_EQ(map.SectorList.size(), 3u);
      EXPECT_EQ(map.HexenSpecials, hexen);
      EXPECT_EQ(map.LineList[3].ids,
                hexen ? (std::vector<int32_t>{12, 13, 14}) : (std::vector<int32_t>{13, 14}));
      EXPECT_EQ(map.SectorList[1].ids, (std::vector<int32_t>{5, 7, 8, 32}));
      EXPECT_NE(map.SectorList[2].floorPlane.b, 0.0f);
      ASSERT_EQ(map.UnknownBlocks.size(), 1u);
      EXPECT_EQ(map.UnknownBlocks[0].keys.size(), 2u);
      ExpectRoundTrip(text);
    }
  }
}

TEST(TextMapRoundTrip, TwoNamespaceKeysKeepBoth) {
  UdmfBuilder b = SampleUdmfMap("\"zdoom\"");
  b.Global("namespace", "\"Hexen\"");
  MapData map = ReadUdmfMap(b.Text());
  EXPECT_TRUE(map.HexenSpecials);
  EXPECT_EQ(map.MapKeys.size(), 3u);
  ExpectRoundTrip(b.Text());
}

// Found by fuzzing: a word before the namespace ends the leading pairs, so
// the namespace that follows changes nothing; written back among the
// leading pairs it made the map a Hexen one, and the line's id an id.
TEST(TextMapRoundTrip, NamespaceAfterAWordChangesNothingReadAgain) {
  const std::string text = "G\nnamespace=\"Hexen\";vertex{}\rlinedef{id=1;}sector{}sidedef{}";
  MapData map = ReadUdmfMap(text);
  EXPECT_FALSE(map.HexenSpecials);
  EXPECT_TRUE(map.LineList.at(0).ids.empty());
  ExpectRoundTrip(text);
  EXPECT_FALSE(ReadUdmfMap(WriteUdmfText(map)).HexenSpecials);
}

// As after pruning: an unused side and an unused sector, both in front of
// the used ones, dropped and the references renumbered. The written text
// carries the new numbers and all the rest.
TEST(TextMapRoundTrip, PrunedReferencesAreWrittenRenumbered) {
  UdmfBuilder b = SampleUdmfMap("\"zdoom\"");
  for (UdmfBlock& block : b.blocks)
    for (auto& [key, value] : block.keys)
      if (key == "sidefront" || key == "sideback" || (block.kind == "sidedef" && key == "sector"))
        value = std::to_string(std::stoi(value) + 1);
  auto firstOf = [&](const char* kind) {
    return b.blocks.begin() + (std::find_if(b.blocks.begin(), b.blocks.end(),
                                            [&](const UdmfBlock& x) { return x.kind == kind; }) -
                               b.blocks.begin());
  };
  b.blocks.insert(firstOf("sidedef"),
                  UdmfBlock{"sidedef", {{"sector", "0"}, {"texturemiddle", "\"LOST\""}}});
  b.blocks.insert(firstOf("sector"),
                  UdmfBlock{"sector", {{"heightfloor", "-64"}, {"comment", "\"unused\""}}});
  MapData map = ReadUdmfMap(b.Text());
  ASSERT_EQ(map.SideList.size(), 13u);
  ASSERT_EQ(map.LineList[3].sideback, 5);
  map.SideList.erase(map.SideList.begin());
  map.SectorList.erase(map.SectorList.begin());
  for (Linedef& l : map.LineList) {
    l.sidefront -= l.sidefront > 0;
    l.sideback -= l.sideback > 0;
  }
  for (Sidedef& s : map.SideList) --s.sector;
  MapData reread = ReadUdmfMap(WriteUdmfText(map));
  ExpectSameTextMaps(map, reread);
  // The same map as written without the unused records, references included.
  MapData original = ReadUdmfMap(SampleUdmfMap("\"zdoom\"").Text());
  ExpectSameTextMaps(original, reread);
}

// Freedoom maps converted to UDMF from their binary lumps read as the same
// geometry, and survive the round trip.
TEST(TextMapRealMaps, FreedoomMapsConvertedToUdmf) {
  struct RealMap {
    const char* wad;
    const char* marker;
  };
  for (const RealMap& real :
       {RealMap{"freedoom2.wad", "MAP01"}, RealMap{"freedoom1.wad", "E1M1"}}) {
    SCOPED_TRACE(std::string(real.wad) + " " + real.marker);
    std::string path = FreedoomWad(real.wad);
    ASSERT_FALSE(path.empty());
    WadReader reader(path);
    int marker = -1;
    for (int i = 0; i < reader.LumpCount() && marker < 0; ++i)
      if (reader.EntryName(i) == real.marker) marker = i;
    ASSERT_GE(marker, 0);
    std::string text = UdmfFromDoomMap(reader, marker).Text();
    MapData map = ReadUdmfMap(text);

    Bytes vertexes = reader.ReadLump(reader.LocateMapLump("VERTEXES", marker));
    ASSERT_EQ(map.VertexList.size(), vertexes.size() / 4);
    for (size_t i = 0; i < map.VertexList.size(); ++i) {
      ASSERT_EQ(map.VertexList[i].x, ReadS16(&vertexes[i * 4]) * 65536);
      ASSERT_EQ(map.VertexList[i].y, ReadS16(&vertexes[i * 4 + 2]) * 65536);
    }
    Bytes lines = reader.ReadLump(reader.LocateMapLump("LINEDEFS", marker));
    ASSERT_EQ(map.LineList.size(), lines.size() / 14);
    for (size_t i = 0; i < map.LineList.size(); ++i) {
      const uint8_t* p = &lines[i * 14];
      const Linedef& l = map.LineList[i];
      ASSERT_EQ(l.v1, ReadU16(p));
      ASSERT_EQ(l.v2, ReadU16(p + 2));
      ASSERT_EQ(l.flags, ReadU16(p + 4) & 7);
      ASSERT_EQ(l.sidefront, ReadU16(p + 10) == 0xFFFF ? -1 : ReadU16(p + 10));
      ASSERT_EQ(l.sideback, ReadU16(p + 12) == 0xFFFF ? -1 : ReadU16(p + 12));
    }
    Bytes sides = reader.ReadLump(reader.LocateMapLump("SIDEDEFS", marker));
    ASSERT_EQ(map.SideList.size(), sides.size() / 30);
    for (size_t i = 0; i < map.SideList.size(); ++i) {
      const uint8_t* p = &sides[i * 30];
      const Sidedef& s = map.SideList[i];
      ASSERT_EQ(s.textureoffset, ReadS16(p));
      ASSERT_EQ(s.rowoffset, ReadS16(p + 2));
      ASSERT_EQ(std::memcmp(s.toptexture, p + 4, 8), 0);
      ASSERT_EQ(std::memcmp(s.bottomtexture, p + 12, 8), 0);
      ASSERT_EQ(std::memcmp(s.midtexture, p + 20, 8), 0);
      ASSERT_EQ(s.sector, ReadU16(p + 28));
    }
    Bytes sectors = reader.ReadLump(reader.LocateMapLump("SECTORS", marker));
    ASSERT_EQ(map.SectorList.size(), sectors.size() / 26);
    for (size_t i = 0; i < map.SectorList.size(); ++i) {
      const uint8_t* p = &sectors[i * 26];
      const Sector& s = map.SectorList[i];
      ASSERT_EQ(s.floorheight, ReadS16(p));
      ASSERT_EQ(s.ceilingheight, ReadS16(p + 2));
      ASSERT_EQ(std::memcmp(s.floorpic, p + 4, 8), 0);
      ASSERT_EQ(std::memcmp(s.ceilingpic, p + 12, 8), 0);
      ASSERT_EQ(s.lightlevel, ReadS16(p + 20));
      ASSERT_EQ(s.special, ReadS16(p + 22));
      ASSERT_EQ(s.tag, ReadS16(p + 24));
      ASSERT_EQ(s.floorPlane.d, float(s.floorheight));
    }
    Bytes things = reader.ReadLump(reader.LocateMapLump("THINGS", marker));
    ASSERT_EQ(map.ThingList.size(), things.size() / 10);
    for (size_t i = 0; i < map.ThingList.size(); ++i) {
      const uint8_t* p = &things[i * 10];
      const Thing& t = map.ThingList[i];
      ASSERT_EQ(t.x, ReadS16(p) * 65536);
      ASSERT_EQ(t.y, ReadS16(p + 2) * 65536);
      ASSERT_EQ(t.angle, ReadS16(p + 4));
      ASSERT_EQ(t.type, ReadS16(p + 6));
    }
    ExpectRoundTrip(text);
  }
}

}  // namespace
}  // namespace brennic::test
