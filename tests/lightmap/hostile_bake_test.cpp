// The bake under hostile input: plane and light keys that would give NaN or
// endless work, geometry too large to lay out, light past the half-float
// range, a lump too large for its format or the machine, 3D floors named
// over and over. Each fixture is a small map built in code; each run must
// end with a sound LIGHTMAP (every value finite, no two rectangles sharing
// a texel) or with a clean failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "lightmap/atlas.h"
#include "lightmap/bake_limits.h"
#include "lightmap/half_float.h"
#include "lightmap/light_model.h"
#include "lightmap/lightmap_baker.h"
#include "lightmap/map_lookups.h"
#include "lightmap/prepare_lighting.h"
#include "lightmap/texel_layout.h"
#include "output/lightmap_decoder.h"
#include "support/hostile_maps.h"
#include "support/lit_map.h"
#include "support/map_builder.h"
#include "support/run_program.h"
#include "support/udmf_builder.h"
#include "support/wad_builder.h"

namespace brennic::test {
namespace {

struct BakeRun {
  ProgramResult run;
  DecodedLightmap lightmap;  // when the run wrote one
  bool hasLightmap = false;
};

BakeRun RunBake(const UdmfBuilder& udmf, std::vector<std::string> options = {}) {
  TempDir dir;
  WadBuilder().Add(udmf.Lumps()).WriteTo(dir.File("in.wad"));
  options.insert(options.begin(), "-t");
  options.insert(options.end(), {"-o", "out.wad", "in.wad"});
  BakeRun r;
  r.run = RunProgram(options, dir.path());
  if (r.run.status != 0) return r;
  const ReadWad out = ReadWadFile(dir.File("out.wad"));
  const int lump = out.Find("LIGHTMAP");
  if (lump < 0) return r;
  r.lightmap = DecodeLightmap(out.lumps[size_t(lump)].data);
  r.hasLightmap = true;
  return r;
}

// Every probe, texel and coordinate finite; returns the brightest value.
float ExpectFiniteLump(const DecodedLightmap& d) {
  float brightest = 0;
  for (const DecodedLightCell& cell : d.cells)
    for (const Vec3& c : cell.samples)
      for (float v : {c.x, c.y, c.z}) {
        EXPECT_TRUE(std::isfinite(v)) << "probe " << v;
        brightest = std::max(brightest, v);
      }
  for (const std::vector<uint16_t>& page : d.pages)
    for (uint16_t h : page) {
      const float v = HalfToFloat(h);
      if (!std::isfinite(v)) {
        ADD_FAILURE() << "texel " << v;
        return brightest;
      }
      brightest = std::max(brightest, v);
    }
  for (float c : d.coordinates) EXPECT_TRUE(std::isfinite(c)) << "coordinate " << c;
  return brightest;
}

// No texel of any page belongs to two placed surfaces, and every rectangle
// lies on its page.
void ExpectNoOverlap(const LightmapBaker& baker) {
  std::vector<std::vector<int32_t>> owner(
      size_t(int32_t(baker.Result().pages.size())),
      std::vector<int32_t>(size_t(baker.Result().pageSize) * size_t(baker.Result().pageSize), -1));
  for (size_t n = 0; n < baker.Scene().surfaces.size(); ++n) {
    const Surface& s = *baker.Scene().surfaces[n];
    if (s.lightmapPage == -1) continue;
    ASSERT_TRUE(s.lightmapPage >= 0 && s.lightmapPage < int32_t(baker.Result().pages.size()));
    ASSERT_TRUE(s.atlasX >= 0 && s.atlasY >= 0 && s.texelWidth >= 1 && s.texelHeight >= 1 &&
                s.atlasX + s.texelWidth <= baker.Result().pageSize &&
                s.atlasY + s.texelHeight <= baker.Result().pageSize)
        << "surface " << n;
    for (int32_t y = s.atlasY; y < s.atlasY + s.texelHeight; ++y)
      for (int32_t x = s.atlasX; x < s.atlasX + s.texelWidth; ++x) {
        int32_t& at =
            owner[size_t(s.lightmapPage)][size_t(y) * size_t(baker.Result().pageSize) + x];
        ASSERT_EQ(at, -1) << "surfaces " << at << " and " << n << " share a texel";
        at = int32_t(n);
      }
  }
}

// Faults 1 to 3: a glowing floor on a near-vertical slope cut forever; a
// near-vertical ceiling made walls 1e11 units tall and overlapping
// rectangles; planes of no normal gave NaN texels and coordinates.
TEST(HostileBake, UnusablePlanesAreBakedFlatWithOneLine) {
  const struct {
    const char* name;
    const char* plane;  // "floorplane_" or "ceilingplane_"
    std::vector<std::string> abcd;
    std::vector<std::string> options;
  } cases[] = {
      {"steep glowing floor", "floorplane_", {"0", "1", "0.000001", "0"}, {}},
      {"steeper glowing floor", "floorplane_", {"0", "1", "0.0001", "0"}, {}},
      {"near-vertical ceiling", "ceilingplane_", {"1000000000", "0", "-1", "128"}, {}},
      {"near-vertical ceiling, small pages",
       "ceilingplane_",
       {"1000000000", "0", "-1", "128"},
       {"-Q", "128", "-S", "16"}},
      {"all zero", "floorplane_", {"0", "0", "0", "0"}, {}},
      {"c = 0", "ceilingplane_", {"0.5", "0", "0", "-100"}, {}},
      {"a of 1e19", "floorplane_", {"1e19", "0", "1", "0"}, {}},
      {"infinite a", "floorplane_", {"1e400", "0", "1", "0"}, {}},
      {"far away", "floorplane_", {"0", "0", "1", "-1e9"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UdmfBuilder udmf = LitRoom();
    UdmfBlock& sector = udmf.Nth("sector", 0);
    SetPlane(sector, c.plane, c.abcd);
    sector.Set("lightcolorfloor", "65280").Set("lightdistancefloor", "200");
    BakeRun r = RunBake(udmf, c.options);
    ASSERT_EQ(r.run.status, 0) << r.run.out << r.run.err;
    const std::string which = std::string(c.plane) == "floorplane_" ? "floor" : "ceiling";
    EXPECT_NE(r.run.err.find("brennic: MAP01: sector 0 has an unusable " + which +
                             " plane; it is baked flat\n"),
              std::string::npos)
        << r.run.err;
    ASSERT_TRUE(r.hasLightmap);
    EXPECT_GT(ExpectFiniteLump(r.lightmap), 0.0f);
  }
}

// The bound between a steep plane and an unusable one: a rise of 256 units
// per unit of run, and a plane that passes within 65536 units of the origin.
TEST(HostileBake, PlaneBoundsKeepEverySlopeAMapCanHold) {
  const struct {
    Plane plane;
    bool kept;
  } cases[] = {
      {{0, 0, 1, 0}, true},        {{255, 0, 1, 0}, true},   {{0, -255, 1, 0}, true},
      {{257, 0, 1, 0}, false},     {{0, 0, 1, 65536}, true}, {{0, 0, 1, 65537}, false},
      {{0, 0, -2, -131072}, true},  // the bounds scale with the normal
      {{0, 0, 1, NAN}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.plane.a << " " << c.plane.b << " " << c.plane.c << " " << c.plane.d);
    MapData map;
    map.SectorList.resize(1);
    map.SectorList[0].floorheight = 24;
    map.SectorList[0].ceilingheight = 96;
    map.SectorList[0].floorPlane = c.plane;
    map.SectorList[0].ceilingPlane = {0, 0, -1, -96};
    testing::internal::CaptureStderr();
    {
      StdoutCapture quiet;
      PrepareLighting(map, "MAP07");
    }
    const std::string err = testing::internal::GetCapturedStderr();
    const Plane& p = map.SectorList[0].floorPlane;
    if (c.kept) {
      EXPECT_EQ(err, "");
      EXPECT_TRUE(p.a == c.plane.a && p.b == c.plane.b && p.c == c.plane.c && p.d == c.plane.d);
    } else {
      EXPECT_EQ(err, "brennic: MAP07: sector 0 has an unusable floor plane; it is baked flat\n");
      EXPECT_TRUE(p.a == 0 && p.b == 0 && p.c == 1 && p.d == 24);
    }
  }
}

// Fault 3: the control sector of a 3D floor with a zero plane.
TEST(HostileBake, UnusableControlSectorPlaneIsBakedFlat) {
  UdmfBuilder udmf = ThreeDFloorRooms(1);
  SetPlane(udmf.Nth("sector", 1), "ceilingplane_", {"0", "0", "0", "0"});
  BakeRun r = RunBake(udmf);
  ASSERT_EQ(r.run.status, 0) << r.run.out << r.run.err;
  EXPECT_NE(r.run.err.find("brennic: MAP01: sector 1 has an unusable ceiling plane; it is baked "
                           "flat\n"),
            std::string::npos)
      << r.run.err;
  ASSERT_TRUE(r.hasLightmap);
  ExpectFiniteLump(r.lightmap);
  int floors3D = 0;
  for (const DecodedLightmapSurface& s : r.lightmap.surfaces) floors3D += s.controlSector == 1;
  EXPECT_GT(floors3D, 0) << "the 3D floor is still baked";
}

// Fault 3: cone angles, intensity and distance that read as NaN or infinity.
TEST(HostileBake, UnusableLightsAreDroppedWithOneLine) {
  const struct {
    const char* block;
    const char* key;
    const char* value;
    const char* line;  // what standard error names
  } cases[] = {
      {"thing", "lightinnerangle", "nan", "thing 0 has an unusable light"},
      {"thing", "lightouterangle", "1e400", "thing 0 has an unusable light"},
      {"thing", "lightintensity", "1e400", "thing 0 has an unusable light"},
      {"thing", "lightdistance", "1e39", "thing 0 has an unusable light"},
      {"linedef", "lightintensity", "1e400", "line 2 has an unusable light"},
      {"sector", "lightintensityceiling", "-1e400", "sector 0 has an unusable ceiling light"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.block) + " " + c.key + " = " + c.value);
    UdmfBuilder udmf = LitRoom();
    // A blue light: 0 in red times an infinite intensity was NaN.
    udmf.Nth("thing", 0).Set("lightcolor", "255");
    udmf.Nth("linedef", 2).Set("lightdistance", "200");
    udmf.Nth("sector", 0).Set("lightdistanceceiling", "200");
    udmf.Nth(c.block, 0 + (std::string(c.block) == "linedef" ? 2 : 0)).Set(c.key, c.value);
    BakeRun r = RunBake(udmf);
    ASSERT_EQ(r.run.status, 0) << r.run.out << r.run.err;
    EXPECT_NE(r.run.err.find(std::string("brennic: MAP01: ") + c.line + "; it is dropped\n"),
              std::string::npos)
        << r.run.err;
    ASSERT_TRUE(r.hasLightmap);
    EXPECT_GT(ExpectFiniteLump(r.lightmap), 0.0f) << "the other lights still shine";
  }
}

// Fault 4: texels above 65,504 became infinities, and the bounce spread them.
TEST(HostileBake, LightPastTheLargestHalfIsWrittenAsTheLargestHalf) {
  UdmfBuilder udmf = LitRoom();
  udmf.Nth("thing", 0).Set("lightintensity", "1e9");
  BakeRun r = RunBake(udmf);
  ASSERT_EQ(r.run.status, 0) << r.run.out << r.run.err;
  ASSERT_TRUE(r.hasLightmap);
  EXPECT_EQ(ExpectFiniteLump(r.lightmap), 65504.0f);
}

// Fault 2 below the plane check: a surface whose box is too large for the
// texel counts gets no texels, and the others keep rectangles of their own.
TEST(HostileBake, SurfaceTooLargeToLayOutGetsNoTexels) {
  Surface wall;
  wall.plane = {1, 0, 0, 0};
  wall.vertexCount = 4;
  wall.vertices = {{0, 0, 0}, {0, 64, 0}, {0, 0, 1e11f}, {0, 64, 1e11f}};
  wall.kind = SurfaceKind::MiddleWall;
  EXPECT_FALSE(LayoutSurface(wall, 1, 64, 64));
  EXPECT_EQ(wall.texelWidth, 0);
  EXPECT_EQ(wall.texelHeight, 0);
  wall.vertices[3].z = NAN;
  EXPECT_FALSE(LayoutSurface(wall, 16, 64, 64));
  wall.vertices[2].z = wall.vertices[3].z = 1e6f;  // tall, but it fits the counts
  EXPECT_TRUE(LayoutSurface(wall, 1, 64, 64));
  EXPECT_EQ(wall.texelHeight, 64);

  // Twelve healthy rooms and one whose ceiling was made absurd after the
  // plane check (as a later step could): the bake places the twelve apart.
  MapBuilder m;
  for (int k = 0; k < 13; ++k) m.Room(k * 256, 0, k * 256 + 192, 192);
  LitMap lit = LightLumps(UdmfFromMap(m).Lumps());
  lit.map.SectorList[6].ceilingPlane = {1, 0, -1e-9f, 0};
  for (int sample : {16, 128}) {
    SCOPED_TRACE(sample);
    LightmapBaker baker;
    Settings settings;
    settings.lightmapSampleSize = sample;
    settings.lightmapSize = 16;
    const std::string out = BakeQuietly(baker, lit.map, sample, 16, settings);
    EXPECT_NE(out.find("is too large to lay out; it gets no texels\n"), std::string::npos);
    ExpectNoOverlap(baker);
    int placed = 0;
    for (const auto& s : baker.Scene().surfaces) placed += s->lightmapPage != -1;
    EXPECT_GT(placed, 12 * 6);
  }
}

TEST(HostileBake, AtlasRefusesRectanglesNoPageCanHold) {
  LightmapAtlas atlas;
  atlas.pageWidth = atlas.pageHeight = 8;
  atlas.AddPage();
  int32_t x = 0, y = 0, page = 0;
  ASSERT_TRUE(atlas.AllocateRect(3, 2, x, y, page));
  const PageSkyline before = atlas.skylines[0];
  for (auto [w, h] : {std::pair{1, INT_MIN}, {1, 0}, {9, 1}, {1, 9}, {INT_MIN, 1}, {0, 1}}) {
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    EXPECT_FALSE(atlas.AllocateRect(w, h, x, y, page));
    EXPECT_EQ(page, -1);
    EXPECT_EQ(atlas.skylines[0], before);
  }
}

// Fault 1 inside the cut: past 2^28 the middle of a 64-unit span rounds
// onto a vertex, so one side got the whole polygon back, forever.
TEST(HostileBake, SplitPieceStopsWhereACutWouldNotShrinkAPiece) {
  const float far = 536870912.0f;  // 2^29: floats 64 apart
  std::vector<Vec3> polygon = {{far, 0, 0}, {far + 64, 0, 0}, {far + 64, 8, 0}, {far, 8, 0}};
  std::vector<std::vector<Vec3>> pieces;
  EXPECT_FALSE(SplitPiece(polygon, 16, pieces));
  EXPECT_TRUE(pieces.empty());
  // Near the origin the same polygon is cut in four.
  for (Vec3& p : polygon) p.x -= far;
  EXPECT_TRUE(SplitPiece(polygon, 16, pieces));
  EXPECT_EQ(pieces.size(), 4u);
}

// Fault 5: glowing walls on a steep slope made 16.7 M samples per column.
TEST(HostileBake, EmitterSamplesAreCappedWithAWiderSpacing) {
  Surface flat;
  flat.kind = SurfaceKind::Floor;
  flat.vertexCount = 4;
  flat.vertices = {{0, 0, 0}, {0, 8192, 0}, {8192, 8192, 0}, {8192, 0, 0}};
  // 512 x 512 pieces at 16 units pass the cap; at 32 it is met exactly.
  std::vector<Vec3> samples = EmitterSamples(flat);
  EXPECT_EQ(samples.size(), kMaxEmitterSamples);
  float lowest = 1e30f;
  for (Vec3 p : samples) lowest = std::min(lowest, p.x);
  EXPECT_FLOAT_EQ(lowest, 16.0f) << "the middle of a 32-unit piece";

  Surface wall;
  wall.kind = SurfaceKind::MiddleWall;
  wall.vertexCount = 4;
  wall.vertices = {{0, 0, 0}, {8192, 0, 0}, {0, 0, 16777216.0f}, {8192, 0, 16777216.0f}};
  samples = EmitterSamples(wall);
  EXPECT_LE(samples.size(), kMaxEmitterSamples);
  EXPECT_GT(samples.size(), kMaxEmitterSamples / 4);

  flat.vertices = {{0, 0, 0}, {0, 1024, 0}, {1024, 1024, 0}, {1024, 0, 0}};
  EXPECT_EQ(EmitterSamples(flat).size(), 64u * 64u) << "below the cap the spacing stays 16";
}

// Fault 5: a room from -32768 to 32767 high and 30,000 units square baked
// for 46 s at 2.8 GB before the lump's limit stopped it.
TEST(HostileBake, TallRoomFailsBeforeTracing) {
  BakeRun r = RunBake(TallRoom());
  EXPECT_EQ(r.run.status, 20);
  EXPECT_NE(r.run.out.find("Lightmap too large: the LIGHTMAP lump would hold "), std::string::npos)
      << r.run.out;
  EXPECT_EQ(r.run.out.find("Tracing surfaces"), std::string::npos) << "nothing was traced";
  EXPECT_EQ(r.run.out.find("cells done"), std::string::npos) << "nothing was traced";
}

// Fault 5: 2,000 thin diagonal sectors reached 7.2 GB in 6 s, each flat
// taking the texel grid of its box.
TEST(HostileBake, SliverSectorsFailBeforeTracing) {
  BakeRun r = RunBake(SliverSectors(2000));
  EXPECT_EQ(r.run.status, 20);
  EXPECT_NE(r.run.out.find("Lightmap too large: "), std::string::npos) << r.run.out;
  EXPECT_EQ(r.run.out.find("cells done"), std::string::npos) << "nothing was traced";
}

// Only the columns that hold a probe keep them: here the columns that lie
// in a closed door (floor and ceiling at 0). The lump still holds all 256
// columns of the cell, black where nothing was stored.
TEST(HostileBake, ProbesAreStoredOnlyForColumnsThatHoldThem) {
  RoomRow row = RoomsInARow({0, 512, 1024}, {{0, 128}, {0, 0}});
  row.m.Thing({256, 128});
  UdmfBuilder udmf = UdmfFromMap(row.m);
  udmf.Nth("thing", 0).Set("lightdistance", "300").Set("height", "64");
  LitMap lit = LightLumps(udmf.Lumps());
  LightmapBaker baker;
  BakeQuietly(baker, lit.map, 128, 16);
  ASSERT_EQ(baker.Result().cells.size(), 1u);
  const LightCell& cell = baker.Result().cells[0];
  ASSERT_EQ(cell.layerCount, 2);
  std::vector<uint8_t> open;
  for (int column = 0; column < 256; ++column) {
    const int32_t x = 32 + 64 * (column % 16), y = 32 + 64 * (column / 16);
    if (SubsectorSector(lit.map, FindSubsector(lit.map, x, y)) == row.sectors[0])
      open.push_back(uint8_t(column));
  }
  ASSERT_GT(open.size(), 0u);
  ASSERT_LT(open.size(), 256u);
  EXPECT_EQ(cell.columns, open);
  EXPECT_EQ(cell.samples.size(), 2 * open.size());
  EXPECT_EQ(MeasureBake(baker).storedSamples, 2 * open.size());

  BakeRun r = RunBake(udmf);
  ASSERT_TRUE(r.hasLightmap);
  const DecodedLightCell& written = r.lightmap.cells[0];
  ASSERT_EQ(written.samples.size(), 2u * 256u);
  for (int l = 0; l < 2; ++l) {
    for (int column = 0; column < 256; ++column) {
      const Vec3 probe = written.samples[size_t(l) * 256 + size_t(column)];
      const auto at = std::find(open.begin(), open.end(), column);
      const size_t k = size_t(at - open.begin());
      const Vec3 expected = at == open.end() ? Vec3{} : cell.samples[size_t(l) * open.size() + k];
      ASSERT_TRUE(probe.x == expected.x && probe.y == expected.y && probe.z == expected.z)
          << "layer " << l << " column " << column;
    }
  }
}

// The memory the passes need is held against what the machine has; a
// binary map, which carries no lump, is held to the memory only.
TEST(HostileBake, BakeThatNeedsMoreMemoryThanTheMachineFailsEarly) {
  MapBuilder m;
  m.Room(0, 0, 512, 512);
  LitMap lit = LightLumps(UdmfFromMap(m).Lumps());
  LightmapBaker baker;
  BakeQuietly(baker, lit.map, 16, 64);
  const BakeSize size = MeasureBake(baker);
  EXPECT_EQ(size.contentBytes,
            LightmapContentSize(baker.Result().cells.size(), 256 * 2, size.surfaces,
                                size.coordinates, 64, size.pages));
  EXPECT_NO_THROW(CheckBakeFits(baker, size.memoryBytes));
  try {
    CheckBakeFits(baker, size.memoryBytes - 1);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()),
              "Lightmap too large: the bake would need " + std::to_string(size.memoryBytes) +
                  " bytes of memory, the machine has " + std::to_string(size.memoryBytes - 1));
  }
}

// Fault 6: 3,000 lines naming one control sector made 3,000 copies of its
// surfaces; a room that was its own control sector vanished.
TEST(HostileBake, ControlSectorIsLinkedOncePerTarget) {
  auto surfaces = [](int lines, bool ownTarget) {
    LitMap lit = LightLumps(ThreeDFloorRooms(lines, ownTarget).Lumps());
    return ConsoleCount(BuildScene(lit.map).out, "Surfaces total: ");
  };
  const int none = surfaces(0, false), one = surfaces(1, false);
  EXPECT_NE(one, none) << "one line makes the 3D floor (and hides its control room)";
  EXPECT_EQ(surfaces(300, false), one);
  EXPECT_EQ(surfaces(1, true), none) << "a line whose control sector is its target makes nothing";
}

// Fault 7: the int32 ray counters printed "Texels traced: -1859649536". A
// dropped bake (a binary map's) counts its bounce rays without tracing
// them, so one-unit texels over seventeen big rooms pass 2^31 at once.
TEST(HostileBake, CountersPrintTheirTrueValuePast2To31) {
  MapBuilder m;
  for (int k = 0; k < 17; ++k) m.Room(k * 1100, 0, k * 1100 + 1024, 1024);
  LitMap lit = LightLumps(m.DoomLumps());
  LightmapBaker baker;
  baker.keepResult = false;
  const std::string out = BakeQuietly(baker, lit.map, 1, 1024);
  int64_t texels = 0;
  for (const auto& s : baker.Scene().surfaces) texels += int64_t(s->texelWidth) * s->texelHeight;
  EXPECT_GT(baker.Timings().indirectTraced, int64_t(1) << 31);
  EXPECT_EQ(baker.Timings().indirectTraced % texels, 0) << "every texel counts its rays";
  EXPECT_NE(out.find("Texels traced: " + std::to_string(baker.Timings().indirectTraced) + " \n"),
            std::string::npos)
      << out.substr(out.size() > 300 ? out.size() - 300 : 0);
}

}  // namespace
}  // namespace brennic::test
