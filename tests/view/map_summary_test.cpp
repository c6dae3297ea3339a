// The summary's figures: texel rectangles recovered from the coordinates
// equal the atlas places, texels in use, the brightest texel, the line.
#include "view/map_summary.h"

#include <gtest/gtest.h>

#include "output/laid_out_bake.h"

namespace brennic::test {
namespace {

// Floors, a ceiling and walls of every shape the layout makes: a straight
// and a slanted wall, one of no height (a single texel row) and one too
// long for a page (squeezed onto it, on a page of its own).
void AddVariedSurfaces(LaidOutBake& bake, const MapData& map) {
  bake.AddFlat(map, 0, SurfaceKind::Floor, SlopedPlane(0));
  bake.AddFlat(map, 1, SurfaceKind::Floor, SlopedPlane(0.5f));
  bake.AddFlat(map, 1, SurfaceKind::Ceiling, SlopedPlane(0));
  bake.AddWall(0, 0, 64, 0, 0, 128);
  bake.AddWall(3, 5, 50, 61, -20, 37);
  bake.AddWall(0, 128, 0, 0, 40, 40);
  bake.AddWall(0, 0, 1000, 0, 0, 600);
}

TEST(MapSummary, TexelRectanglesAreTheAtlasPlaces) {
  MapData map = SplitSquareMap();
  LaidOutBake bake(8, 64);
  AddVariedSurfaces(bake, map);
  DecodedLightmap lightmap = bake.Decode();
  ASSERT_EQ(lightmap.surfaces.size(), 7u);
  ASSERT_EQ(lightmap.pageCount, 2);
  uint64_t area = 0;
  for (size_t i = 0; i < lightmap.surfaces.size(); ++i) {
    SCOPED_TRACE(i);
    const Surface& s = bake.surface(i);
    TexelRect r = SurfaceTexels(lightmap, lightmap.surfaces[i]);
    EXPECT_EQ(r.page, size_t(s.lightmapPage));
    EXPECT_EQ(r.x0, s.atlasX);
    EXPECT_EQ(r.y0, s.atlasY);
    EXPECT_EQ(r.x1, s.atlasX + s.texelWidth);
    EXPECT_EQ(r.y1, s.atlasY + s.texelHeight);
    area += uint64_t(s.texelWidth) * uint64_t(s.texelHeight);
  }
  EXPECT_EQ(bake.surface(5).texelHeight, 1);
  EXPECT_EQ(bake.surface(6).texelWidth, 64);
  EXPECT_EQ(bake.surface(6).texelHeight, 64);
  EXPECT_EQ(TexelsUsed(lightmap), area);
}

TEST(MapSummary, BrightestTexelIsTheFirstOfTheLargestLuminance) {
  MapData map = SplitSquareMap();
  LaidOutBake bake(8, 64);
  AddVariedSurfaces(bake, map);
  // Green counts most; a red texel on page 0 is dimmer than the green ones,
  // and of the two equal green ones the one on page 0 comes first.
  bake.FillTexels([](size_t page, int x, int y) {
    if (page == 0 && x == 40 && y == 2) return Vec3{3, 0, 0};
    if ((page == 0 && x == 5 && y == 9) || (page == 1 && x == 0 && y == 0)) return Vec3{0, 1.5f, 0};
    return Vec3{0.01f, 0.01f, 0.01f};
  });
  DecodedLightmap lightmap = bake.Decode();
  std::optional<BrightestTexel> b = FindBrightestTexel(lightmap);
  ASSERT_TRUE(b.has_value());
  EXPECT_EQ(b->page, 0u);
  EXPECT_EQ(b->x, 5);
  EXPECT_EQ(b->y, 9);
  EXPECT_FLOAT_EQ(b->luminance, 0.7152f * 1.5f);
  EXPECT_FALSE(FindBrightestTexel(DecodedLightmap()).has_value());
}

TEST(MapSummary, OneLinePerMap) {
  MapData map = SplitSquareMap();
  LaidOutBake bake(8, 64);
  AddVariedSurfaces(bake, map);
  bake.FillTexels([](size_t, int x, int y) { return Vec3{x == 1 && y == 1 ? 2.0f : 0, 0, 0}; });
  DecodedOutputMap out;
  out.name = "MAP07";
  out.tree = TreeOf(map);
  out.tree.segs[3].partner = -1;  // one of the minisegs loses its partner: a gap seg
  out.lightmap = bake.Decode();
  MapSummary s = SummarizeMap(out);
  EXPECT_EQ(SummaryLine(s),
            "MAP07: pages=2 texels_used=" + std::to_string(TexelsUsed(*out.lightmap)) +
                " brightest=0.425 subsectors=2 gap_segs=1");
  out.lightmap.reset();
  out.tree = DecodedGLTree();
  EXPECT_EQ(SummaryLine(SummarizeMap(out)),
            "MAP07: pages=0 texels_used=0 brightest=0.000 subsectors=0 gap_segs=0");
}

}  // namespace
}  // namespace brennic::test
