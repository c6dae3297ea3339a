// The scene of the bake: a surface for every visible wall piece of every side
// and for the floor and ceiling (and 3D floors) of every GL subsector, then
// the triangle soup of all surfaces and the collision mesh over it.
#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

#include "base/console.h"
#include "lightmap/map_lookups.h"
#include "lightmap/scene_mesh.h"

namespace brennic {

namespace {

constexpr float kMinTriangleArea2 = 0.000001f;  // squared cross product

bool IsZero(Vec3 v) { return v.x == 0 && v.y == 0 && v.z == 0; }

Vec3 Corner(Vec2 at, float z) { return {at.x, at.y, z}; }

// A wall's plane from its first three corners, or, where those lie on one
// line (a slope meeting a flat floor closes the wall at its first end), from
// corners 1, 3, 2, which keep the winding. False when neither triangle has
// area: the wall of a closed door or a 3D floor of no height, which would
// only give the texel layout a zero normal to divide by.
bool WallPlane(Surface& wall) {
  PlaneFromPoints(wall);
  if (!IsZero(wall.Normal())) return true;
  const std::vector<Vec3>& p = wall.vertices;
  wall.plane = PlaneFromPoints(p[1], p[3], p[2], p[0]);
  return !IsZero(wall.Normal());
}

void AddWall(SceneMesh& scene, int32_t side, SurfaceKind kind, const std::array<Vec3, 4>& corners,
             int32_t controlSector = -1, bool isSky = false) {
  auto wall = std::make_unique<Surface>();
  wall->vertexCount = 4;
  wall->vertices.assign(corners.begin(), corners.end());
  wall->kind = kind;
  wall->sourceIndex = side;
  wall->controlSector = controlSector;
  wall->isSky = isSky;
  if (WallPlane(*wall)) scene.surfaces.push_back(std::move(wall));
}

// An incomplete map, or one copied through for its bad references, has no
// GL vertex list for its lines to index.
bool HasVertex(const MapData& map, int32_t index) {
  return index >= 0 && size_t(index) < map.GLVertexList.size();
}

bool Contains(const std::vector<int32_t>& list, int32_t value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// The two heights of a sector's floor and ceiling at the wall's ends.
struct WallHeights {
  float ceiling1, floor1, ceiling2, floor2;
};

WallHeights HeightsAt(const Sector& sector, Vec2 p1, Vec2 p2) {
  return {PlaneHeight(sector.ceilingPlane, p1.x, p1.y), PlaneHeight(sector.floorPlane, p1.x, p1.y),
          PlaneHeight(sector.ceilingPlane, p2.x, p2.y), PlaneHeight(sector.floorPlane, p2.x, p2.y)};
}

void BuildSideSurfaces(const MapData& map, SceneMesh& scene, int32_t sideIndex) {
  const Sidedef& side = map.SideList[size_t(sideIndex)];
  int32_t front = FrontSector(map, sideIndex);
  if (front < 0 || side.line < 0) return;
  const Sector& f = map.SectorList[size_t(front)];
  if (f.controlSector3D) return;

  const Linedef& line = map.LineList[size_t(side.line)];
  if (!HasVertex(map, line.v1) || !HasVertex(map, line.v2)) return;
  Vec2 v1 = VertexPosition(map, line.v1), v2 = VertexPosition(map, line.v2);
  bool isFront = line.sidefront == sideIndex;
  Vec2 p1 = isFront ? v1 : v2, p2 = isFront ? v2 : v1;
  WallHeights fh = HeightsAt(f, p1, p2);

  int32_t back = BackSector(map, sideIndex);
  if (back < 0) {
    AddWall(scene, sideIndex, SurfaceKind::MiddleWall,
            {Corner(p1, fh.floor1), Corner(p2, fh.floor2), Corner(p1, fh.ceiling1),
             Corner(p2, fh.ceiling2)});
    return;
  }
  const Sector& b = map.SectorList[size_t(back)];

  // The outer side of a 3D floor faces into the back sector, so it runs
  // from P2 to P1.
  for (int32_t control : f.floors3D) {
    if (Contains(b.floors3D, control)) continue;
    const Sector& c = map.SectorList[size_t(control)];
    AddWall(scene, sideIndex, SurfaceKind::MiddleWall,
            {Corner(p2, PlaneHeight(c.floorPlane, p2.x, p2.y)),
             Corner(p1, PlaneHeight(c.floorPlane, p1.x, p1.y)),
             Corner(p2, PlaneHeight(c.ceilingPlane, p2.x, p2.y)),
             Corner(p1, PlaneHeight(c.ceilingPlane, p1.x, p1.y))},
            control);
  }

  WallHeights bh = HeightsAt(b, p1, p2);
  if (fh.ceiling1 == bh.ceiling1 && fh.floor1 == bh.floor1 && fh.ceiling2 == bh.ceiling2 &&
      fh.floor2 == bh.floor2)
    return;

  if ((bh.floor1 > fh.floor1 || bh.floor2 > fh.floor2) && side.bottomtexture[0] != '-') {
    AddWall(scene, sideIndex, SurfaceKind::LowerWall,
            {Corner(p1, fh.floor1), Corner(p2, fh.floor2), Corner(p1, bh.floor1),
             Corner(p2, bh.floor2)});
  }

  if (fh.ceiling1 > bh.ceiling1 || fh.ceiling2 > bh.ceiling2) {
    // Between two sky sectors of different heights an untextured upper wall
    // is where the sky shows, so sunlight enters through it.
    bool sky = f.skyCeiling && b.skyCeiling && f.ceilingheight != b.ceilingheight &&
               side.toptexture[0] == '-';
    if (side.toptexture[0] != '-' || sky) {
      AddWall(scene, sideIndex, SurfaceKind::UpperWall,
              {Corner(p1, bh.ceiling1), Corner(p2, bh.ceiling2), Corner(p1, fh.ceiling1),
               Corner(p2, fh.ceiling2)},
              -1, sky);
    }
  }
}

// A 3D floor shows the opposite plane of its control sector, turned over:
// its underside is a ceiling, its top a floor.
Plane Reversed(const Plane& plane) { return {-plane.a, -plane.b, -plane.c, -plane.d}; }

std::unique_ptr<Surface> FlatSurface(const MapData& map, int32_t subsector, const Plane& plane,
                                     bool reverse) {
  const Subsector& leaf = map.GLLeafList[size_t(subsector)];
  auto flat = std::make_unique<Surface>();
  flat->plane = plane;
  flat->vertexCount = leaf.segCount;
  flat->vertices.reserve(size_t(leaf.segCount));
  for (int32_t k = 0; k < leaf.segCount; ++k) {
    int32_t seg = reverse ? leaf.firstSeg + leaf.segCount - 1 - k : leaf.firstSeg + k;
    Vec2 at = VertexPosition(map, map.GLSegList[size_t(seg)].v1);
    flat->vertices.push_back(Corner(at, PlaneHeight(plane, at.x, at.y)));
  }
  flat->sourceIndex = subsector;
  return flat;
}

// A sector's floor or ceiling, or, for a 3D floor, the opposite plane of its
// control sector turned over. A floor takes its corners in reverse seg
// order; only a ceiling can be sky.
void BuildFlatSurface(const MapData& map, SceneMesh& scene, int32_t subsector, int32_t sector,
                      SurfaceKind kind, bool isFloor3D) {
  const Sector& s = map.SectorList[size_t(sector)];
  const bool isCeiling = kind == SurfaceKind::Ceiling;
  const Plane& own = isCeiling ? s.ceilingPlane : s.floorPlane;
  const Plane& opposite = isCeiling ? s.floorPlane : s.ceilingPlane;
  std::unique_ptr<Surface> flat =
      FlatSurface(map, subsector, isFloor3D ? Reversed(opposite) : own, !isCeiling);
  flat->kind = kind;
  flat->controlSector = isFloor3D ? sector : -1;
  if (isCeiling) flat->isSky = s.skyCeiling;
  scene.surfaces.push_back(std::move(flat));
}

void BuildSubsectorSurfaces(const MapData& map, SceneMesh& scene, int32_t subsector) {
  if (map.GLLeafList[size_t(subsector)].segCount < 3) return;
  int32_t sector = SubsectorSector(map, subsector);
  if (sector < 0) return;
  const Sector& s = map.SectorList[size_t(sector)];
  if (s.controlSector3D) return;
  for (SurfaceKind kind : {SurfaceKind::Floor, SurfaceKind::Ceiling})
    BuildFlatSurface(map, scene, subsector, sector, kind, false);
  for (int32_t control : s.floors3D)
    for (SurfaceKind kind : {SurfaceKind::Floor, SurfaceKind::Ceiling})
      BuildFlatSurface(map, scene, subsector, control, kind, true);
}

void AddTriangle(SceneMesh& scene, int32_t surface, int32_t i0, int32_t i1, int32_t i2) {
  Vec3 q0 = scene.meshVertices[size_t(i0)], q1 = scene.meshVertices[size_t(i1)],
       q2 = scene.meshVertices[size_t(i2)];
  if (!(LengthSquared(Cross(q1 - q0, q2 - q0)) > kMinTriangleArea2)) return;
  scene.triangleIndices.insert(scene.triangleIndices.end(), {i0, i1, i2});
  scene.triangleSurface.push_back(surface);
}

void BuildTriangleSoup(SceneMesh& scene) {
  for (size_t number = 0; number < scene.surfaces.size(); ++number) {
    const Surface& s = *scene.surfaces[number];
    int32_t base = int32_t(scene.meshVertices.size());
    for (int32_t k = 0; k < s.vertexCount; ++k) {
      scene.meshVertices.push_back(s.vertices[size_t(k)]);
      scene.vertexSurfaceSlot.push_back(k);
    }
    int32_t surface = int32_t(number);
    if (IsWall(s.kind)) {
      AddTriangle(scene, surface, base, base + 1, base + 2);
      AddTriangle(scene, surface, base + 1, base + 2, base + 3);
    } else {
      for (int32_t k = 2; k < s.vertexCount; ++k)
        AddTriangle(scene, surface, base, base + k - 1, base + k);
    }
  }
}

}  // namespace

std::unique_ptr<SceneMesh> BuildSceneMesh(const MapData& map) {
  auto scene = std::make_unique<SceneMesh>();

  ConsolePrintf("------------- Building side surfaces -------------\n");
  int32_t sideCount = int32_t(map.SideList.size());
  for (int32_t i = 0; i < sideCount; ++i) {
    BuildSideSurfaces(map, *scene, i);
    ConsolePrintf("sides: %i / %i\r", int(i + 1), int(sideCount));
  }
  int32_t sideSurfaces = int32_t(scene->surfaces.size());
  ConsolePrintf("\nSide surfaces: %i\n", int(sideSurfaces));

  ConsolePrintf("------------- Building subsector surfaces -------------\n");
  int32_t leafCount = int32_t(map.GLLeafList.size());
  for (int32_t i = 0; i < leafCount; ++i) {
    ConsolePrintf("subsectors: %i / %i\r", int(i + 1), int(leafCount));
    BuildSubsectorSurfaces(map, *scene, i);
  }
  int32_t total = int32_t(scene->surfaces.size());
  ConsolePrintf("\nLeaf surfaces: %i\n", int(total - sideSurfaces));
  ConsolePrintf("Surfaces total: %i\n\n", int(total));
  ConsolePrintf("Building collision mesh..\n\n");

  BuildTriangleSoup(*scene);
  scene->collision = std::make_unique<CollisionMesh>(scene->meshVertices, scene->triangleIndices);
  scene->IndexTriangles();
  return scene;
}

}  // namespace brennic
