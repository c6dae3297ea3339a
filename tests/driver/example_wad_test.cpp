// The bundled example: the WAD that make_example_wad writes (and run.sh
// compiles by default) holds a lit UDMF map whose keys give the bake every
// kind of light source and geometry it handles, plus a Doom-format map; the
// program compiles both into maps that read back with sound node trees.
#include "support/example_wad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <string_view>

#include "base/text.h"
#include "support/pipeline.h"
#include "support/run_program.h"
#include "support/udmf_builder.h"
#include "udmf/same_text_maps.h"
#include "udmf/script_scanner.h"
#include "udmf/text_map.h"
#include "wad/wad_reader.h"

namespace brennic::test {
namespace {

MapData ReadMap(const std::string& wad, const std::string& marker) {
  WadReader reader(wad);
  MapData map;
  for (int i = 0; i < reader.LumpCount(); ++i) {
    if (reader.EntryName(i) != marker) continue;
    EXPECT_TRUE(reader.StartsUdmfMap(i)) << marker << " is not a UDMF map";
    if (reader.StartsUdmfMap(i)) ReadTextMap(map, reader, i);
    return map;
  }
  ADD_FAILURE() << "no " << marker << " in " << wad;
  return map;
}

// The value of the last pair named `key` (names compare case-insensitively),
// empty when there is none.
std::string Value(const std::vector<UdmfPair>& keys, std::string_view key) {
  std::string value;
  for (const UdmfPair& p : keys)
    if (EqualsNoCase(p.key, key)) value = std::string(p.value);
  return value;
}

// A light as the lighting preparation reads it: a decimal colour (atoi) and
// a positive intensity and distance (atof); `suffix` is "floor" or
// "ceiling" for flats.
bool GivesLight(const std::vector<UdmfPair>& keys, const std::string& suffix = "") {
  const std::string intensity = Value(keys, "lightintensity" + suffix);
  return std::atoi(Value(keys, "lightcolor" + suffix).c_str()) != 0 &&
         std::atof(Value(keys, "lightdistance" + suffix).c_str()) > 0 &&
         (intensity.empty() || std::atof(intensity.c_str()) > 0);
}

bool Coloured(const std::vector<UdmfPair>& keys) {
  const int c = std::atoi(Value(keys, "lightcolor").c_str());
  const int r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
  return r != g || g != b;
}

const Sector* BackSector(const MapData& map, const Linedef& line) {
  if (!(line.flags & 0x4) || line.sideback < 0) return nullptr;
  return &map.SectorList[size_t(map.SideList[size_t(line.sideback)].sector)];
}

const Sector& FrontSector(const MapData& map, const Linedef& line) {
  return map.SectorList[size_t(map.SideList[size_t(line.sidefront)].sector)];
}

bool IsSky(const Sector& s) {
  return std::string_view(s.ceilingpic, strnlen(s.ceilingpic, 8)) == "F_SKY1";
}

TEST(ExampleWad, FirstMapCarriesEveryKindOfLightAndGeometry) {
  TempDir dir;
  const MapData map = ReadMap(WriteExampleWad(dir), "MAP01");
  ASSERT_TRUE(map.IsComplete());
  EXPECT_TRUE(map.HexenSpecials) << "the namespace must turn on line specials for the 3D floor";

  int pointLights = 0, spotLights = 0, playerStarts = 0;
  std::set<std::string> colours;
  for (const Thing& t : map.ThingList) {
    if (t.type == 1) ++playerStarts;
    if (!GivesLight(t.keys)) continue;
    SCOPED_TRACE("light thing of type " + std::to_string(t.type));
    EXPECT_TRUE(Coloured(t.keys));
    EXPECT_GT(t.height, 0) << "lights stand above the floor";
    colours.insert(Value(t.keys, "lightcolor"));
    if (Value(t.keys, "lightouterangle").empty()) {
      ++pointLights;
      continue;
    }
    ++spotLights;
    EXPECT_LT(std::atof(Value(t.keys, "lightinnerangle").c_str()),
              std::atof(Value(t.keys, "lightouterangle").c_str()));
    EXPECT_NE(t.pitch, 0);
    EXPECT_FALSE(Value(t.keys, "angle").empty());
  }
  EXPECT_EQ(playerStarts, 1);
  EXPECT_GE(pointLights, 2);
  EXPECT_EQ(spotLights, 1);
  EXPECT_EQ(colours.size(), size_t(pointLights + spotLights)) << "each light its own colour";

  int glowingWalls = 0, skyBorders = 0;
  for (const Linedef& l : map.LineList) {
    if (GivesLight(l.keys)) ++glowingWalls;
    const Sector* back = BackSector(map, l);
    const Sector& front = FrontSector(map, l);
    if (back && IsSky(front) && IsSky(*back) && front.ceilingheight != back->ceilingheight &&
        map.SideList[size_t(l.sidefront)].toptexture[0] == '-' &&
        map.SideList[size_t(l.sideback)].toptexture[0] == '-')
      ++skyBorders;
  }
  EXPECT_GE(glowingWalls, 1);
  EXPECT_GE(skyBorders, 1) << "two sky rooms of different heights, open to each other";

  int glowingFloors = 0, slopes = 0;
  for (const Sector& s : map.SectorList) {
    if (GivesLight(s.keys, "floor")) ++glowingFloors;
    if ((s.floorPlane.a != 0 || s.floorPlane.b != 0) && s.floorPlane.c > 0) ++slopes;
  }
  EXPECT_GE(glowingFloors, 1);
  EXPECT_GE(slopes, 1);
}

struct Point {
  double x, y;
};

Point At(const MapData& map, int32_t vertex) {
  const Vertex& v = map.VertexList[size_t(vertex)];
  return {v.x / 65536.0, v.y / 65536.0};
}

// Even-odd test over the lines that have `sector` on one side only.
bool InSector(const MapData& map, Point p, int32_t sector) {
  bool inside = false;
  for (const Linedef& l : map.LineList) {
    const int32_t front = map.SideList[size_t(l.sidefront)].sector;
    const int32_t back = l.sideback < 0 ? -1 : map.SideList[size_t(l.sideback)].sector;
    if ((front == sector) == (back == sector)) continue;
    const Point a = At(map, l.v1), b = At(map, l.v2);
    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
      inside = !inside;
  }
  return inside;
}

// A wall drawn the wrong way round would be lit from outside its room.
TEST(ExampleWad, FirstMapLinesFaceTheirSectors) {
  TempDir dir;
  const MapData map = ReadMap(WriteExampleWad(dir), "MAP01");
  for (size_t i = 0; i < map.LineList.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i));
    const Linedef& l = map.LineList[i];
    const Point a = At(map, l.v1), b = At(map, l.v2);
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    const Point mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
    const Point right{mid.x + (b.y - a.y) / length, mid.y - (b.x - a.x) / length};
    const Point left{mid.x - (b.y - a.y) / length, mid.y + (b.x - a.x) / length};
    EXPECT_TRUE(InSector(map, right, map.SideList[size_t(l.sidefront)].sector));
    if (l.sideback >= 0) {
      EXPECT_TRUE(InSector(map, left, map.SideList[size_t(l.sideback)].sector));
    }
  }
}

// The control sector of the 3D floor lies apart from the rooms; the sector
// that holds the floor is one of them.
TEST(ExampleWad, FirstMapHasA3DFloorWithItsControlSectorAside) {
  TempDir dir;
  const MapData map = ReadMap(WriteExampleWad(dir), "MAP01");
  const Linedef* control = nullptr;
  for (const Linedef& l : map.LineList)
    if (l.special == 160) control = &l;
  ASSERT_NE(control, nullptr) << "no line with special 160";
  EXPECT_GT(control->args[3], 0);
  ASSERT_GE(control->sidefront, 0);
  const int32_t controlSector = map.SideList[size_t(control->sidefront)].sector;

  int holders = 0;
  for (size_t s = 0; s < map.SectorList.size(); ++s) {
    for (int32_t id : map.SectorList[s].ids) {
      if (id != control->args[0]) continue;
      ++holders;
      EXPECT_NE(int32_t(s), controlSector);
    }
  }
  EXPECT_EQ(holders, 1);

  for (const Linedef& l : map.LineList) {
    const bool touchesControl =
        map.SideList[size_t(l.sidefront)].sector == controlSector ||
        (l.sideback >= 0 && map.SideList[size_t(l.sideback)].sector == controlSector);
    if (touchesControl) {
      EXPECT_EQ(l.sideback, -1) << "the control sector opens into a room";
    }
  }
}

TEST(ExampleWad, CompilesAndReadsBackWithSoundNodes) {
  TempDir dir;
  const std::string example = WriteExampleWad(dir);
  PipelineRun run = RunPipeline(example, {}, dir);
  ASSERT_EQ(run.program.status, 0) << run.program.out << run.program.err;
  EXPECT_NE(run.program.out.find("----MAP01----\n"), std::string::npos);
  EXPECT_NE(run.program.out.find("----MAP02----\n"), std::string::npos);

  ASSERT_EQ(run.maps.size(), 2u);
  const OutputMap& udmf = run.maps[0];
  const OutputMap& doom = run.maps[1];
  EXPECT_EQ(udmf.name, "MAP01");
  EXPECT_TRUE(udmf.textMap);
  EXPECT_EQ(udmf.treeSource, "ZNODES");
  EXPECT_EQ(doom.name, "MAP02");
  EXPECT_FALSE(doom.textMap);
  EXPECT_EQ(doom.treeSource, "SSECTORS");
  for (const OutputMap* m : {&udmf, &doom}) {
    SCOPED_TRACE(m->name);
    EXPECT_EQ(m->decodeError, "");
    NodeCheckResult nodes = CheckWrittenNodes(*m, 3000);
    EXPECT_TRUE(nodes.Passed()) << nodes.Summary();
    EXPECT_GT(nodes.pointsTested, 0);
  }
  // Nothing of the example is pruned, so the written text carries the same
  // records and keys, the lights' among them.
  ExpectSameTextMaps(ReadMap(example, "MAP01"), udmf.records);
}

}  // namespace
}  // namespace brennic::test
