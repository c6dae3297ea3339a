// The first-person view on scenes whose picture can be predicted: a box room
// with one light straight ahead of the player, the sky where rays leave the
// map, and the pieces under the picture (camera, rays, texel lookup).
#include "view/first_person_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "lightmap/half_float.h"
#include "support/pipeline.h"
#include "support/udmf_builder.h"
#include "view/view_scene.h"

namespace brennic::test {
namespace {

double Luminance(Rgb c) { return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b; }

// MAP01: a room 256 wide and 512 long, running north, floor 16 and ceiling
// 144, with the player start at (0, 64) facing north (angle 90) and a light
// at eye height 448 units ahead. MAP02: a room open to the sky.
std::vector<Lump> Rooms() {
  MapBuilder box;
  box.Room(-128, 0, 128, 512, {16, 144});
  UdmfBuilder lit = UdmfFromMap(box);
  lit.Add("thing").Set("x", "0.0").Set("y", "64.0").Set("angle", "90").Set("type", "1");
  lit.Add("thing")
      .Set("x", "0.0")
      .Set("y", "448.0")
      .Set("type", "9800")
      .Set("height", "41.0")
      .Set("lightcolor", "16777215")
      .Set("lightintensity", "1.0")
      .Set("lightdistance", "600.0");
  MapBuilder open;
  FixtureSector sky;
  sky.ceilingpic = "F_SKY1";
  open.Room(0, 0, 256, 256, sky);
  std::vector<Lump> lumps = lit.Lumps("MAP01");
  for (const Lump& l : UdmfFromMap(open).Lumps("MAP02")) lumps.push_back(l);
  return lumps;
}

class FirstPersonView : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    WadBuilder().Add(Rooms()).WriteTo(dir_->File("in.wad"));
    // A texel grid that is symmetric about x = 0.
    run_ = new PipelineRun(RunPipeline(dir_->File("in.wad"), {"-Q", "16", "-S", "256"}, *dir_));
  }
  static void TearDownTestSuite() {
    delete run_;
    delete dir_;
  }
  void SetUp() override {
    ASSERT_EQ(run_->program.status, 0) << run_->program.out;
    ASSERT_EQ(run_->maps.size(), 2u);
    for (const DecodedOutputMap& map : run_->maps) ASSERT_TRUE(map.lightmap.has_value());
  }
  static const DecodedOutputMap& Map(int i) { return run_->maps[size_t(i)]; }

  static TempDir* dir_;
  static PipelineRun* run_;
};
TempDir* FirstPersonView::dir_ = nullptr;
PipelineRun* FirstPersonView::run_ = nullptr;

TEST_F(FirstPersonView, PlayerStartEyesAboveTheFloorAlongTheThingsAngle) {
  const ViewScene view = BuildViewScene(Map(0));
  const Camera camera = DefaultCamera(view.map);
  EXPECT_FLOAT_EQ(camera.eye.x, 0);
  EXPECT_FLOAT_EQ(camera.eye.y, 64);
  EXPECT_FLOAT_EQ(camera.eye.z, 16 + 41);
  EXPECT_FLOAT_EQ(camera.angle, 90);
  EXPECT_FLOAT_EQ(camera.pitch, 0);

  // Without a player start: the centre of the largest sector.
  const ViewScene open = BuildViewScene(Map(1));
  const Camera centre = DefaultCamera(open.map);
  EXPECT_NEAR(centre.eye.x, 128, 1e-3);
  EXPECT_NEAR(centre.eye.y, 128, 1e-3);
  EXPECT_FLOAT_EQ(centre.eye.z, 41);
}

TEST_F(FirstPersonView, LightStraightAheadIsBrightestAtTheCentreAndSymmetric) {
  const DecodedOutputMap& map = Map(0);
  const ViewScene view = BuildViewScene(map);
  // Odd sides: the centre pixel's ray is the view axis. The exposure keeps
  // every pixel below white, so that the brightest is not one of many.
  const int w = 81, h = 51;
  const Image image = DrawFirstPersonView(view, *map.lightmap, DefaultCamera(view.map), w, h, 0.1f);
  const double centre = Luminance(image.At(w / 2, h / 2));
  ASSERT_LT(centre, 250);
  // Symmetric as a whole: the texels along the room's corners are not
  // baked exactly alike on both sides, so single pixels there may differ.
  double brightest = 0, total = 0, asymmetry = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double l = Luminance(image.At(x, y));
      brightest = std::max(brightest, l);
      total += l;
      asymmetry += std::abs(l - Luminance(image.At(w - 1 - x, y)));
    }
  EXPECT_EQ(centre, brightest);
  EXPECT_LE(asymmetry, 0.01 * total);
  // The light lies ahead: looking back, the far wall is much dimmer.
  Camera back = DefaultCamera(view.map);
  back.angle = 270;
  const Image behind = DrawFirstPersonView(view, *map.lightmap, back, w, h, 0.1f);
  EXPECT_LT(Luminance(behind.At(w / 2, h / 2)), 0.9 * centre);
}

TEST_F(FirstPersonView, RaysThatLeaveTheMapShowTheSky) {
  const int w = 9, h = 7;
  struct Case {
    const char* what;
    int map;
    Camera camera;
  } cases[] = {
      {"outside, looking away", 0, {{0, -1000, 57}, 270, 0}},
      {"under an open sky", 1, {{128, 128, 41}, 0, 80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ViewScene view = BuildViewScene(Map(c.map));
    const Image image = DrawFirstPersonView(view, *Map(c.map).lightmap, c.camera, w, h, 1);
    const Vec3 ray = PixelRay(c.camera, w / 2, h / 2, w, h);
    EXPECT_EQ(image.At(w / 2, h / 2), SkyColour(ray.z));
    EXPECT_NE(image.At(w / 2, h / 2), kUnlitGrey);
  }
  // The gradient runs from the horizon to the zenith.
  EXPECT_NE(SkyColour(0), SkyColour(1));
  EXPECT_EQ(SkyColour(-0.5f), SkyColour(0));
}

TEST(PixelRay, AxisLeftRightUpAndPitch) {
  const int w = 2, h = 2;  // pixel centres at +-45 degrees across, +-26.6 up and down
  const Camera north{{0, 0, 0}, 90, 0};
  const Vec3 topLeft = PixelRay(north, 0, 0, w, h);
  EXPECT_LT(topLeft.x, 0);  // facing north, the left is west
  EXPECT_GT(topLeft.y, 0);
  EXPECT_GT(topLeft.z, 0);
  const Vec3 bottomRight = PixelRay(north, 1, 1, w, h);
  EXPECT_GT(bottomRight.x, 0);
  EXPECT_LT(bottomRight.z, 0);
  // 90 degrees across: the edge columns' rays (at x = 0 and 1 of a 1-wide
  // picture's edges) make 45 degrees with the axis.
  const Vec3 edge = PixelRay({{0, 0, 0}, 0, 0}, 0, 0, 1000, 1);
  EXPECT_NEAR(std::atan2(edge.y, edge.x) * 180 / 3.14159265358979, 45, 0.1);
  const Vec3 up = PixelRay({{0, 0, 0}, 0, 30}, 0, 0, 1, 1);
  EXPECT_NEAR(up.z, 0.5, 1e-6);
  EXPECT_NEAR(up.x, std::sqrt(3.0) / 2, 1e-6);
}

// A 4 x 4 page whose red channel is x + 10 y and green 100 + x.
DecodedLightmap GradientPage() {
  DecodedLightmap l;
  l.pageSize = 4;
  l.pageCount = 1;
  l.pages.assign(1, std::vector<uint16_t>(4 * 4 * 3));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      uint16_t* t = l.pages[0].data() + (y * 4 + x) * 3;
      t[0] = FloatToHalf(float(x + 10 * y));
      t[1] = FloatToHalf(float(100 + x));
    }
  return l;
}

TEST(SamplePage, BilinearBetweenTexelCentresAndClampedAtTheEdge) {
  const DecodedLightmap l = GradientPage();
  const struct {
    float u, v, red;
  } cases[] = {
      {1.5f / 4, 2.5f / 4, 21},     // the centre of texel (1, 2)
      {2.0f / 4, 2.5f / 4, 21.5f},  // halfway to (2, 2)
      {1.5f / 4, 3.0f / 4, 26},     // halfway to (1, 3)
      {0, 0, 0},                    // before the first centre: the edge texel
      {1, 1, 33},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.u << ", " << c.v);
    EXPECT_FLOAT_EQ(SamplePage(l, 0, {c.u, c.v}).x, c.red);
  }
  EXPECT_FLOAT_EQ(SamplePage(l, 0, {2.0f / 4, 0.5f}).y, 101.5f);
}

TEST(HitPageCoords, CornersTakeTheirCoordinatesInTheLumpsOrder) {
  DecodedLightmap l;
  // Vertex k of the surface has u = k / 10 and v = k / 100; the lump lists
  // walls as vertex 0, 2, 3, 1, floors from the last vertex, ceilings in order.
  const struct {
    int32_t kind;
    std::vector<int> lumpOrder;
  } cases[] = {{3, {0, 2, 3, 1}}, {5, {3, 2, 1, 0}}, {4, {0, 1, 2, 3}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    l.coordinates.assign(2, -1);  // another surface's first
    for (int k : c.lumpOrder) {
      l.coordinates.push_back(float(k) / 10);
      l.coordinates.push_back(float(k) / 100);
    }
    const DecodedLightmapSurface record{c.kind, 0, -1, 0, 1, 4};
    RayHit hit;
    hit.corners[0] = 1, hit.corners[1] = 2, hit.corners[2] = 3;
    hit.b = 0.25f, hit.c = 0.5f;  // weights 0.25, 0.25, 0.5
    const PageCoords at = HitPageCoords(l, record, hit);
    EXPECT_FLOAT_EQ(at.u, 0.25f * 0.1f + 0.25f * 0.2f + 0.5f * 0.3f);
    EXPECT_FLOAT_EQ(at.v, 0.25f * 0.01f + 0.25f * 0.02f + 0.5f * 0.03f);
  }
}

}  // namespace
}  // namespace brennic::test
