// The floor view: every point of a floor shows the texel of that floor whose
// centre is nearest, for flat, gently and steeply sloped floors laid out as
// the bake lays them out; ceilings and 3D-floor tops are not drawn.
#include "view/floor_view.h"

#include <gtest/gtest.h>

#include <cmath>

#include "output/laid_out_bake.h"
#include "view/map_frame.h"
#include "view/tone_map.h"

namespace brennic::test {
namespace {

// The texel of `s` whose centre is nearest to the point of its plane above
// (x, y): texel coordinates are (P - bounds min) . projU and . projV, texel
// centres at whole numbers.
inline FloorTexel NearestTexel(const Surface& s, float x, float y) {
  Vec3 offset = Vec3{x, y, PlaneZ(s.plane, x, y)} - s.bounds.min;
  auto nearest = [](float coordinate, int32_t texels) {
    return std::clamp(int(std::floor(coordinate + 0.5f)), 0, texels - 1);
  };
  return {size_t(s.lightmapPage), s.atlasX + nearest(Dot(offset, s.projU), s.texelWidth),
          s.atlasY + nearest(Dot(offset, s.projV), s.texelHeight)};
}

struct SlopeCase {
  const char* name;
  float slope;
};
void PrintTo(const SlopeCase& c, std::ostream* os) { *os << c.name; }

class FloorView : public testing::TestWithParam<SlopeCase> {
 protected:
  void SetUp() override {
    const Plane plane = SlopedPlane(GetParam().slope);
    bake.AddFlat(map, 0, SurfaceKind::Floor, plane);
    bake.AddFlat(map, 1, SurfaceKind::Floor, plane);
    // Placed on the pages too, but never drawn: a ceiling over the east
    // half and a 3D floor's top in the west half.
    bake.AddFlat(map, 0, SurfaceKind::Ceiling, SlopedPlane(0));
    bake.AddFlat(map, 1, SurfaceKind::Floor, SlopedPlane(0), 0);
    // Every texel its own colour: red by column, green by row, blue by page.
    bake.FillTexels([](size_t page, int x, int y) {
      return Vec3{float(x + 1) / 64, float(y + 1) / 64, float(page + 1) / 4};
    });
    out.name = "MAP01";
    out.tree = TreeOf(map);
    out.lightmap = bake.Decode();
    floors = FindLitFloors(out.tree, *out.lightmap);
  }

  // The floor surface over (x, y): subsector 0 is the east half.
  const Surface& FloorAt(double x) const { return bake.surface(x > 64 ? 0 : 1); }

  // Points whose nearest texel is a near tie are left out: the view works
  // in double, the layout in float.
  bool NearTie(double x, double y) const {
    const Surface& s = FloorAt(x);
    Vec3 offset = Vec3{float(x), float(y), PlaneZ(s.plane, float(x), float(y))} - s.bounds.min;
    for (float c : {Dot(offset, s.projU), Dot(offset, s.projV)})
      if (std::fabs(c - std::floor(c) - 0.5f) < 1e-3f) return true;
    return false;
  }

  MapData map = SplitSquareMap();
  LaidOutBake bake{8, 64};
  DecodedOutputMap out;
  std::vector<LitFloor> floors;
};

TEST_P(FloorView, EveryPointShowsTheNearestTexelOfItsFloor) {
  ASSERT_EQ(floors.size(), 2u);
  EXPECT_EQ(floors[0].surface, 0u);
  EXPECT_EQ(floors[0].subsector, 0u);
  EXPECT_EQ(floors[1].surface, 1u);
  EXPECT_EQ(floors[1].subsector, 1u);
  int checked = 0;
  for (double x = 0.3; x < 128; x += 1.7) {
    for (double y = 0.2; y < 128; y += 2.3) {
      if (std::fabs(x - 64) < 1e-9 || NearTie(x, y)) continue;
      SCOPED_TRACE(testing::Message() << "at (" << x << ", " << y << ")");
      FloorTexel expected = NearestTexel(FloorAt(x), float(x), float(y));
      std::optional<FloorTexel> actual = FloorTexelAt(out.tree, *out.lightmap, floors, x, y);
      ASSERT_TRUE(actual.has_value());
      EXPECT_EQ(actual->page, expected.page);
      EXPECT_EQ(actual->x, expected.x);
      EXPECT_EQ(actual->y, expected.y);
      ++checked;
    }
  }
  EXPECT_GT(checked, 3000);
  EXPECT_FALSE(FloorTexelAt(out.tree, *out.lightmap, floors, 130, 10).has_value());
  EXPECT_FALSE(FloorTexelAt(out.tree, *out.lightmap, floors, 10, -0.5).has_value());
}

TEST_P(FloorView, PicturePixelsHoldTheirTexelsColour) {
  const MapFrame frame = FrameMap(out);
  ASSERT_EQ(frame.scale, 1.0);
  const Image image = DrawFloors(out, frame, 1);
  ASSERT_EQ(image.width, 128 + 2 * kFrameMargin);
  for (int py = 0; py < image.height; ++py) {
    for (int px = 0; px < image.width; ++px) {
      double x = 0, y = 0;
      frame.PixelCentre(px, py, x, y);
      SCOPED_TRACE(testing::Message() << "pixel (" << px << ", " << py << ")");
      if (x < 0 || x > 128 || y < 0 || y > 128) {
        ASSERT_EQ(image.At(px, py), Rgb{}) << "outside the floors";
        continue;
      }
      if (NearTie(x, y)) continue;
      FloorTexel t = NearestTexel(FloorAt(x), float(x), float(y));
      ASSERT_EQ(image.At(px, py),
                TexelColour(out.lightmap->pages[t.page], size_t(t.y) * 64 + size_t(t.x), 1));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Slopes, FloorView,
                         testing::Values(SlopeCase{"Flat", 0}, SlopeCase{"Gentle", 0.3f},
                                         // Steeper than 45 degrees: columns follow y and
                                         // rows the height.
                                         SlopeCase{"Steep", -2.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brennic::test
