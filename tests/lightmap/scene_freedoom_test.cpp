// The scene and the light collection on real maps: every map of
// freedoom2.wad, and MAP01 converted to UDMF with light keys added. The
// console counts are checked against counts made here from the map records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "driver/map_processor.h"
#include "lightmap/texel_layout.h"
#include "support/lit_map.h"
#include "support/run_program.h"
#include "support/udmf_builder.h"
#include "wad/wad_reader.h"

namespace brennic::test {
namespace {

// Surfaces per kind (index = SurfaceKind value) as the map's records call for.
struct ExpectedSurfaces {
  // CountSurfaces leaves slot 0 at zero; slots 1 to 3 hold one-sided, upper and lower walls, and 4
  // and 5 the two flats of a leaf.
  int kinds[6] = {};
  int sides = 0, leaves = 0;
};

// The field has no terminator when a name fills all eight characters, as F_SKY001 does, so the
// length is bounded by strnlen.
bool SkyName(const char (&name)[8]) {
  std::string_view flat(name, strnlen(name, 8));
  return flat == "F_SKY1" || flat == "F_SKY001" || flat == "F_SKY";
}

// For maps without slopes or 3D floors: heights are the sectors' integer
// fields, and a wall spans area exactly when its two heights differ.
ExpectedSurfaces CountSurfaces(const MapData& map) {
  ExpectedSurfaces e;
  // Maps each side to the line that uses it; -1 marks a side no line refers to, and if lines share
  // a side the last one wins.
  std::vector<int> owner(map.SideList.size(), -1);
  for (size_t l = 0; l < map.LineList.size(); ++l) {
    for (int side : {map.LineList[l].sidefront, map.LineList[l].sideback})
      if (side >= 0) owner[size_t(side)] = int(l);
  }
  // Gives null for a missing side, an index past the side list or a side of no sector, so callers
  // have a single case to test.
  auto sectorOf = [&](int side) -> const Sector* {
    if (side < 0 || size_t(side) >= map.SideList.size()) return nullptr;
    int s = map.SideList[size_t(side)].sector;
    return s < 0 ? nullptr : &map.SectorList[size_t(s)];
  };
  for (size_t i = 0; i < map.SideList.size(); ++i) {
    const Sidedef& side = map.SideList[i];
    const Sector* f = sectorOf(int(i));
    if (!f || owner[i] < 0) continue;
    const Linedef& line = map.LineList[size_t(owner[i])];
    const Sector* b = nullptr;
    // Without flag 4 the line counts as one-sided even if it has a second side, and then each of
    // its sides may give a full-height wall.
    if (line.flags & 4) b = sectorOf(line.sidefront == int(i) ? line.sideback : line.sidefront);
    if (!b) {
      // Adds 0 or 1: a closed door with floor and ceiling both at 0 adds no wall.
      e.kinds[1] += f->ceilingheight != f->floorheight;
      continue;
    }
    // A lower wall needs a higher floor behind and a texture: front 0 and back 32 count from the
    // front side only, as the back side sees a lower floor.
    if (b->floorheight > f->floorheight && side.bottomtexture[0] != '-') ++e.kinds[3];
    // Between two sky ceilings of different height an untextured upper part still counts; the
    // height test below then keeps only the side with the higher ceiling.
    bool sky = SkyName(f->ceilingpic) && SkyName(b->ceilingpic) &&
               f->ceilingheight != b->ceilingheight && side.toptexture[0] == '-';
    if (f->ceilingheight > b->ceilingheight && (side.toptexture[0] != '-' || sky)) ++e.kinds[2];
  }
  for (const Subsector& leaf : map.GLLeafList) {
    // Fewer than three segs enclose no area, so such a leaf has no flats.
    if (leaf.segCount < 3) continue;
    // The first seg alone decides the leaf's sector; if it lies on no line, or its side has no
    // sector, the leaf is not counted.
    const GLSeg& seg = map.GLSegList[size_t(leaf.firstSeg)];
    if (seg.linedef < 0) continue;
    const Linedef& line = map.LineList[size_t(seg.linedef)];
    if (sectorOf(seg.side == 0 ? line.sidefront : line.sideback)) {
      ++e.kinds[4];
      ++e.kinds[5];
    }
  }
  e.sides = e.kinds[1] + e.kinds[2] + e.kinds[3];
  e.leaves = e.kinds[4] + e.kinds[5];
  return e;
}

// The scene's surfaces are well formed and as many of each kind as counted.
void CheckScene(const std::string& name, const MapData& map) {
  SCOPED_TRACE(name);
  LitScene lit = BuildScene(map);
  const SceneMesh& scene = *lit.scene;
  ExpectedSurfaces expected = CountSurfaces(map);
  EXPECT_EQ(ConsoleCount(lit.out, "Side surfaces: "), expected.sides);
  EXPECT_EQ(ConsoleCount(lit.out, "Leaf surfaces: "), expected.leaves);
  EXPECT_EQ(ConsoleCount(lit.out, "Surfaces total: "), expected.sides + expected.leaves);

  int kinds[6] = {};
  int badNormals = 0, badVertices = 0, badTexels = 0;
  size_t vertices = 0;
  for (const auto& s : scene.surfaces) {
    // The layout works on a copy, so the scene's own surface stays as built for the checks that
    // follow.
    Surface laidOut = *s;
    LayoutSurface(laidOut, 8, 1024, 1024);
    if (!TexelGridIsFinite(laidOut)) ++badTexels;
    ++kinds[int(s->kind)];
    float length = std::sqrt(LengthSquared(s->Normal()));
    // A NaN length would pass the tolerance test, since comparisons with NaN are false, so
    // finiteness is tested separately.
    if (!std::isfinite(length) || !std::isfinite(s->plane.d) || std::fabs(length - 1) > 2e-3f)
      ++badNormals;
    for (const Vec3& p : s->vertices)
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) ++badVertices;
    vertices += s->vertices.size();
  }
  EXPECT_EQ(badNormals, 0);
  EXPECT_EQ(badVertices, 0);
  EXPECT_EQ(badTexels, 0);
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(kinds[k], expected.kinds[k]) << "kind " << k;
  // Surfaces share no mesh vertices: the soup holds one for each corner, even where walls meet.
  EXPECT_EQ(scene.meshVertices.size(), vertices);
  EXPECT_EQ(scene.triangleIndices.size(), 3 * scene.triangleSurface.size());
  // The cast turns a negative index into a huge one, so this single comparison checks both ends of
  // the range.
  for (int32_t index : scene.triangleIndices) ASSERT_LT(size_t(index), vertices);
}

// Returns the marker's lump index, or -1 when the archive has no such map.
int MarkerOf(WadReader& reader, const std::string& name) {
  for (int i = 0; i < reader.LumpCount(); ++i)
    if (reader.StartsMap(i) && reader.EntryName(i) == name) return i;
  return -1;
}

TEST(SceneFreedoom, EveryMapOfFreedoom2HasWellFormedSurfacesInTheCountedNumbers) {
  std::string path = FreedoomWad("freedoom2.wad");
  ASSERT_FALSE(path.empty());
  WadReader reader(path);
  int maps = 0;
  for (int i = 0; i < reader.LumpCount(); ++i) {
    if (!reader.StartsMap(i)) continue;
    ++maps;
    LitMap lit = LightArchiveMap(reader, i);
    std::string name = reader.EntryName(i);
    EXPECT_EQ(ConsoleCount(lit.out, "Thing lights: "), 0) << name;
    EXPECT_EQ(ConsoleCount(lit.out, "Surface lights: "), 0) << name;
    CheckScene(name, lit.map);
  }
  EXPECT_EQ(maps, 32);
}

// Light keys on every third thing (every fifth of those with no distance),
// every fifth line and every fourth and sixth sector.
TEST(SceneFreedoom, UdmfMap01WithLightKeysCollectsTheLightsItCarries) {
  std::string path = FreedoomWad("freedoom2.wad");
  ASSERT_FALSE(path.empty());
  WadReader reader(path);
  int marker = MarkerOf(reader, "MAP01");
  ASSERT_GE(marker, 0);
  UdmfBuilder b = UdmfFromDoomMap(reader, marker);

  int thingLights = 0, sideLights = 0, flatLights = 0;
  for (int i = 0; i < b.Count("thing"); i += 3) {
    // Since i is a multiple of 3, the distance is zero at things 0, 15, 30 and so on; those have a
    // colour and intensity but are not expected as lights.
    bool lit = i % 5 != 0;
    b.Nth("thing", i)
        .Set("lightcolor", std::to_string(0x102030 * (i % 7 + 1)))
        .Set("lightintensity", "1.25")
        .Set("lightdistance", lit ? std::to_string(64 + i) : "0")
        .Set("height", "32");
    thingLights += lit;
  }
  for (int i = 0; i < b.Count("linedef"); i += 5) {
    UdmfBlock& line = b.Nth("linedef", i);
    line.Set("lightcolor", "16777215").Set("lightdistance", "40");
    // One light is expected for each side the line names, so a two-sided line adds two.
    for (const auto& [key, value] : line.keys)
      if (key == "sidefront" || key == "sideback") ++sideLights;
  }
  for (int i = 0; i < b.Count("sector"); ++i) {
    UdmfBlock& sector = b.Nth("sector", i);
    if (i % 4 == 0) {
      sector.Set("lightdistancefloor", "96");
      ++flatLights;
    }
    // Sectors 0, 12, 24 and so on also passed the test above, so they carry a floor and a ceiling
    // light and count twice.
    if (i % 6 == 0) {
      sector.Set("lightdistanceceiling", "80").Set("lightcolorceiling", "65535");
      ++flatLights;
    }
  }
  // Without this, a map with no lit things would let the light checks below pass on nothing.
  ASSERT_GT(thingLights, 0);

  LitMap lit = LightLumps(b.Lumps("MAP01"));
  ASSERT_TRUE(lit.map.FromTextMap);
  EXPECT_EQ(ConsoleCount(lit.out, "Thing lights: "), thingLights);
  EXPECT_EQ(ConsoleCount(lit.out, "Surface lights: "), sideLights + flatLights);
  EXPECT_EQ(int(lit.map.ThingLights.size()), thingLights);
  for (const ThingLight& light : lit.map.ThingLights) {
    // A negative sector would mean the light was not placed in the map.
    EXPECT_GE(light.sector, 0);
    EXPECT_EQ(light.height, 32);
    // 1.25 is exact in binary, so reading it from text must give the very same float.
    EXPECT_EQ(light.intensity, 1.25f);
  }
  // The added keys must not change the geometry, so the same count from the map records applies
  // here.
  CheckScene("MAP01 as UDMF", lit.map);
}

}  // namespace
}  // namespace brennic::test
