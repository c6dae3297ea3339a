// The lump fields the bake hands over for its surfaces: only placed ones,
// in scene order, each with its corners in the lump's vertex order.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "lightmap/lightmap_baker.h"

namespace brennic {
namespace {

float Coord(int32_t surface, int32_t vertex, int32_t axis) {
  return float(surface) + float(vertex) / 16 + float(axis) / 2;
}

std::unique_ptr<Surface> MakeSurface(int32_t number, SurfaceKind kind, int32_t source,
                                     int32_t control, int32_t page, int32_t vertices) {
  auto s = std::make_unique<Surface>();
  s->kind = kind;
  s->sourceIndex = source;
  s->controlSector = control;
  s->lightmapPage = page;
  s->vertexCount = vertices;
  for (int32_t k = 0; k < vertices; ++k)
    for (int32_t axis : {0, 1}) s->lightmapCoords.push_back(Coord(number, k, axis));
  return s;
}

TEST(PlacedSurfaces, OnlyPlacedOnesWithTheirCornersInLumpOrder) {
  std::vector<std::unique_ptr<Surface>> scene;
  scene.push_back(MakeSurface(0, SurfaceKind::Floor, 11, -1, 1, 3));
  scene.push_back(MakeSurface(1, SurfaceKind::Ceiling, 12, -1, -1, 4));  // not placed
  scene.push_back(MakeSurface(2, SurfaceKind::LowerWall, 5, -1, 0, 4));
  scene.push_back(MakeSurface(3, SurfaceKind::Ceiling, 40, 7, 0, 5));

  const std::vector<BakedSurface> placed = PlacedSurfaces(scene);
  // Floor last corner to first, wall 0 2 3 1, ceiling first to last.
  const struct {
    int32_t kind, source, control, page, surface;
    std::vector<int32_t> order;
  } expected[] = {{5, 11, -1, 1, 0, {2, 1, 0}},
                  {3, 5, -1, 0, 2, {0, 2, 3, 1}},
                  {4, 40, 7, 0, 3, {0, 1, 2, 3, 4}}};
  ASSERT_EQ(placed.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const auto& e = expected[i];
    EXPECT_EQ(placed[i].kind, e.kind);
    EXPECT_EQ(placed[i].sourceIndex, e.source);
    EXPECT_EQ(placed[i].controlSector, e.control);
    EXPECT_EQ(placed[i].page, e.page);
    std::vector<float> coordinates;
    for (int32_t k : e.order)
      for (int32_t axis : {0, 1}) coordinates.push_back(Coord(e.surface, k, axis));
    EXPECT_EQ(placed[i].coordinates, coordinates);
  }
}

}  // namespace
}  // namespace brennic
