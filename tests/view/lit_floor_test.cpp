// The bake seen through the picture tool: a single point light over the
// floor of a room makes the texel under it the brightest of all pages, and
// the floor view draws that texel there.
#include <gtest/gtest.h>

#include "support/pipeline.h"
#include "support/udmf_builder.h"
#include "view/floor_view.h"
#include "view/map_frame.h"
#include "view/map_summary.h"
#include "view/tone_map.h"

namespace brennic::test {
namespace {

// A 512 x 384 room, floor 0 and ceiling 256, and a white light 24 units
// above the floor at (200, 136), a texel centre of the default 8-unit grid.
std::vector<Lump> LitRoom() {
  MapBuilder m;
  m.Room(0, 0, 512, 384, {0, 256});
  UdmfBuilder udmf = UdmfFromMap(m);
  udmf.Add("thing")
      .Set("x", "200.0")
      .Set("y", "136.0")
      .Set("type", "9800")
      .Set("height", "24.0")
      .Set("lightcolor", "16777215")
      .Set("lightintensity", "1.0")
      .Set("lightdistance", "400.0");
  return udmf.Lumps();
}

TEST(LitFloor, BrightestTexelIsTheOneUnderTheLight) {
  TempDir dir;
  WadBuilder().Add(LitRoom()).WriteTo(dir.File("in.wad"));
  // The default texel size and page size, not the tests' quick bake.
  PipelineRun run = RunPipeline(dir.File("in.wad"), {"-Q", "8", "-S", "1024"}, dir);
  ASSERT_EQ(run.program.status, 0) << run.program.out;
  ASSERT_EQ(run.maps.size(), 1u);
  const DecodedOutputMap& map = run.maps[0];
  ASSERT_EQ(map.lightmapError, "");
  ASSERT_TRUE(map.lightmap.has_value()) << "no LIGHTMAP written";
  const DecodedLightmap& lightmap = *map.lightmap;

  std::optional<BrightestTexel> brightest = FindBrightestTexel(lightmap);
  ASSERT_TRUE(brightest.has_value());
  ASSERT_GT(brightest->luminance, 0);
  const std::vector<LitFloor> floors = FindLitFloors(map.tree, lightmap);
  ASSERT_FALSE(floors.empty());
  std::optional<FloorTexel> under = FloorTexelAt(map.tree, lightmap, floors, 200, 136);
  ASSERT_TRUE(under.has_value());
  EXPECT_EQ(under->page, brightest->page);
  EXPECT_EQ(under->x, brightest->x);
  EXPECT_EQ(under->y, brightest->y);

  // One texel further along either axis the floor is dimmer.
  for (auto [dx, dy] : {std::pair{8, 0}, {-8, 0}, {0, 8}, {0, -8}}) {
    std::optional<FloorTexel> t = FloorTexelAt(map.tree, lightmap, floors, 200 + dx, 136 + dy);
    ASSERT_TRUE(t.has_value());
    EXPECT_LT(
        TexelLuminance(lightmap.pages[t->page], size_t(t->y) * lightmap.pageSize + size_t(t->x)),
        brightest->luminance)
        << dx << ", " << dy;
  }

  // The floor view shows that texel's colour at the light's place.
  const MapFrame frame = FrameMap(map);
  const Image floorsImage = DrawFloors(map, frame, 1);
  const Point2 p = frame.ToPixel(200, 136);
  EXPECT_EQ(floorsImage.At(int(p.x), int(p.y)),
            TexelColour(lightmap.pages[under->page],
                        size_t(under->y) * lightmap.pageSize + size_t(under->x), 1));
}

}  // namespace
}  // namespace brennic::test
