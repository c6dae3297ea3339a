// Maps as wide as the coordinate range allows, through the whole program:
// a full-width two-sided line gives a partition whose delta does not fit a
// node record, and the written tree must still separate its leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "output/gl_fixtures.h"
#include "support/map_builder.h"
#include "support/pipeline.h"

namespace brennic::test {
namespace {

constexpr int kLow = -32768, kHigh = 32767;

// The sector of a decoded leaf, from its first seg with a line.
int SectorOfLeaf(const OutputMap& map, int leaf) {
  const Subsector& ss = map.tree.subsectors[size_t(leaf)];
  for (int k = 0; k < ss.segCount; ++k) {
    const GLSeg& seg = map.tree.segs[size_t(ss.firstSeg + k)];
    if (seg.linedef < 0) continue;
    const Linedef& line = map.records.LineList[size_t(seg.linedef)];
    return map.records.SideList[size_t(seg.side ? line.sideback : line.sidefront)].sector;
  }
  return -1;
}

// The square of the whole range, cut in two sectors by one two-sided line
// from the left edge at height `yLeft` to the right edge at `yRight`, or the
// other way round when `leftward`.
MapBuilder FullWidthSplit(int yLeft, int yRight, bool leftward = false) {
  MapBuilder m;
  int below = m.Sector(), above = m.Sector({64, 192});
  int a = m.Vertex(kLow, kLow), e = m.Vertex(kLow, yLeft), b = m.Vertex(kLow, kHigh);
  int c = m.Vertex(kHigh, kHigh), f = m.Vertex(kHigh, yRight), d = m.Vertex(kHigh, kLow);
  m.Line(a, e, m.Side(below));
  m.Line(e, b, m.Side(above));
  m.Line(b, c, m.Side(above));
  m.Line(c, f, m.Side(above));
  m.Line(f, d, m.Side(below));
  m.Line(d, a, m.Side(below));
  if (leftward)
    m.Line(f, e, m.Side(above), m.Side(below));
  else
    m.Line(e, f, m.Side(below), m.Side(above));
  m.Thing({0, kLow + 64});
  return m;
}

TEST(FullRangeMap, EveryNodeFormSeparatesTheLeaves) {
  const struct { int yLeft, yRight; } splits[] = {{0, 0}, {-20000, 12345}, {kLow + 1, kHigh - 1}};
  const std::vector<std::vector<std::string>> forms = {{}, {"-X"}, {"-Z"}, {"-Z", "-5"}};
  TempDir dir;
  for (const auto& split : splits) {
    std::string input = dir.File("full" + std::to_string(split.yLeft) + ".wad");
    WadBuilder().Add(FullWidthSplit(split.yLeft, split.yRight).DoomLumps()).WriteTo(input);
    for (const auto& options : forms) {
      std::string tag = std::to_string(split.yLeft);
      for (const auto& o : options) tag += o;
      SCOPED_TRACE(tag);
      PipelineRun run = RunPipeline(input, options, dir, tag);
      ASSERT_EQ(run.program.status, 0) << run.program.out;
      ASSERT_EQ(run.maps.size(), 1u);
      ASSERT_EQ(run.maps[0].decodeError, "");
      ASSERT_FALSE(run.maps[0].tree.nodes.empty());
      NodeCheckResult result = CheckWrittenNodes(run.maps[0], 3000);
      bool stream = options.empty() || options[0] == "-X";
      if (stream) {
        EXPECT_TRUE(result.Passed()) << result.Summary();
        continue;
      }
      // GL lumps keep map units only: the halved direction is rounded, so
      // it may stray by about a unit over the line's length; a child's far
      // corner may then sit across the stored line, and a point that close
      // may be sent to the other leaf. Points a few units off the line, all
      // along it, must still land on their own side.
      EXPECT_EQ(result.FailuresExcept({"node side", "point location"}), 0) << result.Summary();
      EXPECT_EQ(result.pointsTested, 3000);
      const OutputMap& map = run.maps[0];
      ASSERT_EQ(map.tree.nodes.size(), 1u);
      const double dx = kHigh - kLow, dy = split.yRight - split.yLeft;
      const double length = std::hypot(dx, dy);
      for (int step = 1; step < 64; ++step) {
        double px = kLow + dx * step / 64, py = split.yLeft + dy * step / 64;
        for (double offset : {4.0, -4.0}) {
          // Positive offsets go right of the line's direction: below it.
          double qx = px + dy / length * offset, qy = py - dx / length * offset;
          int leaf = LocateSubsector(map.tree, qx, qy);
          ASSERT_TRUE(leaf == 0 || leaf == 1);
          int sector = SectorOfLeaf(map, leaf);
          EXPECT_EQ(sector, offset > 0 ? 0 : 1) << "at (" << qx << ", " << qy << ")";
        }
      }
    }
  }
}

// A partition delta halved to fit 16 bits is rounded, halves away from
// zero, so a line and its reverse store opposite deltas: 65535 units halve
// to 32767.5, which rounds to 32768 and does not fit, so they halve once
// more to 16383.75, stored as 16384; 65533 units give 16383.25, stored as
// 16383.
TEST(FullRangeMap, HalvedDeltasInGLLumpsAreRoundedAndOpposite) {
  const struct {
    int yLeft, yRight;
    int dx, dy;  // stored, for the line running rightward
  } lines[] = {{0, 0, 16384, 0}, {kLow + 1, kHigh - 1, 16384, 16383}};
  TempDir dir;
  for (const auto& line : lines) {
    for (bool leftward : {false, true}) {
      std::string input =
          dir.File("line" + std::to_string(line.yLeft) + (leftward ? "l" : "r") + ".wad");
      WadBuilder()
          .Add(FullWidthSplit(line.yLeft, line.yRight, leftward).DoomLumps())
          .WriteTo(input);
      for (const auto& options : {std::vector<std::string>{"-Z"}, {"-Z", "-5"}}) {
        std::string tag = std::to_string(line.yLeft) + (leftward ? "l" : "r") + options.back();
        SCOPED_TRACE(tag);
        PipelineRun run = RunPipeline(input, options, dir, tag);
        ASSERT_EQ(run.program.status, 0) << run.program.out;
        ASSERT_EQ(run.maps.size(), 1u);
        const OutputMap& map = run.maps[0];
        ASSERT_EQ(map.treeSource, "GL lumps");
        ASSERT_EQ(map.tree.format, options.size() == 2 ? 5 : 2);
        ASSERT_EQ(map.tree.nodes.size(), 1u);
        const Node& node = map.tree.nodes[0];
        // The partition runs along the line, from its first vertex.
        const int sign = leftward ? -1 : 1;
        EXPECT_EQ(node.x >> 16, leftward ? kHigh : kLow);
        EXPECT_EQ(node.y >> 16, leftward ? line.yRight : line.yLeft);
        EXPECT_EQ(node.dx, int64_t(sign * line.dx) * 65536);
        EXPECT_EQ(node.dy, int64_t(sign * line.dy) * 65536);
      }
    }
  }
}

}  // namespace
}  // namespace brennic::test
