// Floors and ceilings sloped by Plane_Align lines and by vertex heights on
// triangles: the planes against slopes worked out here from the geometry,
// the scene's flats on them, and the bake against the same slopes written
// out as plane keys.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "lightmap/half_float.h"
#include "lightmap/map_lookups.h"
#include "lightmap/scene_mesh.h"
#include "support/lit_map.h"
#include "support/map_builder.h"
#include "support/pipeline.h"
#include "support/udmf_builder.h"

namespace brennic::test {
namespace {

// z = z0 + gx * x + gy * y.
struct Slope {
  double z0 = 0, gx = 0, gy = 0;
  double At(double x, double y) const { return z0 + gx * x + gy * y; }
};

Slope Flat(double z) { return {z, 0, 0}; }

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

// The slope as a mapper writes it in keys: a*x + b*y + c*z + d = 0 with a
// unit normal facing up for a floor and down for a ceiling.
void SetPlaneKeys(UdmfBlock& sector, const std::string& prefix, Slope s, bool floor) {
  double sign = floor ? 1 : -1, length = std::sqrt(s.gx * s.gx + s.gy * s.gy + 1);
  sector.Set(prefix + "a", Number(-sign * s.gx / length))
      .Set(prefix + "b", Number(-sign * s.gy / length))
      .Set(prefix + "c", Number(sign / length))
      .Set(prefix + "d", Number(-sign * s.z0 / length));
}

void SetLight(UdmfBlock& thing, int height) {
  thing.Set("height", std::to_string(height))
      .Set("lightcolor", "16764057")  // 0xFFCC99
      .Set("lightintensity", "1.5")
      .Set("lightdistance", "480.0");
}

double HeightAt(const Plane& p, double x, double y) {
  return (double(p.d) - double(p.a) * x - double(p.b) * y) / double(p.c);
}

// The plane faces into the sector and lies on `s` over the square from
// (-64, 0) to (576, 512), which covers every fixture here.
void ExpectPlaneOn(const Plane& p, Slope s, bool floor) {
  EXPECT_EQ(p.c > 0, floor);
  for (double x : {-64.0, 128.0, 576.0})
    for (double y : {0.0, 300.0, 512.0}) EXPECT_NEAR(HeightAt(p, x, y), s.At(x, y), 1e-3);
}

// Two five-sided rooms meeting on the line x = 256, which runs from (256,
// 256) down to (256, 0) with its front side in room a (floor 0, ceiling 256)
// and its back side in room b (floor 64, ceiling 192). Each room's corner
// farthest from that line juts out beyond its two nearer ones: a's at (-64,
// 128), b's at (576, 128). A light hangs in each room.
struct TwoPentagons {
  MapBuilder m;
  int a = 0, b = 0;
  int join = 0;  // line index
  int wall = 0;  // a one-sided wall of a
};

TwoPentagons TwoPentagonRooms() {
  TwoPentagons r;
  MapBuilder& m = r.m;
  r.a = m.Sector({.floor = 0, .ceiling = 256});
  r.b = m.Sector({.floor = 64, .ceiling = 192});
  const int top = m.Vertex(256, 256), bottom = m.Vertex(256, 0);
  auto walls = [&](std::vector<std::pair<int, int>> points, int from, int to, int sector) {
    int previous = from;
    for (auto [x, y] : points) {
      int v = m.Vertex(x, y);
      m.Line(previous, v, m.Side(sector));
      previous = v;
    }
    return m.Line(previous, to, m.Side(sector));
  };
  r.wall = walls({{0, 0}, {-64, 128}, {0, 256}}, bottom, top, r.a);
  walls({{512, 256}, {576, 128}, {512, 0}}, top, bottom, r.b);
  r.join = m.Line(top, bottom, m.Side(r.a, "-"), m.Side(r.b, "-"));
  m.lines[size_t(r.join)].flags = 4;
  m.Thing({.x = 96, .y = 160, .type = 1});
  m.Thing({.x = 64, .y = 96, .type = 9800});
  m.Thing({.x = 448, .y = 160, .type = 9800});
  return r;
}

// Plane_Align on the join: argument 1 slopes a's floor up to b's floor at
// the line; argument 2 slopes b's ceiling down from a's ceiling at the line
// to its own at (576, 128).
const Slope kAlignedFloor{64.0 * 64 / 320, 64.0 / 320, 0};
const Slope kAlignedCeiling{256 + 64.0 * 256 / 320, -64.0 / 320, 0};

UdmfBuilder LitUdmf(const MapBuilder& m) {
  UdmfBuilder b = UdmfFromMap(m);
  for (int i = 1; i < b.Count("thing"); ++i) SetLight(b.Nth("thing", i), 48);
  return b;
}

UdmfBuilder AlignedByLine(const TwoPentagons& r) {
  UdmfBuilder b = LitUdmf(r.m);
  b.Nth("linedef", r.join).Set("special", "181").Set("arg0", "1").Set("arg1", "2");
  // A one-sided line has no other sector to align to.
  b.Nth("linedef", r.wall).Set("special", "181").Set("arg0", "1").Set("arg1", "1");
  return b;
}

UdmfBuilder AlignedByKeys(const TwoPentagons& r) {
  UdmfBuilder b = LitUdmf(r.m);
  SetPlaneKeys(b.Nth("sector", r.a), "floorplane_", kAlignedFloor, true);
  SetPlaneKeys(b.Nth("sector", r.b), "ceilingplane_", kAlignedCeiling, false);
  return b;
}

// The triangle (0, 0), (0, 512), (512, 0), floor 0 and ceiling 256, with
// zfloor 64 on its corner (512, 0) and zceiling 200 on its corner (0, 512).
MapBuilder Triangle() {
  MapBuilder m;
  m.Polygon({{0, 0}, {0, 512}, {512, 0}}, {.floor = 0, .ceiling = 256});
  m.Thing({.x = 64, .y = 64, .type = 1});
  m.Thing({.x = 160, .y = 128, .type = 9800});
  return m;
}
const Slope kTriangleFloor{0, 64.0 / 512, 0};
const Slope kTriangleCeiling{256, 0, -56.0 / 512};

UdmfBuilder TriangleByVertexHeights() {
  UdmfBuilder b = LitUdmf(Triangle());
  b.Nth("vertex", 2).Set("zfloor", "64.0");
  b.Nth("vertex", 1).Set("zceiling", "200.0");
  return b;
}

UdmfBuilder TriangleByKeys() {
  UdmfBuilder b = LitUdmf(Triangle());
  SetPlaneKeys(b.Nth("sector", 0), "floorplane_", kTriangleFloor, true);
  SetPlaneKeys(b.Nth("sector", 0), "ceilingplane_", kTriangleCeiling, false);
  return b;
}

// Every corner of the flats of `kind` over `sector` lies on `s`.
void ExpectFlatsOn(const LitMap& lit, SurfaceKind kind, int sector, Slope s) {
  LitScene scene = BuildScene(lit.map);
  int corners = 0;
  for (const auto& surface : scene.scene->surfaces) {
    if (surface->kind != kind || surface->controlSector >= 0 ||
        SubsectorSector(lit.map, surface->sourceIndex) != sector)
      continue;
    for (const Vec3& p : surface->vertices) {
      EXPECT_NEAR(p.z, s.At(p.x, p.y), 1e-3) << "at (" << p.x << ", " << p.y << ")";
      ++corners;
    }
  }
  EXPECT_GT(corners, 0);
}

DecodedLightmap Bake(const UdmfBuilder& b, const TempDir& dir, const std::string& tag) {
  const std::string wad = dir.File(tag + ".wad");
  WadBuilder().Add(b.Lumps()).WriteTo(wad);
  PipelineRun run = RunPipeline(wad, {"-Q", "8", "-S", "256"}, dir, tag);
  EXPECT_EQ(run.program.status, 0) << run.program.out << run.program.err;
  if (run.maps.size() != 1 || !run.maps[0].lightmap) {
    ADD_FAILURE() << tag << ": no lightmap";
    return {};
  }
  return *run.maps[0].lightmap;
}

// The same light where the two float values differ only by rounding: a
// half-float step or two, or a trace of light near black.
bool SameLight(float x, float y) {
  return std::fabs(x - y) <= 2e-3f * std::max(std::fabs(x), std::fabs(y)) + 1e-4f;
}

void ExpectSameLightmaps(const DecodedLightmap& x, const DecodedLightmap& y) {
  ASSERT_EQ(x.pageCount, y.pageCount);
  ASSERT_EQ(x.pageSize, y.pageSize);
  ASSERT_EQ(x.surfaces.size(), y.surfaces.size());
  ASSERT_EQ(x.coordinates.size(), y.coordinates.size());
  ASSERT_EQ(x.cells.size(), y.cells.size());
  for (size_t i = 0; i < x.surfaces.size(); ++i) {
    EXPECT_EQ(x.surfaces[i].kind, y.surfaces[i].kind) << "surface " << i;
    EXPECT_EQ(x.surfaces[i].sourceIndex, y.surfaces[i].sourceIndex) << "surface " << i;
    EXPECT_EQ(x.surfaces[i].page, y.surfaces[i].page) << "surface " << i;
  }
  for (size_t i = 0; i < x.coordinates.size(); ++i)
    EXPECT_NEAR(x.coordinates[i], y.coordinates[i], 1e-4) << "coordinate " << i;
  size_t texels = 0, differing = 0, lit = 0;
  for (size_t p = 0; p < x.pages.size(); ++p) {
    ASSERT_EQ(x.pages[p].size(), y.pages[p].size());
    for (size_t k = 0; k < x.pages[p].size(); ++k) {
      float u = HalfToFloat(x.pages[p][k]), v = HalfToFloat(y.pages[p][k]);
      ++texels;
      lit += u > 0.05f;
      if (!SameLight(u, v) && differing++ == 0)
        ADD_FAILURE() << "page " << p << " half " << k << ": " << u << " against " << v;
    }
  }
  EXPECT_EQ(differing, 0u) << "of " << texels;
  EXPECT_GT(lit, texels / 20) << "the lights reach the flats";
  for (size_t c = 0; c < x.cells.size(); ++c) {
    ASSERT_EQ(x.cells[c].samples.size(), y.cells[c].samples.size()) << "cell " << c;
    for (size_t k = 0; k < x.cells[c].samples.size(); ++k) {
      const Vec3 &u = x.cells[c].samples[k], &v = y.cells[c].samples[k];
      EXPECT_TRUE(SameLight(u.x, v.x) && SameLight(u.y, v.y) && SameLight(u.z, v.z))
          << "cell " << c << " sample " << k;
    }
  }
}

TEST(SectorSlopes, PlaneAlignSlopesTheFrontFloorAndTheBackCeilingThroughTheFarthestVertex) {
  TwoPentagons r = TwoPentagonRooms();
  LitMap lit = LightLumps(AlignedByLine(r).Lumps());
  const Sector& a = lit.map.SectorList[size_t(r.a)];
  const Sector& b = lit.map.SectorList[size_t(r.b)];
  ExpectPlaneOn(a.floorPlane, kAlignedFloor, true);
  ExpectPlaneOn(a.ceilingPlane, Flat(256), false);
  ExpectPlaneOn(b.floorPlane, Flat(64), true);
  ExpectPlaneOn(b.ceilingPlane, kAlignedCeiling, false);
  ExpectFlatsOn(lit, SurfaceKind::Floor, r.a, kAlignedFloor);
  ExpectFlatsOn(lit, SurfaceKind::Ceiling, r.b, kAlignedCeiling);
  ExpectFlatsOn(lit, SurfaceKind::Ceiling, r.a, Flat(256));
}

TEST(SectorSlopes, PlaneAlignBakesLikeTheSameSlopesGivenByKeys) {
  TwoPentagons r = TwoPentagonRooms();
  TempDir dir;
  ExpectSameLightmaps(Bake(AlignedByLine(r), dir, "line"), Bake(AlignedByKeys(r), dir, "keys"));
}

TEST(SectorSlopes, VertexHeightsSlopeATriangleThroughItsCorners) {
  LitMap lit = LightLumps(TriangleByVertexHeights().Lumps());
  ExpectPlaneOn(lit.map.SectorList[0].floorPlane, kTriangleFloor, true);
  ExpectPlaneOn(lit.map.SectorList[0].ceilingPlane, kTriangleCeiling, false);
  ExpectFlatsOn(lit, SurfaceKind::Floor, 0, kTriangleFloor);
  ExpectFlatsOn(lit, SurfaceKind::Ceiling, 0, kTriangleCeiling);
}

TEST(SectorSlopes, VertexHeightsBakeLikeTheSameSlopesGivenByKeys) {
  TempDir dir;
  ExpectSameLightmaps(Bake(TriangleByVertexHeights(), dir, "vertices"),
                      Bake(TriangleByKeys(), dir, "keys"));
}

// Which plane each rule leaves, case by case, on maps loaded as the program
// loads them.
TEST(SectorSlopes, WhereEachRuleAppliesAndWhichWins) {
  struct Expected {
    int sector;
    bool floor;
    Slope slope;
  };
  struct Case {
    const char* name;
    std::function<std::vector<Lump>()> lumps;
    std::vector<Expected> planes;
  };
  const TwoPentagons r = TwoPentagonRooms();
  auto aligned = [&](const char* nameSpace, const char* arg0, const char* arg1) {
    UdmfBuilder b = UdmfFromMap(r.m, nameSpace);
    b.Nth("linedef", r.join).Set("special", "181").Set("arg0", arg0).Set("arg1", arg1);
    return b;
  };
  const std::vector<Expected> allFlat = {{r.a, true, Flat(0)},
                                         {r.a, false, Flat(256)},
                                         {r.b, true, Flat(64)},
                                         {r.b, false, Flat(192)}};
  // The triangle of Triangle() next to the triangle (0, 512), (512, 512),
  // (512, 0), floor 32 and ceiling 224, across its long side, whose front
  // side is in the first triangle.
  MapBuilder pair;
  pair.Polygon({{0, 0}, {0, 512}, {512, 0}}, {.floor = 0, .ceiling = 256});
  const int q = pair.Sector({.floor = 32, .ceiling = 224});
  const int corner = pair.Vertex(512, 512);
  pair.Line(1, corner, pair.Side(q));
  pair.Line(corner, 2, pair.Side(q));
  pair.lines[1].back = pair.Side(q, "-");
  pair.lines[1].flags = 4;
  pair.sides[size_t(pair.lines[1].front)].mid = "-";
  pair.Thing({.x = 64, .y = 64, .type = 1});
  auto pairAligned = [&](const char* arg0, const char* arg1) {
    UdmfBuilder b = UdmfFromMap(pair);
    b.Nth("linedef", 1).Set("special", "181").Set("arg0", arg0).Set("arg1", arg1);
    b.Nth("vertex", 2).Set("zfloor", "64.0");
    return b.Lumps();
  };
  // Plane_Align of triangle 0's ceiling: the long side at q's ceiling, the
  // corner (0, 0) at its own. The zfloor at (512, 0) slopes q's floor too.
  const Slope pairCeiling{256, -32.0 / 512, -32.0 / 512};
  const Slope qFloor{64, 0, -32.0 / 512};
  MapBuilder hexen = r.m;
  hexen.lines[size_t(r.join)].special = 181;
  hexen.lines[size_t(r.join)].args = {1, 2, 0, 0, 0};
  // Without b's walls the join, now line 4, is b's only line: no vertex of
  // b lies off it.
  MapBuilder lone = r.m;
  lone.lines.erase(lone.lines.begin() + 4, lone.lines.begin() + 8);
  const Case cases[] = {
      {"zdoom lines slope",
       [&] { return aligned("\"zdoom\"", "1", "2").Lumps(); },
       {{r.a, true, kAlignedFloor}, {r.b, false, kAlignedCeiling}, {r.b, true, Flat(64)}}},
      {"argument 2 for the floor slopes the back floor, 1 for the ceiling the front ceiling",
       [&] { return aligned("\"zdoom\"", "2", "1").Lumps(); },
       // b's floor: the line at a's floor 0, (576, 128) at 64; a's ceiling:
       // the line at b's ceiling 192, (-64, 128) at 256.
       {{r.b, true, {-256.0 * 64 / 320, 64.0 / 320, 0}},
        {r.a, false, {192 + 64.0 * 256 / 320, -64.0 / 320, 0}},
        {r.a, true, Flat(0)}}},
      {"a binary Hexen map slopes too",
       [&] { return hexen.HexenLumps(); },
       {{r.a, true, kAlignedFloor}, {r.b, false, kAlignedCeiling}}},
      {"arguments 0 and 3 slope nothing", [&] { return aligned("\"zdoom\"", "0", "3").Lumps(); },
       allFlat},
      {"ZDoomTranslated carries no Plane_Align",
       [&] { return aligned("\"ZDoomTranslated\"", "1", "2").Lumps(); }, allFlat},
      {"a one-sided line changes nothing",
       [&] {
         UdmfBuilder b = UdmfFromMap(r.m);
         b.Nth("linedef", r.wall).Set("special", "181").Set("arg0", "1").Set("arg1", "1");
         return b.Lumps();
       },
       allFlat},
      {"no vertex of the sloped sector off the line",
       [&] {
         UdmfBuilder b = UdmfFromMap(lone);
         b.Nth("linedef", 4).Set("special", "181").Set("arg0", "2").Set("arg1", "2");
         return b.Lumps();
       },
       {{r.b, true, Flat(64)}, {r.b, false, Flat(192)}}},
      {"all four plane keys keep their plane",
       [&] {
         UdmfBuilder b = aligned("\"zdoom\"", "1", "2");
         SetPlaneKeys(b.Nth("sector", r.a), "floorplane_", Flat(8), true);
         SetPlaneKeys(b.Nth("sector", r.b), "ceilingplane_", Flat(150), false);
         return b.Lumps();
       },
       {{r.a, true, Flat(8)}, {r.b, false, Flat(150)}}},
      {"three of the four keys do not",
       [&] {
         UdmfBuilder b = aligned("\"zdoom\"", "1", "0");
         SetPlaneKeys(b.Nth("sector", r.a), "floorplane_", Flat(8), true);
         b.Nth("sector", r.a).Remove("floorplane_b");
         return b.Lumps();
       },
       {{r.a, true, kAlignedFloor}}},
      {"vertex heights win over Plane_Align on the same floor; the ceiling still aligns",
       [&] { return pairAligned("1", "1"); },
       {{0, true, kTriangleFloor}, {0, false, pairCeiling}, {q, true, qFloor}}},
      {"a vertex height on a four-sided sector slopes nothing",
       [&] {
         UdmfBuilder b = UdmfFromMap(r.m);
         b.Nth("vertex", 0).Set("zfloor", "40.0");
         return b.Lumps();
       },
       allFlat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadedMap loaded = LoadFixture(c.lumps());
    for (const Expected& e : c.planes) {
      SCOPED_TRACE("sector " + std::to_string(e.sector) + (e.floor ? " floor" : " ceiling"));
      const Sector& s = loaded.map.SectorList.at(size_t(e.sector));
      ExpectPlaneOn(e.floor ? s.floorPlane : s.ceilingPlane, e.slope, e.floor);
    }
  }
}

}  // namespace
}  // namespace brennic::test
