// The map rebuilt for rays, and the way from a hit to its texels: the
// lump lists a surface's coordinates in an order of its own, so each corner
// slot of the scene's surface is turned into its place in that list.
#include "view/view_scene.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "base/console.h"
#include "lightmap/half_float.h"
#include "lightmap/prepare_lighting.h"
#include "map/baked_lightmap.h"

namespace brennic {
namespace {

constexpr int32_t kFloor = 5, kCeiling = 4;

// The position in the lump's list of the coordinates of the vertex in slot
// `slot` of a surface of `count` vertices: floors are listed from the last
// vertex, ceilings from the first, walls as vertex 0, 2, 3, 1.
uint32_t LumpCornerIndex(int32_t kind, uint32_t count, int32_t slot) {
  const uint32_t s = uint32_t(slot);
  if (kind == kFloor) return count - 1 - s;
  if (kind == kCeiling) return s;
  static constexpr uint32_t kWallOrder[4] = {0, 3, 1, 2};  // slot -> position
  return s < 4 ? kWallOrder[s] : s;
}

}  // namespace

ViewScene BuildViewScene(const DecodedOutputMap& decoded) {
  ViewScene view;
  view.map = decoded.records;
  MapData& map = view.map;
  map.GLVertexList = decoded.tree.vertices;
  map.MapVertexCount = decoded.tree.mapVertexCount;
  map.GLSegList = decoded.tree.segs;
  map.GLLeafList = decoded.tree.subsectors;
  map.GLNodeList = decoded.tree.nodes;
  {
    // The builder's console lines belong to a bake, not to the picture.
    ConsoleBuffer quiet;
    ConsoleCapture route(&quiet);
    PrepareLighting(map);
    view.scene = BuildSceneMesh(map);
  }
  view.scene->IndexTriangles();

  if (!decoded.lightmap) return view;
  // A surface is named by its kind, source and 3D floor, which no two
  // surfaces of a map share.
  std::map<std::tuple<int32_t, int32_t, int32_t>, int32_t> records;
  const std::vector<DecodedLightmapSurface>& table = decoded.lightmap->surfaces;
  for (size_t r = 0; r < table.size(); ++r)
    records.emplace(std::make_tuple(table[r].kind, table[r].sourceIndex, table[r].controlSector),
                    int32_t(r));
  for (size_t s = 0; s < view.scene->surfaces.size(); ++s) {
    const Surface& surface = *view.scene->surfaces[s];
    auto found = records.find(
        std::make_tuple(int32_t(surface.kind), surface.sourceIndex, surface.controlSector));
    if (found == records.end()) continue;
    // A record whose corners do not match the surface's cannot shade it.
    if (table[size_t(found->second)].vertexCount != uint32_t(surface.vertexCount)) continue;
    view.lightmapSurface.emplace(&surface, found->second);
  }
  return view;
}

int32_t ViewScene::RecordOf(const Surface* surface) const {
  auto found = lightmapSurface.find(surface);
  return found == lightmapSurface.end() ? -1 : found->second;
}

PageCoords HitPageCoords(const DecodedLightmap& lightmap, const DecodedLightmapSurface& record,
                         const RayHit& hit) {
  const float weights[3] = {1 - hit.b - hit.c, hit.b, hit.c};
  PageCoords at;
  for (int k = 0; k < 3; ++k) {
    const size_t i =
        record.firstCoordinate + LumpCornerIndex(record.kind, record.vertexCount, hit.corners[k]);
    at.u += weights[k] * lightmap.coordinates[2 * i];
    at.v += weights[k] * lightmap.coordinates[2 * i + 1];
  }
  return at;
}

Vec3 SamplePage(const DecodedLightmap& lightmap, int32_t page, PageCoords at) {
  const int size = lightmap.pageSize;
  const std::vector<uint16_t>& texels = lightmap.pages[size_t(page)];
  const double x = double(at.u) * size - 0.5, y = double(at.v) * size - 0.5;
  const double x0 = std::floor(x), y0 = std::floor(y);
  const float fx = float(x - x0), fy = float(y - y0);
  auto clampToPage = [&](double t) { return int(std::clamp(t, 0.0, double(size - 1))); };
  const int xs[2] = {clampToPage(x0), clampToPage(x0 + 1)};
  const int ys[2] = {clampToPage(y0), clampToPage(y0 + 1)};
  auto texel = [&](int tx, int ty) {
    const uint16_t* h = texels.data() + TexelIndex(size, tx, ty);
    return Vec3{HalfToFloat(h[0]), HalfToFloat(h[1]), HalfToFloat(h[2])};
  };
  const Vec3 top = texel(xs[0], ys[0]) * (1 - fx) + texel(xs[1], ys[0]) * fx;
  const Vec3 bottom = texel(xs[0], ys[1]) * (1 - fx) + texel(xs[1], ys[1]) * fx;
  return top * (1 - fy) + bottom * fy;
}

}  // namespace brennic
