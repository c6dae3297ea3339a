// The high-quality bake (-H) on small rooms that each isolate one fault of
// the default bake: light through walls, shafts in the bounce, dark wall
// bases, glow that follows the subsector count, shadows of upper walls the
// sky hides, texel drift on long surfaces, black probes and spots aimed
// sideways. Where the default shows the fault, the test shows that too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "lightmap/half_float.h"
#include "lightmap/lightmap_baker.h"
#include "lightmap/map_lookups.h"
#include "output/lightmap_decoder.h"
#include "support/lit_map.h"
#include "support/map_builder.h"
#include "support/rectangle_map.h"
#include "support/run_program.h"
#include "support/udmf_builder.h"
#include "support/wad_builder.h"

namespace brennic::test {
namespace {

constexpr const char* kSky = "F_SKY1";

void AddLight(UdmfBuilder& b, int thing, const std::string& distance, const std::string& height) {
  b.Nth("thing", thing)
      .Set("lightcolor", "16777215")
      .Set("lightintensity", "1.0")
      .Set("lightdistance", distance)
      .Set("height", height);
}

struct Baked {
  LitMap lit;
  LightmapBaker baker;
};

void Bake(Baked& baked, Settings settings) {
  StdoutCapture quiet;
  baked.baker.Bake(baked.lit.map, settings);
}

Settings Options(bool high, int sampleSize = 8, int bounces = 1) {
  Settings s;
  s.highQuality = high;
  s.lightmapSampleSize = sampleSize;
  s.lightmapSize = 1024;
  s.bounces = bounces;
  s.threadCount = 4;
  return s;
}

float Texel(const LightmapBaker& b, const Surface& s, int i, int j) {
  const LightmapPage& page = b.Result().pages[size_t(s.lightmapPage)];
  size_t at = TexelIndex(b.Result().pageSize, s.atlasX + j, s.atlasY + i);
  return (HalfToFloat(page[at]) + HalfToFloat(page[at + 1]) + HalfToFloat(page[at + 2])) / 3.0f;
}

int SectorOf(const MapData& map, const Surface& s) {
  return IsWall(s.kind) ? FrontSector(map, s.sourceIndex) : SubsectorSector(map, s.sourceIndex);
}

// The brightest texel of the surfaces of `sector`, or of every other sector.
float Brightest(const Baked& baked, int sector, bool others = false) {
  float brightest = 0;
  for (const auto& owned : baked.baker.Scene().surfaces) {
    const Surface& s = *owned;
    if (s.lightmapPage < 0 || (SectorOf(baked.lit.map, s) == sector) == others) continue;
    for (int i = 0; i < s.texelHeight; ++i)
      for (int j = 0; j < s.texelWidth; ++j)
        brightest = std::max(brightest, Texel(baked.baker, s, i, j));
  }
  return brightest;
}

// Where the lightmap shows world point p on a flat of `kind`: the texel of
// the flat whose polygon holds p, by the flat's own projection.
float FlatTexelAt(const Baked& baked, SurfaceKind kind, float x, float y) {
  for (const auto& owned : baked.baker.Scene().surfaces) {
    const Surface& s = *owned;
    if (s.kind != kind || s.lightmapPage < 0) continue;
    bool inside = true, anySign = false, positive = false;
    for (size_t k = 0; k < s.vertices.size(); ++k) {
      Vec3 a = s.vertices[k], b = s.vertices[(k + 1) % s.vertices.size()];
      float cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
      if (cross == 0) continue;
      if (!anySign) positive = cross > 0, anySign = true;
      inside = inside && (cross > 0) == positive;
    }
    if (!inside) continue;
    Vec3 offset = Vec3{x, y, s.vertices[0].z} - s.bounds.min;
    int j = std::clamp(int(std::lround(Dot(offset, s.projU))), 0, s.texelWidth - 1);
    int i = std::clamp(int(std::lround(Dot(offset, s.projV))), 0, s.texelHeight - 1);
    return Texel(baked.baker, s, i, j);
  }
  ADD_FAILURE() << "no flat at " << x << ", " << y;
  return 0;
}

// Two rooms 256 units square side by side, a light in the left one, with a
// wall between them or a closed door (a sector whose floor is its ceiling).
struct Partition {
  const char* name;
  int thickness;
  bool door;
};

void TwoRooms(Baked& baked, const Partition& p, int sampleSize, bool high) {
  const int gap = p.thickness;
  std::vector<Rect> rects = {{0, 0, 256, 256, {0, 128}}, {256 + gap, 0, 512 + gap, 256, {0, 128}}};
  if (p.door) rects.push_back({256, 0, 256 + gap, 256, {0, 0}});
  UdmfBuilder b = UdmfFromMap([&] {
    MapBuilder m = RectangleMap(rects);
    m.Thing({128, 128});
    return m;
  }());
  AddLight(b, 0, "400", "64");
  baked.lit = LightLumps(b.Lumps());
  Bake(baked, Options(high, sampleSize));
}

TEST(HighQualityBake, NoTexelOfTheDarkRoomSeesTheLightNextDoor) {
  const Partition partitions[] = {{"1-unit wall", 1, false},
                                  {"2-unit wall", 2, false},
                                  {"8-unit wall", 8, false},
                                  {"64-unit wall", 64, false},
                                  {"closed door", 16, true}};
  int defaultLeaks = 0;
  for (const Partition& p : partitions) {
    for (int q : {8, 16, 32}) {
      SCOPED_TRACE(std::string(p.name) + " at -Q " + std::to_string(q));
      for (bool high : {false, true}) {
        Baked baked;
        TwoRooms(baked, p, q, high);
        // The closed door's flats lie in its slot, where a bounce ray sees
        // only the backs of the walls: they must stay dark too.
        float lit = Brightest(baked, 0), dark = Brightest(baked, 0, true);
        ASSERT_GT(lit, 0.5f);
        if (high)
          EXPECT_LE(dark, lit / 1000.0f) << "the dark room gets " << dark << " of " << lit;
        else
          defaultLeaks += dark > lit / 1000.0f;
      }
    }
  }
  EXPECT_GT(defaultLeaks, 0) << "the fixture no longer shows the default's leak";
}

// A sunlit court (sky) with a doorway on its east side into a room that no
// direct light reaches: the sun shines toward +x, away from the doorway.
void CourtAndRoom(Baked& baked, bool high, Settings settings) {
  std::vector<Rect> rects = {{0, 0, 512, 512, {0, 256, "FLOOR4_8", kSky}},
                             {512, 224, 528, 288, {0, 96}},
                             {528, 0, 784, 512, {0, 128}}};
  baked.lit = LightLumps(UdmfFromMap(RectangleMap(rects)).Lumps());
  settings.highQuality = high;
  Bake(baked, settings);
}

struct BounceFigures {
  int texels = 0, black = 0, pairs = 0, jumps = 0;
};

// The room's floor texels whose centre sees the court's floor through the
// doorway: how many are black and how many pairs of neighbours differ by
// more than 2x.
BounceFigures BounceSmoothness(const Baked& baked) {
  BounceFigures f;
  const Vec3 court{448, 256, 8};
  for (const auto& owned : baked.baker.Scene().surfaces) {
    const Surface& s = *owned;
    if (s.kind != SurfaceKind::Floor || SectorOf(baked.lit.map, s) != 2) continue;
    auto sees = [&](int i, int j) {
      Vec3 c = s.worldOrigin + float(j) * s.stepU + float(i) * s.stepV;
      if (c.x < 536 || c.x > 776 || c.y < 8 || c.y > 504) return false;
      return !baked.baker.Scene().AnyHit(c + Vec3{0, 0, 1}, court);
    };
    for (int i = 0; i < s.texelHeight; ++i)
      for (int j = 0; j < s.texelWidth; ++j) {
        if (!sees(i, j)) continue;
        float here = Texel(baked.baker, s, i, j);
        ++f.texels;
        f.black += here == 0;
        for (auto [di, dj] : {std::pair{0, 1}, std::pair{1, 0}}) {
          if (i + di >= s.texelHeight || j + dj >= s.texelWidth || !sees(i + di, j + dj)) continue;
          float there = Texel(baked.baker, s, i + di, j + dj);
          ++f.pairs;
          f.jumps += std::max(here, there) > 2.0f * std::min(here, there);
        }
      }
  }
  return f;
}

TEST(HighQualityBake, TheBounceThroughADoorwayIsSmooth) {
  Settings settings = Options(false);
  Baked defaultBake, highBake;
  CourtAndRoom(defaultBake, false, settings);
  CourtAndRoom(highBake, true, settings);
  BounceFigures before = BounceSmoothness(defaultBake), after = BounceSmoothness(highBake);
  ASSERT_GT(after.texels, 500);
  EXPECT_LT(after.black * 100, after.texels) << after.black << " of " << after.texels << " black";
  EXPECT_LT(after.jumps * 50, after.pairs) << after.jumps << " of " << after.pairs << " pairs";
  // The default leaves 14% black and 14% of the pairs apart by more than 2x.
  EXPECT_GT(before.black * 20, before.texels) << "the default's black wedges are gone";
  EXPECT_GT(before.jumps * 20, before.pairs) << "the default's shafts are gone";
}

TEST(HighQualityBake, EveryProbeOfAnIndirectlyLitRoomSeesLight) {
  for (bool high : {false, true}) {
    Baked baked;
    CourtAndRoom(baked, high, Options(false));
    const BakedLightmap& b = baked.baker.Result();
    int probes = 0, black = 0;
    for (int index = 0; index < b.gridWidth * b.gridHeight; ++index) {
      const LightCell& cell = b.cells[size_t(index)];
      int cx = index % b.gridWidth + b.gridOriginX, cy = index / b.gridWidth + b.gridOriginY;
      for (int l = 0; l < cell.layerCount; ++l)
        for (int iy = 0; iy < 16; ++iy)
          for (int ix = 0; ix < 16; ++ix) {
            float x = float(cx * 1024 + 32 + 64 * ix), y = float(cy * 1024 + 32 + 64 * iy);
            float z = (float(cell.zStart + l) + 0.5f) * 64.0f;
            if (!(x > 528 && x < 784 && y > 0 && y < 512)) continue;
            bool open = z < 128;  // in the room, between its floor and ceiling
            if (!high && !open) continue;
            // Only the columns the cell lists are stored; the others are black.
            const auto stored = std::find(cell.columns.begin(), cell.columns.end(), iy * 16 + ix);
            const Vec3 v = stored == cell.columns.end()
                               ? Vec3{}
                               : cell.samples[size_t(l) * cell.columns.size() +
                                              size_t(stored - cell.columns.begin())];
            ++probes;
            black += v.x + v.y + v.z == 0;
          }
    }
    SCOPED_TRACE(high ? "high quality" : "default");
    ASSERT_GT(probes, 0);
    if (high)
      EXPECT_EQ(black, 0) << "of " << probes << " probes, above the ceiling included";
    else
      EXPECT_EQ(black, probes) << "the room's probes had direct light";
  }
}

// A box room with a light in the middle: the bottom row of each wall against
// the row above it, with the floor on the texel grid (the bottom row's
// centres lie on the floor) and 4 units above it (they lie under the floor).
TEST(HighQualityBake, WallBasesMatchTheRowAbove) {
  for (int floor : {0, 4}) {
    MapBuilder m = RectangleMap({{0, 0, 256, 256, {floor, floor + 128}}});
    m.Thing({128, 128});
    UdmfBuilder b = UdmfFromMap(m);
    AddLight(b, 0, "300", "64");
    for (bool high : {false, true}) {
      SCOPED_TRACE(std::string(high ? "high quality" : "default") + ", floor at " +
                   std::to_string(floor));
      Baked baked;
      baked.lit = LightLumps(b.Lumps());
      Bake(baked, Options(high));
      float worst = 1;
      for (const auto& owned : baked.baker.Scene().surfaces) {
        const Surface& s = *owned;
        if (!IsWall(s.kind)) continue;
        ASSERT_GE(s.texelHeight, 3);
        for (int j = 1; j + 1 < s.texelWidth; ++j) {
          float ratio = Texel(baked.baker, s, 0, j) / Texel(baked.baker, s, 1, j);
          worst = std::abs(std::log(ratio)) > std::abs(std::log(worst)) ? ratio : worst;
        }
      }
      if (high) {
        EXPECT_TRUE(worst >= 0.8f && worst <= 1.25f) << "bottom row at " << worst << " of the next";
      } else if (floor != 0) {
        EXPECT_LT(worst, 0.5f) << "the default's dark base is gone";
      }
    }
  }
}

// A triangular room whose corner at (512, 0) is 14 degrees sharp: the
// texels of the south wall next to that corner lie within a unit of the
// other wall, so the point pushed off the wall would lie behind it. They
// must take their neighbours' light instead of going black.
TEST(HighQualityBake, TexelsInASharpCornerKeepTheirNeighboursLight) {
  MapBuilder m;
  m.Polygon({{0, 0}, {0, 128}, {512, 0}}, {0, 128});
  m.Thing({128, 40});
  UdmfBuilder b = UdmfFromMap(m);
  AddLight(b, 0, "700", "64");
  Baked baked;
  baked.lit = LightLumps(b.Lumps());
  Bake(baked, Options(true));
  int rows = 0;
  for (const auto& owned : baked.baker.Scene().surfaces) {
    const Surface& s = *owned;
    if (!IsWall(s.kind) || s.Normal().y < 0.99f) continue;  // the south wall
    const int last = s.texelWidth - 1;
    for (int i = 0; i < s.texelHeight; ++i, ++rows) {
      float corner = Texel(baked.baker, s, i, last), next = Texel(baked.baker, s, i, last - 1);
      ASSERT_GT(next, 0.0f);
      EXPECT_GT(corner, 0.8f * next) << "row " << i;
    }
  }
  EXPECT_GT(rows, 0);
}

// A room 512 units square around a glowing pit 16 units deep, the pit in
// one sector or cut into four, or a pit of a quarter of the area.
void GlowingPit(Baked& baked, int half, bool cut) {
  const int c = 256, lo = c - half, hi = c + half;
  FixtureSector room{0, 160}, pit{-16, 160};
  std::vector<Rect> rects = {{0, 0, lo, 512, room},
                             {hi, 0, 512, 512, room},
                             {lo, 0, hi, lo, room},
                             {lo, hi, hi, 512, room}};
  if (cut) {
    for (auto [x1, y1] : {std::pair{lo, lo}, {c, lo}, {lo, c}, {c, c}})
      rects.push_back({x1, y1, x1 + half, y1 + half, pit});
  } else {
    rects.push_back({lo, lo, hi, hi, pit});
  }
  UdmfBuilder b = UdmfFromMap(RectangleMap(rects));
  for (size_t k = 4; k < rects.size(); ++k)
    b.Nth("sector", int(k))
        .Set("lightcolorfloor", "16777215")
        .Set("lightintensityfloor", "1.0")
        .Set("lightdistancefloor", "400");
  baked.lit = LightLumps(b.Lumps());
  Bake(baked, Options(true, 8, 0));
}

// The direct light the pit gives the room's ceiling, summed over a grid of
// points, so that the placement of the emitters' samples averages out.
float CeilingLight(const Baked& baked) {
  float sum = 0;
  for (float x = 16; x < 512; x += 32)
    for (float y = 16; y < 512; y += 32) sum += FlatTexelAt(baked, SurfaceKind::Ceiling, x, y);
  return sum;
}

TEST(HighQualityBake, GlowCountsByAreaNotBySubsectors) {
  Baked whole, cut, small;
  GlowingPit(whole, 64, false);
  GlowingPit(cut, 64, true);
  GlowingPit(small, 32, false);
  float one = CeilingLight(whole), four = CeilingLight(cut), quarter = CeilingLight(small);
  ASSERT_GT(one, 0.0f);
  EXPECT_NEAR(four / one, 1.0f, 0.02f);
  EXPECT_NEAR(quarter / one, 0.25f, 0.025f);
}

// Two sky courts joined along x = 512, the west one's sky 256 units higher:
// the textured upper wall between them is sky in the game. The sun shines
// toward +x, so without that the wall would shade a band of the west court.
TEST(HighQualityBake, AnUpperWallBetweenSkiesCastsNoShadowAndSkyHasNoTexels) {
  std::vector<Rect> rects = {{0, 0, 512, 512, {0, 512, "FLOOR4_8", kSky}},
                             {512, 0, 1024, 512, {0, 256, "FLOOR4_8", kSky}}};
  UdmfBuilder b = UdmfFromMap(RectangleMap(rects));
  for (bool high : {false, true}) {
    SCOPED_TRACE(high ? "high quality" : "default");
    Baked baked;
    baked.lit = LightLumps(b.Lumps());
    Bake(baked, Options(high, 16));
    float darkest = 1e30f;
    for (float x = 272; x <= 368; x += 16)
      for (float y = 32; y <= 192; y += 32)
        darkest = std::min(darkest, FlatTexelAt(baked, SurfaceKind::Floor, x, y));
    if (high) {
      EXPECT_GT(darkest, 0.85f) << "a shadow band under the upper wall";
      for (const auto& owned : baked.baker.Scene().surfaces)
        EXPECT_EQ(owned->lightmapPage == -1, owned->isSky) << int(owned->kind);
    } else {
      EXPECT_LT(darkest, 0.85f);
    }
  }
}

// The edge of a sun shadow, read from the lightmap as the midpoint between
// the last lit and the first shaded texel along a row or a column of the
// court's floor.
float ShadowEdge(const Baked& baked, bool alongX, float across) {
  for (const auto& owned : baked.baker.Scene().surfaces) {
    const Surface& s = *owned;
    if (s.kind != SurfaceKind::Floor) continue;
    int fixed = int(std::lround((across - (alongX ? s.bounds.min.y : s.bounds.min.x)) / 16.0f));
    int count = alongX ? s.texelWidth : s.texelHeight;
    for (int k = 1; k < count; ++k) {
      float before =
          alongX ? Texel(baked.baker, s, fixed, k - 1) : Texel(baked.baker, s, k - 1, fixed);
      float after = alongX ? Texel(baked.baker, s, fixed, k) : Texel(baked.baker, s, k, fixed);
      if (before > 0.5f && after < 0.5f)
        return (alongX ? s.bounds.min.x : s.bounds.min.y) + 16.0f * (float(k) - 0.5f);
    }
  }
  ADD_FAILURE() << "no shadow edge";
  return 0;
}

// A court 6028 units long: texel positions must not drift along it. The sun
// (0.45, 0.3, 0.9) reaches the sky 255 units above the traced points after
// 127.5 units along x and 85 along y, so the east wall's shadow starts at
// x = 5900.5 and the north wall's at y = 171.
TEST(HighQualityBake, SunShadowEdgesStayInPlaceAlongALongCourt) {
  UdmfBuilder b = UdmfFromMap(RectangleMap({{0, 0, 6028, 256, {0, 256, "FLOOR4_8", kSky}}}));
  for (bool high : {false, true}) {
    SCOPED_TRACE(high ? "high quality" : "default");
    Baked baked;
    baked.lit = LightLumps(b.Lumps());
    Bake(baked, Options(high, 16, 0));
    float east = ShadowEdge(baked, true, 64);
    EXPECT_NEAR(ShadowEdge(baked, false, 64), 171.0f, 8.0f) << "near end";
    EXPECT_NEAR(ShadowEdge(baked, false, 5760), 171.0f, 8.0f) << "far end";
    if (high)
      EXPECT_NEAR(east, 5900.5f, 8.0f);
    else
      EXPECT_GT(std::fabs(east - 5900.5f), 8.0f) << "the default no longer drifts";
  }
}

// A spot in the middle of a room, its cone 30 degrees wide: the wall it
// faces is lit and the wall a quarter turn clockwise from it is not.
TEST(HighQualityBake, SpotsShineWhereTheThingFaces) {
  struct Aim {
    int angle;
    int facedSide, sideSide;  // wall sides: 0 west, 1 north, 2 east, 3 south
  };
  for (Aim aim : {Aim{0, 2, 3}, Aim{90, 1, 2}, Aim{180, 0, 1}, Aim{270, 3, 0}}) {
    SCOPED_TRACE("angle " + std::to_string(aim.angle));
    MapBuilder m = RectangleMap({{0, 0, 256, 256, {0, 128}}});
    m.Thing({128, 128, aim.angle});
    UdmfBuilder b = UdmfFromMap(m);
    AddLight(b, 0, "300", "64");
    b.Nth("thing", 0).Set("lightouterangle", "30").Set("lightinnerangle", "20");
    Baked baked;
    baked.lit = LightLumps(b.Lumps());
    ASSERT_EQ(baked.lit.map.ThingLights.size(), 1u);
    Bake(baked, Options(true, 16, 0));
    float faced = 0, side = 0;
    for (const auto& owned : baked.baker.Scene().surfaces) {
      const Surface& s = *owned;
      if (!IsWall(s.kind)) continue;
      float brightest = 0;
      for (int i = 0; i < s.texelHeight; ++i)
        for (int j = 0; j < s.texelWidth; ++j)
          brightest = std::max(brightest, Texel(baked.baker, s, i, j));
      if (s.sourceIndex == aim.facedSide) faced = brightest;
      if (s.sourceIndex == aim.sideSide) side = brightest;
    }
    EXPECT_GT(faced, 0.2f);
    EXPECT_EQ(side, 0.0f);
  }
}

// Through the program: the same bytes for any thread count, and a lump that
// lists only the surfaces that hold texels.
TEST(HighQualityBake, ProgramOutputIsTheSameForAnyThreadCount) {
  TempDir dir;
  std::vector<Rect> rects = {{0, 0, 512, 512, {0, 256, "FLOOR4_8", kSky}},
                             {512, 224, 528, 288, {0, 96}},
                             {528, 0, 784, 512, {0, 128}}};
  MapBuilder m = RectangleMap(rects);
  m.Thing({600, 100});
  UdmfBuilder b = UdmfFromMap(m);
  AddLight(b, 0, "200", "48");
  WadBuilder().Add(b.Lumps()).WriteTo(dir.File("in.wad"));
  Bytes first;
  for (const char* threads : {"1", "3", "8"}) {
    ProgramResult r = RunProgram(
        {"-t", "-H", "-M", "2", "--bounces", "2", "-j", threads, "-o", "out.wad", "in.wad"},
        dir.path());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    Bytes bytes = ReadFile(dir.File("out.wad"));
    if (first.empty()) {
      first = bytes;
      const ReadWad out = ReadWadFile(dir.File("out.wad"));
      const DecodedLightmap d = DecodeLightmap(out.lumps[size_t(out.Find("LIGHTMAP"))].data);
      LitMap lit = LightLumps(b.Lumps());
      LitScene scene = BuildScene(lit.map);
      size_t drawn = 0;
      for (const auto& s : scene.scene->surfaces) drawn += !s->isSky;
      EXPECT_LT(drawn, scene.scene->surfaces.size()) << "the court has sky";
      EXPECT_EQ(d.surfaces.size(), drawn);
      continue;
    }
    EXPECT_TRUE(bytes == first) << "output differs with " << threads << " threads";
  }
}

}  // namespace
}  // namespace brennic::test
