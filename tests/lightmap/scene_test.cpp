// The surface builder on small maps made in code: which walls and flats a
// map gives, their corners, normals and kinds, the triangle soup and the
// console lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "lightmap/map_lookups.h"
#include "lightmap/scene_mesh.h"
#include "lightmap/texel_layout.h"
#include "support/fixture_map.h"
#include "support/lit_map.h"
#include "support/map_builder.h"
#include "support/udmf_builder.h"

namespace brennic::test {
namespace {

// One Newton step of the fast inverse square root leaves under 0.2% error.
constexpr float kNormalTolerance = 2e-3f;

struct Scene {
  LitMap lit;
  LitScene scene;

  const std::vector<std::unique_ptr<Surface>>& surfaces() const { return scene.scene->surfaces; }
  // Surfaces of `kind` from side or subsector `source` (-1: any).
  std::vector<const Surface*> Find(SurfaceKind kind, int source = -1) const {
    std::vector<const Surface*> found;
    for (const auto& s : surfaces())
      if (s->kind == kind && (source < 0 || s->sourceIndex == source)) found.push_back(s.get());
    return found;
  }
  // Flats of `kind` over subsectors of `sector`, with control sector `control`.
  std::vector<const Surface*> Flats(SurfaceKind kind, int sector, int control = -1) const {
    std::vector<const Surface*> found;
    for (const Surface* s : Find(kind))
      if (SubsectorSector(lit.map, s->sourceIndex) == sector && s->controlSector == control)
        found.push_back(s);
    return found;
  }
};

Scene BuildMapData(MapData map) {
  Scene s{LightMapData(std::move(map)), {}};
  s.scene = BuildScene(s.lit.map);
  return s;
}

Scene Build(const MapBuilder& m, const std::function<void(MapData&)>& edit = {}) {
  MapData map = ToMapData(m, true);
  if (edit) edit(map);
  return BuildMapData(std::move(map));
}

Vec3 V(float x, float y, float z) { return {x, y, z}; }

void ExpectCorners(const Surface& s, const std::vector<Vec3>& corners) {
  ASSERT_EQ(s.vertexCount, int(corners.size()));
  ASSERT_EQ(s.vertices.size(), corners.size());
  for (size_t i = 0; i < corners.size(); ++i) {
    EXPECT_EQ(s.vertices[i].x, corners[i].x) << "corner " << i;
    EXPECT_EQ(s.vertices[i].y, corners[i].y) << "corner " << i;
    EXPECT_EQ(s.vertices[i].z, corners[i].z) << "corner " << i;
  }
}

void ExpectNormal(const Surface& s, Vec3 normal) {
  EXPECT_NEAR(s.plane.a, normal.x, kNormalTolerance);
  EXPECT_NEAR(s.plane.b, normal.y, kNormalTolerance);
  EXPECT_NEAR(s.plane.c, normal.z, kNormalTolerance);
}

// Every corner lies on the surface's plane, and a flat's polygon winds so
// that its fan faces the plane's normal.
void ExpectConsistent(const Surface& s) {
  Vec3 n = s.Normal();
  for (const Vec3& p : s.vertices) EXPECT_NEAR(Dot(n, p), s.plane.d, 0.05f);
  if (IsWall(s.kind)) return;
  Vec3 winding;
  for (size_t k = 2; k < s.vertices.size(); ++k)
    winding += Cross(s.vertices[k - 1] - s.vertices[0], s.vertices[k] - s.vertices[0]);
  EXPECT_GT(Dot(winding, n), 0) << "flat of subsector " << s.sourceIndex;
}

TEST(SceneMesh, BoxRoomHasFourWallsAFloorAndACeiling) {
  MapBuilder m;
  m.Room(0, 0, 256, 256, {0, 128});
  Scene s = Build(m);
  const SceneMesh& scene = *s.scene.scene;
  ASSERT_EQ(s.surfaces().size(), 6u);
  ASSERT_EQ(s.lit.map.GLLeafList.size(), 1u);

  // The room's lines run (0,0) (0,256) (256,256) (256,0) and back.
  const std::vector<Vec3> normals{V(1, 0, 0), V(0, -1, 0), V(-1, 0, 0), V(0, 1, 0)};
  const std::vector<std::pair<int, int>> points{{0, 0}, {0, 256}, {256, 256}, {256, 0}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const Surface& wall = *s.surfaces()[size_t(i)];
    EXPECT_EQ(wall.kind, SurfaceKind::MiddleWall);
    EXPECT_EQ(wall.sourceIndex, i);
    EXPECT_EQ(wall.controlSector, -1);
    EXPECT_FALSE(wall.isSky);
    auto [x1, y1] = points[size_t(i)];
    auto [x2, y2] = points[size_t((i + 1) % 4)];
    ExpectCorners(wall, {V(float(x1), float(y1), 0), V(float(x2), float(y2), 0),
                         V(float(x1), float(y1), 128), V(float(x2), float(y2), 128)});
    ExpectNormal(wall, normals[size_t(i)]);
    ExpectConsistent(wall);
  }
  const Surface& floor = *s.surfaces()[4];
  const Surface& ceiling = *s.surfaces()[5];
  EXPECT_EQ(floor.kind, SurfaceKind::Floor);
  EXPECT_EQ(ceiling.kind, SurfaceKind::Ceiling);
  EXPECT_EQ(floor.plane.c, 1.0f);
  EXPECT_EQ(floor.plane.d, 0.0f);
  EXPECT_EQ(ceiling.plane.c, -1.0f);
  EXPECT_EQ(ceiling.plane.d, -128.0f);
  // The floor takes the segs' start vertices backwards, the ceiling forwards.
  const Subsector& leaf = s.lit.map.GLLeafList[0];
  ASSERT_EQ(leaf.segCount, 4);
  for (int k = 0; k < 4; ++k) {
    Vec2 forward = VertexPosition(s.lit.map, s.lit.map.GLSegList[size_t(leaf.firstSeg + k)].v1);
    Vec2 backward =
        VertexPosition(s.lit.map, s.lit.map.GLSegList[size_t(leaf.firstSeg + 3 - k)].v1);
    EXPECT_EQ(ceiling.vertices[size_t(k)], V(forward.x, forward.y, 128));
    EXPECT_EQ(floor.vertices[size_t(k)], V(backward.x, backward.y, 0));
  }
  ExpectConsistent(floor);
  ExpectConsistent(ceiling);

  // Two triangles for every wall and every flat of four corners.
  EXPECT_EQ(scene.meshVertices.size(), 24u);
  EXPECT_EQ(scene.vertexSurfaceSlot, (std::vector<int32_t>{0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3,
                                                           0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3}));
  EXPECT_EQ(scene.triangleSurface, (std::vector<int32_t>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5}));
  EXPECT_EQ(std::vector<int32_t>(scene.triangleIndices.begin(), scene.triangleIndices.begin() + 6),
            (std::vector<int32_t>{0, 1, 2, 1, 2, 3}));
  EXPECT_EQ(std::vector<int32_t>(scene.triangleIndices.end() - 6, scene.triangleIndices.end()),
            (std::vector<int32_t>{20, 21, 22, 20, 22, 23}));
  ASSERT_NE(scene.collision, nullptr);
  EXPECT_EQ(scene.collision->indexCount, 36);

  EXPECT_EQ(s.scene.out,
            "------------- Building side surfaces -------------\n"
            "sides: 1 / 4\rsides: 2 / 4\rsides: 3 / 4\rsides: 4 / 4\r"
            "\nSide surfaces: 4\n"
            "------------- Building subsector surfaces -------------\n"
            "subsectors: 1 / 1\r"
            "\nLeaf surfaces: 2\n"
            "Surfaces total: 6\n\n"
            "Building collision mesh..\n\n");
}

// Room A (floor 0, ceiling 128) joined to room B (floor 32, ceiling 96):
// from A the join shows a lower and an upper wall, from B nothing.
TEST(SceneMesh, TwoSidedLineShowsTheWallsAboveAndBelowTheBackSector) {
  RoomRow r = RoomsInARow({0, 256, 512}, {{0, 128}, {32, 96}});
  r.m.sides[size_t(r.joinFront[0])].top = "STARTAN2";
  r.m.sides[size_t(r.joinFront[0])].bottom = "STEP2";
  r.m.sides[size_t(r.joinBack[0])].top = "STARTAN2";
  r.m.sides[size_t(r.joinBack[0])].bottom = "STEP2";
  Scene s = Build(r.m);

  std::vector<const Surface*> lower = s.Find(SurfaceKind::LowerWall);
  std::vector<const Surface*> upper = s.Find(SurfaceKind::UpperWall);
  ASSERT_EQ(lower.size(), 1u);
  ASSERT_EQ(upper.size(), 1u);
  EXPECT_EQ(lower[0]->sourceIndex, r.joinFront[0]);
  EXPECT_EQ(upper[0]->sourceIndex, r.joinFront[0]);
  // The join runs from (256,256) to (256,0); its front faces A, at x < 256.
  ExpectCorners(*lower[0], {V(256, 256, 0), V(256, 0, 0), V(256, 256, 32), V(256, 0, 32)});
  ExpectCorners(*upper[0], {V(256, 256, 96), V(256, 0, 96), V(256, 256, 128), V(256, 0, 128)});
  ExpectNormal(*lower[0], V(-1, 0, 0));
  ExpectNormal(*upper[0], V(-1, 0, 0));
  EXPECT_FALSE(upper[0]->isSky);
  // The lower wall comes before the upper one.
  EXPECT_LT(std::find_if(s.surfaces().begin(), s.surfaces().end(),
                         [&](const auto& p) { return p.get() == lower[0]; }),
            std::find_if(s.surfaces().begin(), s.surfaces().end(),
                         [&](const auto& p) { return p.get() == upper[0]; }));
  EXPECT_TRUE(s.Find(SurfaceKind::MiddleWall, r.joinFront[0]).empty());
  EXPECT_TRUE(s.Find(SurfaceKind::MiddleWall, r.joinBack[0]).empty());
  EXPECT_EQ(s.Find(SurfaceKind::MiddleWall).size(), 6u);
}

struct JoinCase {
  const char* name;
  FixtureSector left, right;
  std::string top, bottom;  // textures of the join's front side
  bool twoSidedFlag;
  int lower, upper, middle;  // walls expected from the front side
  bool sky;                  // of the upper wall
};

// The texture and sky rules of the join's front side.
TEST(SceneMesh, JoinWallsFollowTheTextureAndSkyRules) {
  const FixtureSector plain{0, 160}, lowRoom{32, 128};
  FixtureSector skyHigh{0, 160, "FLOOR4_8", "F_SKY1"}, skyLow{32, 128, "FLOOR4_8", "F_SKY1"};
  const JoinCase cases[] = {
      {"textures on both parts", plain, lowRoom, "STARTAN2", "STEP2", true, 1, 1, 0, false},
      {"untextured lower part", plain, lowRoom, "STARTAN2", "-", true, 0, 1, 0, false},
      {"untextured upper part", plain, lowRoom, "-", "STEP2", true, 1, 0, 0, false},
      {"sky sectors, no upper texture", skyHigh, skyLow, "-", "-", true, 0, 1, 0, true},
      {"sky sectors, upper texture", skyHigh, skyLow, "STARTAN2", "-", true, 0, 1, 0, false},
      {"sky only in front", skyHigh, lowRoom, "-", "-", true, 0, 0, 0, false},
      {"sky only behind", plain, skyLow, "-", "-", true, 0, 0, 0, false},
      {"equal sectors", plain, plain, "STARTAN2", "STEP2", true, 0, 0, 0, false},
      {"no twosided flag", plain, lowRoom, "STARTAN2", "STEP2", false, 0, 0, 1, false},
  };
  for (const JoinCase& c : cases) {
    SCOPED_TRACE(c.name);
    RoomRow r = RoomsInARow({0, 256, 512}, {c.left, c.right});
    r.m.sides[size_t(r.joinFront[0])].top = c.top;
    r.m.sides[size_t(r.joinFront[0])].bottom = c.bottom;
    if (!c.twoSidedFlag) r.m.lines[size_t(r.joins[0])].flags = 1;
    Scene s = Build(r.m);
    int side = r.joinFront[0];
    EXPECT_EQ(int(s.Find(SurfaceKind::LowerWall, side).size()), c.lower);
    EXPECT_EQ(int(s.Find(SurfaceKind::MiddleWall, side).size()), c.middle);
    std::vector<const Surface*> upper = s.Find(SurfaceKind::UpperWall, side);
    ASSERT_EQ(int(upper.size()), c.upper);
    if (c.upper) {
      EXPECT_EQ(upper[0]->isSky, c.sky);
    }
    for (const Surface* wall : s.Find(SurfaceKind::MiddleWall, side))
      ExpectCorners(*wall, {V(256, 256, 0), V(256, 0, 0), V(256, 256, 160), V(256, 0, 160)});
    // Without the flag the back side is a one-sided wall of its own room.
    int backWalls = c.twoSidedFlag ? 0 : 1;
    EXPECT_EQ(int(s.Find(SurfaceKind::MiddleWall, r.joinBack[0]).size()), backWalls);
  }
}

// A 45-degree floor in B, z = 256 - y, which meets A's flat floor at the
// join's first end (256,256) and rises to 256 at its other end.
Plane SlopeDownToY256() {
  const float s = 0.70710677f;
  return {0, s, s, s * 256};
}

TEST(SceneMesh, SlopedFloorGivesFlatsAndWallsThatFollowThePlane) {
  RoomRow r = RoomsInARow({0, 256, 512}, {{0, 384}, {0, 384}});
  r.m.sides[size_t(r.joinFront[0])].bottom = "STEP2";
  Scene s = Build(r.m, [&](MapData& map) {
    map.SectorList[size_t(r.sectors[1])].floorPlane = SlopeDownToY256();
  });

  std::vector<const Surface*> floors = s.Flats(SurfaceKind::Floor, r.sectors[1]);
  ASSERT_FALSE(floors.empty());
  for (const Surface* floor : floors) {
    for (const Vec3& p : floor->vertices) EXPECT_NEAR(p.z, 256 - p.y, 1e-3f);
    ExpectConsistent(*floor);
  }
  // B's far wall at x = 512 runs from (512,256) down to (512,0): its bottom
  // edge follows the slope, its top stays at the ceiling.
  const Surface* farWall = s.Find(SurfaceKind::MiddleWall, r.roomWalls.back())[0];
  ExpectCorners(*farWall, {V(512, 256, 0), V(512, 0, 256), V(512, 256, 384), V(512, 0, 384)});
  ExpectNormal(*farWall, V(-1, 0, 0));
}

// Where the slope meets the flat floor the join's lower wall is a triangle
// whose first three corners lie on one line; it still gets the line's
// horizontal normal toward A, and the soup keeps its one proper triangle.
TEST(SceneMesh, SlopeMeetingAFlatFloorKeepsItsTriangularWall) {
  RoomRow r = RoomsInARow({0, 256, 512}, {{0, 384}, {0, 384}});
  r.m.sides[size_t(r.joinFront[0])].bottom = "STEP2";
  Scene s = Build(r.m, [&](MapData& map) {
    map.SectorList[size_t(r.sectors[1])].floorPlane = SlopeDownToY256();
  });
  std::vector<const Surface*> lower = s.Find(SurfaceKind::LowerWall, r.joinFront[0]);
  ASSERT_EQ(lower.size(), 1u);
  const Surface& wall = *lower[0];
  ExpectCorners(wall, {V(256, 256, 0), V(256, 0, 0), V(256, 256, 0), V(256, 0, 256)});
  ExpectNormal(wall, V(-1, 0, 0));
  EXPECT_TRUE(std::isfinite(wall.plane.d));
  EXPECT_NEAR(wall.plane.d, -256, 256 * kNormalTolerance);
  ExpectConsistent(wall);
  Surface laidOut = wall;
  LayoutSurface(laidOut, 8, 1024, 1024);
  EXPECT_TRUE(TexelGridIsFinite(laidOut));

  const SceneMesh& scene = *s.scene.scene;
  int number = -1;
  for (size_t i = 0; i < s.surfaces().size(); ++i)
    if (s.surfaces()[i].get() == &wall) number = int(i);
  std::vector<int32_t> kept;
  for (size_t t = 0; t < scene.triangleSurface.size(); ++t)
    if (scene.triangleSurface[t] == number)
      kept.insert(kept.end(), scene.triangleIndices.begin() + 3 * long(t),
                  scene.triangleIndices.begin() + 3 * long(t) + 3);
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(scene.vertexSurfaceSlot[size_t(kept[0])], 1);
  EXPECT_EQ(scene.vertexSurfaceSlot[size_t(kept[1])], 2);
  EXPECT_EQ(scene.vertexSurfaceSlot[size_t(kept[2])], 3);
}

// A and B joined, and a control room C far away whose line 160 puts a 3D
// floor from 64 to 96 into every sector with id 7.
struct ThreeDFloor {
  RoomRow r;
  int control;
};

ThreeDFloor ThreeDFloorMap() {
  ThreeDFloor t{RoomsInARow({0, 256, 512}, {{0, 256}, {0, 256}}), 0};
  int first = int(t.r.m.lines.size());
  t.control = t.r.m.Room(1024, 0, 1088, 64, {64, 96, "FLOOR4_8", "F_SKY1"});
  FixtureLine& special = t.r.m.lines[size_t(first)];
  special.special = 160;
  special.args = {7, 0, 0, 1, 0};
  return t;
}

TEST(SceneMesh, ThreeDFloorGetsItsTopUndersideAndOuterSide) {
  ThreeDFloor t = ThreeDFloorMap();
  const RoomRow& r = t.r;
  Scene s = Build(r.m, [&](MapData& map) { map.SectorList[size_t(r.sectors[0])].ids = {7}; });

  // The control room makes nothing of its own.
  for (const auto& surface : s.surfaces()) {
    if (IsWall(surface->kind)) {
      EXPECT_NE(s.lit.map.SideList[size_t(surface->sourceIndex)].sector, t.control);
    } else {
      EXPECT_NE(SubsectorSector(s.lit.map, surface->sourceIndex), t.control);
    }
  }
  // The outer side faces B and runs from P2 to P1.
  std::vector<const Surface*> side = s.Find(SurfaceKind::MiddleWall, r.joinFront[0]);
  ASSERT_EQ(side.size(), 1u);
  EXPECT_EQ(side[0]->controlSector, t.control);
  ExpectCorners(*side[0], {V(256, 0, 64), V(256, 256, 64), V(256, 0, 96), V(256, 256, 96)});
  ExpectNormal(*side[0], V(1, 0, 0));
  EXPECT_TRUE(s.Find(SurfaceKind::MiddleWall, r.joinBack[0]).empty());

  // Every subsector of A: its floor and ceiling, then the 3D floor's top
  // (facing up at 96) and underside (facing down at 64).
  size_t leaves = s.Flats(SurfaceKind::Floor, r.sectors[0]).size();
  ASSERT_GT(leaves, 0u);
  std::vector<const Surface*> tops = s.Flats(SurfaceKind::Floor, r.sectors[0], t.control);
  std::vector<const Surface*> undersides = s.Flats(SurfaceKind::Ceiling, r.sectors[0], t.control);
  ASSERT_EQ(tops.size(), leaves);
  ASSERT_EQ(undersides.size(), leaves);
  for (size_t i = 0; i < leaves; ++i) {
    EXPECT_EQ(tops[i]->plane.c, 1.0f);
    EXPECT_EQ(tops[i]->plane.d, 96.0f);
    EXPECT_FALSE(tops[i]->isSky);
    EXPECT_EQ(undersides[i]->plane.c, -1.0f);
    EXPECT_EQ(undersides[i]->plane.d, -64.0f);
    EXPECT_TRUE(undersides[i]->isSky);  // the control sector's ceiling is sky
    for (const Vec3& p : tops[i]->vertices) EXPECT_EQ(p.z, 96);
    for (const Vec3& p : undersides[i]->vertices) EXPECT_EQ(p.z, 64);
    ExpectConsistent(*tops[i]);
    ExpectConsistent(*undersides[i]);
  }
  EXPECT_FALSE(s.Flats(SurfaceKind::Ceiling, r.sectors[0])[0]->isSky);
  EXPECT_TRUE(s.Flats(SurfaceKind::Floor, r.sectors[1], t.control).empty());
}

// The same map read as UDMF: the line special and the sector id come from
// the reader, in a namespace with line specials.
TEST(SceneMesh, ThreeDFloorFromATextMap) {
  ThreeDFloor t = ThreeDFloorMap();
  UdmfBuilder b = UdmfFromMap(t.r.m, "\"Orvane\"");
  int specialLine = 0;
  for (size_t i = 0; i < t.r.m.lines.size(); ++i)
    if (t.r.m.lines[i].special == 160) specialLine = int(i);
  b.Nth("linedef", specialLine).Set("arg0", "7").Set("arg3", "1");
  b.Nth("sector", t.r.sectors[0]).Set("id", "7");
  LitMap lit = LightLumps(b.Lumps());
  LitScene scene = BuildScene(lit.map);
  EXPECT_TRUE(lit.map.SectorList[size_t(t.control)].controlSector3D);
  EXPECT_EQ(lit.map.SectorList[size_t(t.r.sectors[0])].floors3D,
            (std::vector<int32_t>{int32_t(t.control)}));
  int outerSides = 0, tops = 0;
  for (const auto& s : scene.scene->surfaces) {
    if (s->controlSector != t.control) continue;
    outerSides += s->kind == SurfaceKind::MiddleWall;
    tops += s->kind == SurfaceKind::Floor;
  }
  EXPECT_EQ(outerSides, 1);
  EXPECT_GT(tops, 0);
}

TEST(SceneMesh, ThreeDFloorOnBothSidesOfALineHasNoSideThere) {
  ThreeDFloor t = ThreeDFloorMap();
  const RoomRow& r = t.r;
  Scene s = Build(r.m, [&](MapData& map) {
    map.SectorList[size_t(r.sectors[0])].ids = {7};
    map.SectorList[size_t(r.sectors[1])].ids = {7};
  });
  EXPECT_TRUE(s.Find(SurfaceKind::MiddleWall, r.joinFront[0]).empty());
  EXPECT_TRUE(s.Find(SurfaceKind::MiddleWall, r.joinBack[0]).empty());
  EXPECT_FALSE(s.Flats(SurfaceKind::Floor, r.sectors[1], t.control).empty());
}

// A closed door (floor = ceiling = 0) between A and B: its one-sided track
// walls have no area and make no surface; the door faces seen from the rooms
// are upper walls; its flats stay.
TEST(SceneMesh, ClosedDoorMakesNoSurfaceForItsZeroHeightWalls) {
  RoomRow r = RoomsInARow({0, 256, 320, 576}, {{0, 128}, {0, 0}, {0, 128}});
  r.m.sides[size_t(r.joinFront[0])].top = "BIGDOOR1";
  r.m.sides[size_t(r.joinBack[1])].top = "BIGDOOR1";
  Scene s = Build(r.m);

  std::vector<int> doorTracks;
  for (int side : r.roomWalls)
    if (r.m.sides[size_t(side)].sector == r.sectors[1]) doorTracks.push_back(side);
  ASSERT_EQ(doorTracks.size(), 2u);
  for (int side : doorTracks) EXPECT_TRUE(s.Find(SurfaceKind::MiddleWall, side).empty());
  EXPECT_EQ(s.Find(SurfaceKind::UpperWall).size(), 2u);
  EXPECT_EQ(ConsoleCount(s.scene.out, "Side surfaces: "), 6 + 2);
  EXPECT_FALSE(s.Flats(SurfaceKind::Floor, r.sectors[1]).empty());
  EXPECT_FALSE(s.Flats(SurfaceKind::Ceiling, r.sectors[1]).empty());
  for (const auto& surface : s.surfaces()) {
    float length = std::sqrt(LengthSquared(surface->Normal()));
    EXPECT_NEAR(length, 1, kNormalTolerance) << "surface of kind " << int(surface->kind);
  }
}

// A side of no sector makes nothing, and as a back side it leaves its line
// with no back sector; a subsector led by such a side has no flats.
TEST(SceneMesh, SideWithoutSectorMakesNoSurfaceAndNoBackSector) {
  RoomRow r = RoomsInARow({0, 256, 512}, {{0, 128}, {32, 96}});
  MapData map = ToMapData(r.m, true);
  LitMap lit = LightMapData(std::move(map));
  int back = r.joinBack[0];
  lit.map.SideList[size_t(back)].sector = -1;
  LitScene scene = BuildScene(lit.map);

  std::vector<const Surface*> join;
  for (const auto& s : scene.scene->surfaces) {
    EXPECT_NE(IsWall(s->kind) ? s->sourceIndex : -1, back);
    if (IsWall(s->kind) && s->sourceIndex == r.joinFront[0]) join.push_back(s.get());
  }
  ASSERT_EQ(join.size(), 1u);
  EXPECT_EQ(join[0]->kind, SurfaceKind::MiddleWall);
  ExpectCorners(*join[0], {V(256, 256, 0), V(256, 0, 0), V(256, 256, 128), V(256, 0, 128)});
  for (const auto& s : scene.scene->surfaces) {
    if (IsWall(s->kind)) continue;
    const GLSeg& first =
        lit.map.GLSegList[size_t(lit.map.GLLeafList[size_t(s->sourceIndex)].firstSeg)];
    const Linedef& line = lit.map.LineList[size_t(first.linedef)];
    EXPECT_NE(first.side == 0 ? line.sidefront : line.sideback, back);
  }
}

TEST(SceneMesh, SubsectorOfFewerThanThreeSegsHasNoFlats) {
  MapBuilder m;
  m.Room(0, 0, 256, 256, {0, 128});
  MapData map = ToMapData(m, true);
  LitMap lit = LightMapData(std::move(map));
  lit.map.GLLeafList[0].segCount = 2;
  LitScene scene = BuildScene(lit.map);
  EXPECT_EQ(ConsoleCount(scene.out, "Leaf surfaces: "), 0);
  EXPECT_EQ(ConsoleCount(scene.out, "Surfaces total: "), 4);
}

// The lightmap step still runs on a map the loader found incomplete; with no
// vertices there is nothing to build, and nothing may be read out of range.
TEST(SceneMesh, IncompleteMapGivesAnEmptyScene) {
  MapBuilder m;
  m.Room(0, 0, 256, 256);
  std::vector<Lump> lumps = m.DoomLumps();
  for (Lump& lump : lumps)
    if (lump.name == "VERTEXES") lump.data.clear();
  LitMap lit = LightLumps(lumps);
  ASSERT_FALSE(lit.map.IsComplete());
  ASSERT_FALSE(lit.map.LineList.empty());
  LitScene scene = BuildScene(lit.map);
  EXPECT_TRUE(scene.scene->surfaces.empty());
  EXPECT_EQ(ConsoleCount(scene.out, "Surfaces total: "), 0);
}

}  // namespace
}  // namespace brennic::test
