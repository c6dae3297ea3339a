// The subsector drawing: on the two-room map as brennic writes it, every
// pixel inside a room is coloured, with the colour of the subsector the node
// tree puts it in, and every pixel outside is background, up to the lines'
// width; minisegs and gap segs of a hand-made tree are marked.
#include "view/subsector_drawing.h"

#include <gtest/gtest.h>

#include "output/gl_fixtures.h"
#include "output/laid_out_bake.h"
#include "support/pipeline.h"
#include "view/two_rooms.h"

namespace brennic::test {
namespace {

// Distance from (x, y) to the nearest line-less seg of the tree.
double DistanceToMinisegs(const DecodedGLTree& tree, double x, double y) {
  double best = 1e30;
  for (const GLSeg& seg : tree.segs) {
    if (seg.linedef >= 0) continue;
    Point2 a = TreeVertex(tree, seg.v1), b = TreeVertex(tree, seg.v2);
    double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / length2, 0.0, 1.0) : 0;
    best = std::min(best, std::hypot(x - a.x - t * dx, y - a.y - t * dy));
  }
  return best;
}

class TwoRoomDrawing : public testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() {
    TempDir dir;
    WadBuilder().Add(TwoRooms().DoomLumps()).WriteTo(dir.File("in.wad"));
    PipelineRun run = RunPipeline(dir.File("in.wad"), {}, dir);
    ASSERT_EQ(run.program.status, 0) << run.program.out << run.program.err;
    ASSERT_EQ(run.maps.size(), 1u);
    written_ = new DecodedOutputMap(std::move(run.maps[0]));
  }
  static void TearDownTestSuite() {
    delete written_;
    written_ = nullptr;
  }
  static DecodedOutputMap* written_;
};
DecodedOutputMap* TwoRoomDrawing::written_ = nullptr;

// The largest picture side: the map drawn at one pixel per unit, and shrunk.
TEST_P(TwoRoomDrawing, ColoursTheRoomsAndNothingElse) {
  const DecodedOutputMap& map = *written_;
  ASSERT_EQ(map.decodeError, "");
  ASSERT_GT(map.tree.subsectors.size(), 3u);
  const MapFrame frame = FrameMap(map, GetParam());
  const Image image = DrawSubsectors(map, frame);
  ASSERT_EQ(image.width, frame.width);
  ASSERT_LE(std::max(image.width, image.height), GetParam());
  const MapBuilder rooms = TwoRooms();
  // Map units that the widest line mark reaches past a line, and a little
  // for the pixel centre's rounding.
  const double reach = (kOneSidedWidth / 2 + 0.01) / frame.scale;
  int inside = 0, outside = 0;
  for (int py = 0; py < image.height; ++py) {
    for (int px = 0; px < image.width; ++px) {
      double x = 0, y = 0;
      frame.PixelCentre(px, py, x, y);
      const double d = DistanceToLines(rooms, x, y);
      const Rgb c = image.At(px, py);
      SCOPED_TRACE(testing::Message()
                   << "pixel (" << px << ", " << py << ") at (" << x << ", " << y << ")");
      if (InsideTwoRooms(x, y)) {
        ASSERT_NE(c, kBackground);
        if (d > reach && DistanceToMinisegs(map.tree, x, y) > reach) {
          // Away from every mark the fill shows: the colour of the subsector
          // that the node tree locates there.
          ASSERT_EQ(c, SubsectorColour(size_t(LocateSubsector(map.tree, x, y))));
          ++inside;
        }
      } else if (d > reach) {
        ASSERT_EQ(c, kBackground);
        ++outside;
      }
    }
  }
  EXPECT_GT(inside, 100);
  EXPECT_GT(outside, 100);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TwoRoomDrawing, testing::Values(kMaxFrameSide, 301));

// The split square's two leaves; its minisegs along x = 64 paired, and then
// the pair of them left without partners, as gap segs would be.
TEST(SubsectorDrawing, MarksMinisegsAndGapSegs) {
  MapData split = SplitSquareMap();
  DecodedOutputMap map;
  map.tree = TreeOf(split);
  for (bool gaps : {false, true}) {
    SCOPED_TRACE(gaps ? "gap segs" : "minisegs");
    if (gaps)
      for (GLSeg& seg : map.tree.segs)
        if (seg.linedef < 0) seg.partner = -1;
    const MapFrame frame = FrameMap(map);
    const Image image = DrawSubsectors(map, frame);
    const Point2 onCut = frame.ToPixel(64, 40), west = frame.ToPixel(30, 40),
                 east = frame.ToPixel(100, 40);
    EXPECT_EQ(image.At(int(onCut.x), int(onCut.y)), gaps ? kGapSeg : kMiniseg);
    EXPECT_EQ(image.At(int(west.x), int(west.y)), SubsectorColour(1));
    EXPECT_EQ(image.At(int(east.x), int(east.y)), SubsectorColour(0));
    // A gap seg's ends get dots wider than the seg.
    const Point2 nearEnd = frame.ToPixel(64 + 2.5, 1);
    EXPECT_EQ(image.At(int(nearEnd.x), int(nearEnd.y)) == kGapSeg, gaps);
    EXPECT_EQ(std::count_if(map.tree.segs.begin(), map.tree.segs.end(), IsGapSeg), gaps ? 2 : 0);
    EXPECT_EQ(std::count_if(map.tree.segs.begin(), map.tree.segs.end(), IsMiniseg), gaps ? 0 : 2);
  }
}

TEST(SubsectorDrawing, NeighbouringSubsectorsGetColoursApart) {
  for (size_t i = 0; i < 2000; ++i) {
    SCOPED_TRACE(i);
    Rgb a = SubsectorColour(i), b = SubsectorColour(i + 1);
    for (Rgb mark : {kBackground, kOneSidedLine, kTwoSidedLine, kMiniseg, kGapSeg})
      ASSERT_NE(a, mark);
    int difference = std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    ASSERT_GT(difference, 40);
  }
}

}  // namespace
}  // namespace brennic::test
