// The lighting preparation: sky ceilings, side-to-line links, 3D-floor
// control sectors, and the thing, side and flat lights read from UDMF keys.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "lightmap/map_lookups.h"
#include "lightmap/prepare_lighting.h"
#include "support/fixture_map.h"
#include "support/lit_map.h"
#include "support/map_builder.h"
#include "support/udmf_builder.h"

namespace brennic::test {
namespace {

float ConeCos(double degrees) { return float(std::cos(degrees * 3.1415927410125732 / 180.0)); }

struct ThingCase {
  const char* name;
  UdmfKeys keys;  // added to the thing's block in this order, duplicates kept
  bool lit;
  float red = 0, green = 0, blue = 0, intensity = 0, radius = 0;
  float innerCos = -1, outerCos = -1;
};

// Every case is a thing of one map: room 0 from (-256,-256) to (256,256),
// room 1 from (512,0) to (768,256).
TEST(CollectLights, ThingLightsFollowTheKeyRules) {
  const std::vector<ThingCase> cases = {
      {"no distance", {{"lightcolor", "255"}, {"lightintensity", "2.0"}}, false},
      {"colour 0", {{"lightcolor", "0"}, {"lightdistance", "64"}}, false},
      {"intensity 0", {{"lightintensity", "0.0"}, {"lightdistance", "64"}}, false},
      {"negative intensity", {{"lightintensity", "-1.0"}, {"lightdistance", "64"}}, false},
      {"hexadecimal colour", {{"lightcolor", "0xFF0000"}, {"lightdistance", "64"}}, false},
      {"quoted colour", {{"lightcolor", "\"16711680\""}, {"lightdistance", "64"}}, false},
      {"quoted distance", {{"lightdistance", "\"64\""}}, false},
      {"decimal red", {{"lightcolor", "16711680"}, {"lightdistance", "64"}}, true, 1, 0, 0, 1, 64},
      {"defaults", {{"lightdistance", "100"}}, true, 1, 1, 1, 1, 100},
      {"colour read up to the point",
       {{"lightcolor", "255.9"}, {"lightdistance", "8"}},
       true,
       0,
       0,
       1,
       1,
       8},
      {"fractions",
       {{"lightintensity", "1.5"}, {"lightdistance", "128.5"}},
       true,
       1,
       1,
       1,
       1.5f,
       128.5f},
      {"mixed colour",
       {{"lightcolor", "1193046"}, {"lightdistance", "16"}},  // 0x123456
       true,
       0x12 / 255.0f,
       0x34 / 255.0f,
       0x56 / 255.0f,
       1,
       16},
      {"keys in any case",
       {{"LightColor", "65280"}, {"LIGHTDISTANCE", "32"}},
       true,
       0,
       1,
       0,
       1,
       32},
      {"later pair wins", {{"lightdistance", "0"}, {"lightdistance", "48"}}, true, 1, 1, 1, 1, 48},
      {"later pair removes", {{"lightdistance", "48"}, {"lightdistance", "0"}}, false},
      {"outer angle only",
       {{"lightdistance", "64"}, {"lightouterangle", "30"}},
       true,
       1,
       1,
       1,
       1,
       64,
       ConeCos(30),
       ConeCos(30)},
      {"inner inside outer",
       {{"lightdistance", "64"}, {"lightinnerangle", "10"}, {"lightouterangle", "30"}},
       true,
       1,
       1,
       1,
       1,
       64,
       ConeCos(10),
       ConeCos(30)},
      {"inner wider than outer",
       {{"lightdistance", "64"}, {"lightinnerangle", "60"}, {"lightouterangle", "30"}},
       true,
       1,
       1,
       1,
       1,
       64,
       ConeCos(30),
       ConeCos(30)},
      {"inner angle only",
       {{"lightdistance", "64"}, {"lightinnerangle", "20"}},
       true,
       1,
       1,
       1,
       1,
       64,
       ConeCos(20),
       -1},
  };
  MapBuilder m;
  m.Room(-256, -256, 256, 256);
  m.Room(512, 0, 768, 256);
  for (size_t i = 0; i < cases.size(); ++i) m.Thing({int(i) * 16 - 200, 8 * int(i) - 100});
  m.Thing({600, 100});  // in room 1, with a height
  m.Thing({0, 0});      // at x = -0.5
  m.Thing({0, 0});      // no light keys at all
  UdmfBuilder b = UdmfFromMap(m);
  for (size_t i = 0; i < cases.size(); ++i)
    for (const auto& pair : cases[i].keys) b.Nth("thing", int(i)).keys.push_back(pair);
  size_t inRoom1 = cases.size(), offCentre = inRoom1 + 1;
  b.Nth("thing", int(inRoom1)).Set("lightdistance", "50").Set("height", "24");
  b.Nth("thing", int(offCentre)).Set("x", "-0.5").Set("y", "-0.5").Set("lightdistance", "50");

  LitMap lit = LightLumps(b.Lumps());
  const MapData& map = lit.map;
  std::vector<const ThingLight*> byThing(map.ThingList.size(), nullptr);
  for (const ThingLight& light : map.ThingLights) {
    ASSERT_GE(light.thing, 0);
    ASSERT_LT(size_t(light.thing), byThing.size());
    EXPECT_EQ(byThing[size_t(light.thing)], nullptr) << "two lights of thing " << light.thing;
    byThing[size_t(light.thing)] = &light;
  }
  int expectedLights = 2;
  for (size_t i = 0; i < cases.size(); ++i) {
    const ThingCase& c = cases[i];
    SCOPED_TRACE(c.name);
    const ThingLight* light = byThing[i];
    ASSERT_EQ(light != nullptr, c.lit);
    if (!c.lit) continue;
    ++expectedLights;
    EXPECT_EQ(light->red, c.red);
    EXPECT_EQ(light->green, c.green);
    EXPECT_EQ(light->blue, c.blue);
    EXPECT_EQ(light->intensity, c.intensity);
    EXPECT_EQ(light->radius, c.radius);
    EXPECT_EQ(light->innerAngleCos, c.innerCos);
    EXPECT_EQ(light->outerAngleCos, c.outerCos);
    EXPECT_EQ(light->x, float(int(i) * 16 - 200));
    EXPECT_EQ(light->y, float(8 * int(i) - 100));
    EXPECT_EQ(light->height, 0);
    EXPECT_FALSE(light->ceilingRelative);
    EXPECT_EQ(light->sector, 0);
  }
  // The lights keep the order of their things.
  for (size_t i = 1; i < map.ThingLights.size(); ++i)
    EXPECT_LT(map.ThingLights[i - 1].thing, map.ThingLights[i].thing);

  const ThingLight* room1 = byThing[inRoom1];
  ASSERT_NE(room1, nullptr);
  EXPECT_EQ(room1->sector, 1);
  EXPECT_EQ(room1->height, 24);
  EXPECT_EQ(SubsectorSector(map, room1->subsector), 1);
  EXPECT_EQ(room1->subsector, FindSubsector(map, 600, 100));
  const ThingLight* offCentreLight = byThing[offCentre];
  ASSERT_NE(offCentreLight, nullptr);
  EXPECT_EQ(offCentreLight->x, -1);
  EXPECT_EQ(offCentreLight->y, -1);
  EXPECT_EQ(byThing.back(), nullptr);

  EXPECT_EQ(int(map.ThingLights.size()), expectedLights);
  EXPECT_NE(
      lit.out.find("Thing lights: " + std::to_string(expectedLights) + "\nSurface lights: 0\n"),
      std::string::npos);
}

// A light over a subsector of no sector has no floor to stand on; a map with
// no GL nodes at all (an incomplete one) has none either.
TEST(CollectLights, ThingLightWithoutSectorIsNotCollected) {
  MapBuilder m;
  m.Room(0, 0, 256, 256);
  m.Thing({128, 128});
  MapData built = ToMapData(m);
  built.ThingList[0].keys = {KeptPair("lightdistance", "64")};
  LitMap lit = LightMapData(std::move(built));
  ASSERT_EQ(lit.map.ThingLights.size(), 1u);

  MapData& map = lit.map;
  const GLSeg& first = map.GLSegList[size_t(map.GLLeafList[0].firstSeg)];
  const Linedef& line = map.LineList[size_t(first.linedef)];
  map.SideList[size_t(first.side == 0 ? line.sidefront : line.sideback)].sector = -1;
  map.ThingLights.clear();
  StdoutCapture capture;
  CollectLights(map);
  EXPECT_EQ(capture.Take(), "Thing lights: 0\nSurface lights: 0\n");
  EXPECT_TRUE(map.ThingLights.empty());

  MapData incomplete;
  Thing thing;
  thing.keys = {KeptPair("lightdistance", "64")};
  incomplete.ThingList.push_back(thing);
  StdoutCapture empty;
  PrepareLighting(incomplete);
  EXPECT_EQ(empty.Take(), "Thing lights: 0\nSurface lights: 0\n");
}

// Lights of lines go to each of their sides, in side order; the sectors'
// floor and ceiling lights follow, floor first.
TEST(CollectLights, SideAndFlatLightsFromLineAndSectorKeys) {
  RoomRow r = RoomsInARow({0, 256, 512}, {{0, 128}, {0, 128}});
  UdmfBuilder b = UdmfFromMap(r.m);
  int join = r.joins[0], wall = 1, dark = 2;
  b.Nth("linedef", join)
      .Set("lightcolor", "255")
      .Set("lightintensity", "2.5")
      .Set("lightdistance", "64");
  b.Nth("linedef", wall).Set("lightdistance", "32").Set("lightcolorfloor", "255");
  b.Nth("linedef", dark).Set("lightcolor", "255").Set("lightintensity", "3");
  b.Nth("sector", 0)
      .Set("lightcolorceiling", "65280")
      .Set("lightdistanceceiling", "24")
      .Set("lightintensityceiling", "0.5")
      .Set("lightcolorfloor", "16711680")
      .Set("lightdistancefloor", "48");
  // Only the suffixed keys light a flat, and each flat starts afresh.
  b.Nth("sector", 1).Set("lightdistance", "64").Set("lightdistanceceiling", "16");

  LitMap lit = LightLumps(b.Lumps());
  const MapData& map = lit.map;
  ASSERT_EQ(map.SurfaceLights.size(), 6u);
  auto expectLight = [&](int index, float distance, float intensity, float red, float green,
                         float blue) {
    SCOPED_TRACE(index);
    const SurfaceLight& l = map.SurfaceLights[size_t(index)];
    EXPECT_EQ(l.distance, distance);
    EXPECT_EQ(l.intensity, intensity);
    EXPECT_EQ(l.red, red);
    EXPECT_EQ(l.green, green);
    EXPECT_EQ(l.blue, blue);
  };
  // Side order: the wall's side (1) comes before the join's sides.
  int wallSide = map.LineList[size_t(wall)].sidefront;
  EXPECT_EQ(map.SideList[size_t(wallSide)].surfaceLight, 0);
  expectLight(0, 32, 1, 1, 1, 1);
  EXPECT_EQ(map.SideList[size_t(r.joinFront[0])].surfaceLight, 1);
  EXPECT_EQ(map.SideList[size_t(r.joinBack[0])].surfaceLight, 2);
  expectLight(1, 64, 2.5f, 0, 0, 1);
  expectLight(2, 64, 2.5f, 0, 0, 1);
  EXPECT_EQ(map.SideList[size_t(map.LineList[size_t(dark)].sidefront)].surfaceLight, -1);

  EXPECT_EQ(map.SectorList[0].floorLight, 3);
  EXPECT_EQ(map.SectorList[0].ceilingLight, 4);
  expectLight(3, 48, 1, 1, 0, 0);
  expectLight(4, 24, 0.5f, 0, 1, 0);
  EXPECT_EQ(map.SectorList[1].floorLight, -1);
  EXPECT_EQ(map.SectorList[1].ceilingLight, 5);
  expectLight(5, 16, 1, 1, 1, 1);
  EXPECT_NE(lit.out.find("Thing lights: 0\nSurface lights: 6\n"), std::string::npos);
}

TEST(PrepareLighting, SkyCeilingsAreTheThreeSkyFlatsExactly) {
  const std::vector<std::pair<std::string, bool>> names = {
      {"F_SKY1", true},  {"F_SKY001", true}, {"F_SKY", true},     {"f_sky1", false},
      {"F_SKY2", false}, {"F_SKY10", false}, {"F_SKY0010", true},  // only 8 characters count
      {"SKY1", false},   {"CEIL3_5", false},
  };
  MapBuilder m;
  for (const auto& [name, sky] : names) m.Sector({0, 128, "FLOOR4_8", name});
  MapData map = ToMapData(m);
  StdoutCapture capture;
  PrepareLighting(map);
  for (size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(map.SectorList[i].skyCeiling, names[i].second) << names[i].first;
}

// Lines link their sides; a line 160 with a fourth argument above 0 makes
// its front sector a control sector and adds it, once, to every sector that
// carries the tag of its first argument.
TEST(PrepareLighting, LinksSidesAndFindsThreeDFloors) {
  MapData map;
  map.SectorList.resize(6);
  map.SectorList[3].ids = {5};
  map.SectorList[4].ids = {9, 5, 5};
  map.SectorList[5].ids = {6};
  for (int sector : {0, 1, 2, 3, -1}) {
    Sidedef side;
    side.sector = sector;
    side.line = 99;  // stale: the preparation sets it anew
    map.SideList.push_back(side);
  }
  Sidedef unused;
  unused.line = 7;
  map.SideList.push_back(unused);
  auto line = [&](int front, int back, int special, int tag, int arg3) {
    Linedef l;
    l.sidefront = front;
    l.sideback = back;
    l.special = special;
    l.args[0] = tag;
    l.args[3] = arg3;
    map.LineList.push_back(l);
  };
  line(0, -1, 160, 5, 1);                    // sector 0 controls a floor in sectors 3 and 4
  line(1, -1, 160, 5, 0);                    // no fourth argument: nothing
  line(2, 3, 160, 77, 2);                    // sector 2 controls, but nobody has tag 77
  line(-1, -1, 160, 6, 1);                   // no front side: nothing
  line(4, -1, 160, 6, 1);                    // front side of no sector: nothing
  line(3, -1, 160, 5, 1);                    // sector 3 carries tag 5 itself: no 3D floor
  map.SectorList[1].controlSector3D = true;  // stale flag, cleared

  StdoutCapture capture;
  PrepareLighting(map);
  std::vector<bool> control;
  for (const Sector& s : map.SectorList) control.push_back(s.controlSector3D);
  EXPECT_EQ(control, (std::vector<bool>{true, false, true, false, false, false}));
  EXPECT_EQ(map.SectorList[3].floors3D, (std::vector<int32_t>{0}));
  EXPECT_EQ(map.SectorList[4].floors3D, (std::vector<int32_t>{0}));
  EXPECT_TRUE(map.SectorList[5].floors3D.empty());
  std::vector<int32_t> lines;
  for (const Sidedef& s : map.SideList) lines.push_back(s.line);
  EXPECT_EQ(lines, (std::vector<int32_t>{0, 1, 2, 5, 4, -1}));
}

}  // namespace
}  // namespace brennic::test
