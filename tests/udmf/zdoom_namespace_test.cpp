// Maps from today's editors declare the namespace "zdoom". Written that way,
// the bundled example and a real map with a polyobject and a 3D floor
// compile to the very bytes they give as "Orvane" maps, apart from the
// namespace line itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/example_wad.h"
#include "support/map_builder.h"
#include "support/pipeline.h"
#include "support/run_program.h"
#include "support/sample_maps.h"
#include "support/udmf_builder.h"
#include "support/wad_builder.h"
#include "wad/wad_reader.h"

namespace brennic::test {
namespace {

// The text after the first line, which holds the namespace.
std::string AfterFirstLine(const Bytes& text) {
  std::string s(text.begin(), text.end());
  size_t eol = s.find('\n');
  EXPECT_EQ(s.rfind("namespace = ", 0), 0u) << s.substr(0, eol);
  return eol == std::string::npos ? "" : s.substr(eol + 1);
}

void ExpectSameApartFromNamespace(const std::string& pathX, const std::string& pathY) {
  ReadWad x = ReadWadFile(pathX), y = ReadWadFile(pathY);
  ASSERT_EQ(x.lumps.size(), y.lumps.size());
  int textMaps = 0;
  for (size_t i = 0; i < x.lumps.size(); ++i) {
    const Lump &a = x.lumps[i], &b = y.lumps[i];
    ASSERT_EQ(a.name, b.name) << "lump " << i;
    if (a.name == "TEXTMAP") {
      ++textMaps;
      EXPECT_EQ(AfterFirstLine(a.data), AfterFirstLine(b.data)) << "lump " << i;
    } else {
      EXPECT_TRUE(a.data == b.data) << a.name << " (lump " << i << ") differs";
    }
  }
  EXPECT_GT(textMaps, 0);
}

// Surfaces of the bake that belong to a 3D floor.
int ThreeDFloorSurfaces(const OutputMap& map) {
  int n = 0;
  if (map.lightmap)
    for (const DecodedLightmapSurface& s : map.lightmap->surfaces) n += s.controlSector >= 0;
  return n;
}

TEST(ZdoomNamespace, TheExampleCompilesAsItsOrvaneForm) {
  TempDir dir;
  PipelineRun orvane = RunPipeline(WriteExampleWad(dir), {}, dir, "orvane");
  PipelineRun zdoom = RunPipeline(WriteExampleWad(dir, "zdoom"), {}, dir, "zdoom");
  ASSERT_EQ(orvane.program.status, 0) << orvane.program.out;
  ASSERT_EQ(zdoom.program.status, 0) << zdoom.program.out;
  ExpectSameApartFromNamespace(orvane.outputPath, zdoom.outputPath);
  ASSERT_FALSE(zdoom.maps.empty());
  EXPECT_GT(ThreeDFloorSurfaces(zdoom.maps[0]), 0);
}

std::string Moved(const std::string& coordinate, int by) {
  return std::to_string(std::stoi(coordinate) + by) + ".0";
}

std::string Renumbered(const std::string& index, int by) {
  return std::to_string(std::stoi(index) + by);
}

// Appends the map of `m`, moved by (dx, dy), to `b`: its blocks follow b's
// own, their references renumbered past b's records, and its lines keep
// their special's arguments.
void Append(UdmfBuilder& b, const MapBuilder& m, int dx, int dy) {
  const int vertices = b.Count("vertex"), sides = b.Count("sidedef"), sectors = b.Count("sector");
  size_t line = 0;
  for (UdmfBlock block : UdmfFromMap(m).blocks) {
    const bool placed = block.kind == "vertex" || block.kind == "thing";
    for (auto& [key, value] : block.keys) {
      if (placed && key == "x") value = Moved(value, dx);
      if (placed && key == "y") value = Moved(value, dy);
      if (key == "v1" || key == "v2") value = Renumbered(value, vertices);
      if (key == "sidefront" || key == "sideback") value = Renumbered(value, sides);
      if (block.kind == "sidedef" && key == "sector") value = Renumbered(value, sectors);
    }
    if (block.kind == "linedef") {
      const FixtureLine& l = m.lines[line++];
      for (int a = 0; a < 5; ++a)
        if (l.special && l.args[size_t(a)])
          block.Set("arg" + std::to_string(a), std::to_string(l.args[size_t(a)]));
    }
    b.blocks.push_back(block);
  }
}

// freedoom2 MAP01 as an editor would bring it over (its Doom specials
// dropped), with the polyobject map and a lit room under a 3D floor added
// beyond its east end.
UdmfBuilder RealMapWithPolyobjectAndThreeDFloor(WadReader& reader) {
  int marker = -1;
  for (int i = 0; i < reader.LumpCount() && marker < 0; ++i)
    if (reader.StartsMap(i) && reader.EntryName(i) == "MAP01") marker = i;
  EXPECT_GE(marker, 0);
  UdmfBuilder b = UdmfFromDoomMap(reader, marker);
  for (UdmfBlock& block : b.blocks)
    if (block.kind == "linedef") block.Remove("special").Remove("arg0");
  int east = -32768, south = 32767;
  for (UdmfBlock& block : b.blocks) {
    if (block.kind != "vertex") continue;
    for (const auto& [key, value] : block.keys) {
      if (key == "x") east = std::max(east, std::stoi(value));
      if (key == "y") south = std::min(south, std::stoi(value));
    }
  }
  // In the zdoom numbering of polyobject things: Doom's imps are 3001.
  MapBuilder extra = PolyobjectMap();
  for (FixtureThing& t : extra.things)
    if (t.type == 3000 || t.type == 3001) t.type += 6300;
  extra.Room(0, 1200, 512, 1712, {.floor = 0, .ceiling = 256, .tag = 999});
  const int firstControlLine = int(extra.lines.size());
  extra.Room(700, 1200, 828, 1328, {.floor = 64, .ceiling = 96});
  extra.lines[size_t(firstControlLine)].special = 160;
  extra.lines[size_t(firstControlLine)].args = {999, 1, 0, 255, 0};
  const int lamp = int(extra.things.size());
  extra.Thing({.x = 256, .y = 1456, .type = 9800});
  const int dx = east + 256;
  EXPECT_LT(dx + 2256, 32767);
  const int firstThing = b.Count("thing");
  Append(b, extra, dx, south);
  b.Nth("thing", firstThing + lamp)
      .Set("height", "24")
      .Set("lightcolor", "16777215")
      .Set("lightdistance", "400.0");
  return b;
}

TEST(ZdoomNamespace, ARealMapWithAPolyobjectAndA3DFloorCompilesAsItsOrvaneForm) {
  std::string freedoom = FreedoomWad("freedoom2.wad");
  ASSERT_FALSE(freedoom.empty());
  WadReader reader(freedoom);
  UdmfBuilder b = RealMapWithPolyobjectAndThreeDFloor(reader);
  TempDir dir;
  std::vector<PipelineRun> runs;
  for (const std::string name : {"Orvane", "zdoom"}) {
    b.globals.at(0) = {"namespace", "\"" + name + "\""};
    const std::string wad = dir.File(name + ".wad");
    WadBuilder().Add(b.Lumps()).WriteTo(wad);
    runs.push_back(RunPipeline(wad, {}, dir, name));
    ASSERT_EQ(runs.back().program.status, 0) << runs.back().program.out;
  }
  ExpectSameApartFromNamespace(runs[0].outputPath, runs[1].outputPath);

  // As a zdoom map it has its polyobject spot and bakes its 3D floor.
  LoadedMap zdoom = LoadFixture(b.Lumps());
  EXPECT_EQ(zdoom.map.PolySpawnSpots.size(), 1u);
  EXPECT_EQ(zdoom.map.PolyAnchorSpots.size(), 1u);
  ASSERT_EQ(runs[1].maps.size(), 1u);
  EXPECT_GT(ThreeDFloorSurfaces(runs[1].maps[0]), 0);
}

}  // namespace
}  // namespace brennic::test
