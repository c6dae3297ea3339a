// Maps as wide as the coordinate range allows, through the whole program:
// a full-width two-sided line gives a partition whose delta does not fit a
// node record, and the written tree must still separate its leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/map_builder.h"
#include "support/pipeline.h"

namespace brennic::test {
namespace {

constexpr int kLow = -32768, kHigh = 32767;

// The square of the whole range, cut in two sectors by one two-sided line
// from the left edge at height `yLeft` to the right edge at `yRight`.
MapBuilder FullWidthSplit(int yLeft, int yRight) {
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
  m.Line(e, f, m.Side(below), m.Side(above));
  m.Thing({0, kLow + 64});
  return m;
}

TEST(FullRangeMap, EveryNodeFormSeparatesTheLeaves) {
  const struct {
    int yLeft, yRight;
  } splits[] = {{0, 0}, {-20000, 12345}, {kLow + 1, kHigh - 1}};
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
      } else {
        // GL lumps keep map units only: the halved direction is rounded, so a
        // child's far corner may sit a fraction of a unit across the stored
        // line. The tree walk must still find every point's leaf.
        EXPECT_EQ(result.FailuresExcept({"node side"}), 0) << result.Summary();
        EXPECT_EQ(result.pointsTested, 3000);
      }
    }
  }
}

}  // namespace
}  // namespace brennic::test
