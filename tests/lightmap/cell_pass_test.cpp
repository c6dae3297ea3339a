// The cell pass on sector planes that give no usable height.
#include <gtest/gtest.h>

#include <string>

#include "lightmap/lightmap_baker.h"
#include "support/hostile_maps.h"
#include "support/lit_map.h"
#include "support/map_builder.h"
#include "support/udmf_builder.h"

namespace brennic::test {
namespace {

// Found by fuzzing: a ceiling plane keyed with c = 0 stands upright, so its
// height over every point is infinite, and the pass turned that into an
// integer. Such a plane is now baked flat, at the room's ceiling height.
TEST(CellPass, UprightPlaneKeepsTheLayersWithinTheMapHeights) {
  const struct {
    const char* d;
    int32_t layers;  // from the flat floor at 0 to the flat ceiling
  } cases[] = {
      {"250", 2},   // the ceiling would be at minus infinity over the whole room
      {"-250", 2},  // at plus infinity
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("ceilingplane_d = ") + c.d);
    MapBuilder m;
    m.Room(0, 0, 512, 512);
    m.Thing({64, 64});
    UdmfBuilder udmf = UdmfFromMap(m);
    udmf.Nth("sector", 0)
        .Set("ceilingplane_a", "0.1")
        .Set("ceilingplane_b", "0")
        .Set("ceilingplane_c", "0")
        .Set("ceilingplane_d", c.d);
    LitMap lit = LightLumps(udmf.Lumps());
    LightmapBaker baker;
    BakeQuietly(baker, lit.map, 128, 16);
    ASSERT_EQ(baker.Result().cells.size(), 1u);
    const LightCell& cell = baker.Result().cells[0];
    EXPECT_EQ(cell.zStart, 0);
    EXPECT_EQ(cell.layerCount, c.layers);
    EXPECT_EQ(cell.columns.size(), 256u) << "every column lies in the room";
    EXPECT_EQ(cell.samples.size(), size_t(cell.layerCount) * 256);
  }
}

}  // namespace
}  // namespace brennic::test
