// The nodes the program writes for every map of the installed Freedoom
// archives, read back from the output file and checked against the written
// map's own lines, sides and sectors; and the same tree from every node
// output form (compressed and extended streams, GL lumps v2 and v5).
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "support/pipeline.h"

namespace brennic::test {
namespace {

// Enough points per map to find a misplaced leaf, few enough for the
// sanitizer build.
constexpr int kPointsPerMap = 2000;

// One program run per archive and option set, shared by the tests below.
const PipelineRun& CachedRun(const std::string& wad, const std::vector<std::string>& options) {
  static TempDir dir;
  static std::map<std::pair<std::string, std::vector<std::string>>, PipelineRun> runs;
  auto key = std::make_pair(wad, options);
  auto found = runs.find(key);
  if (found != runs.end()) return found->second;
  std::string tag = wad.substr(0, wad.find('.'));
  for (const std::string& option : options) tag += option;
  PipelineRun run = RunPipeline(FreedoomWad(wad), options, dir, tag);
  return runs.emplace(key, std::move(run)).first->second;
}

// Warnings on: they name every gap seg ("Unclosed subsector") and leave the
// output as it is without them.
const std::vector<std::string> kDefault = {"-w"};

struct WadSummary {
  int maps = 0;
  int failedMaps = 0;
  int forcedPairLeaves = 0;
  int gapSegs = 0;
  int unpairedSegs = 0;
};

class RealMapNodes : public testing::TestWithParam<const char*> {};

TEST_P(RealMapNodes, EveryWrittenTreePassesTheNodeChecks) {
  const std::string wad = GetParam();
  const PipelineRun& run = CachedRun(wad, kDefault);
  ASSERT_EQ(run.program.status, 0) << run.program.out << run.program.err;
  ASSERT_FALSE(run.maps.empty());
  WadSummary summary;
  for (const OutputMap& map : run.maps) {
    SCOPED_TRACE(wad + " " + map.name);
    ++summary.maps;
    ASSERT_EQ(map.decodeError, "");
    EXPECT_FALSE(map.textMap);
    EXPECT_EQ(map.treeSource, "SSECTORS");
    EXPECT_TRUE(map.tree.compressed);
    NodeCheckResult result = CheckWrittenNodes(map, kPointsPerMap);
    if (!result.Passed()) ++summary.failedMaps;
    EXPECT_TRUE(result.Passed()) << result.Summary();
    EXPECT_GT(result.pointsTested, 0);
    summary.forcedPairLeaves += result.forcedPairLeaves;
    summary.unpairedSegs += result.unpairedSegs;
  }
  summary.gapSegs = CountOccurrences(run.program.out, "Unclosed subsector");
  // Every gap seg is a line-less seg without a partner in the written tree.
  EXPECT_LE(summary.gapSegs, summary.unpairedSegs);
  std::printf("%s: maps=%d failures=%d two_seg_leaves=%d gap_segs=%d unpaired_segs=%d\n",
              wad.c_str(), summary.maps, summary.failedMaps, summary.forcedPairLeaves,
              summary.gapSegs, summary.unpairedSegs);
  RecordProperty("maps", summary.maps);
  RecordProperty("failures", summary.failedMaps);
  RecordProperty("two_seg_leaves", summary.forcedPairLeaves);
  RecordProperty("gap_segs", summary.gapSegs);
}

INSTANTIATE_TEST_SUITE_P(Freedoom, RealMapNodes,
                         testing::Values("freedoom1.wad", "freedoom2.wad", "freedm.wad"));

struct FormatCase {
  std::vector<std::string> options;
  const char* treeSource;
  int format;  // 0: the same stream variant as the default run
  bool compressed;
};

// The same tree in every output form the options choose, decoded from each.
TEST(RealMapNodeForms, EveryFormHoldsTheDefaultTree) {
  const std::string wad = "freedm.wad";
  const PipelineRun& base = CachedRun(wad, kDefault);
  ASSERT_EQ(base.program.status, 0) << base.program.out;
  const FormatCase cases[] = {
      {{"-w", "--extended"}, "SSECTORS", 0, false},
      {{"-w", "-Z"}, "GL lumps", 2, false},
      {{"-w", "-Z", "-5"}, "GL lumps", 5, false},
  };
  for (const FormatCase& c : cases) {
    std::string label;
    for (const std::string& o : c.options) label += o + " ";
    SCOPED_TRACE(label);
    const PipelineRun& run = CachedRun(wad, c.options);
    ASSERT_EQ(run.program.status, 0) << run.program.out;
    ASSERT_EQ(run.maps.size(), base.maps.size());
    for (size_t i = 0; i < run.maps.size(); ++i) {
      const OutputMap& map = run.maps[i];
      SCOPED_TRACE(map.name);
      ASSERT_EQ(map.decodeError, "");
      EXPECT_EQ(map.name, base.maps[i].name);
      EXPECT_EQ(map.treeSource, c.treeSource);
      EXPECT_EQ(map.tree.format, c.format ? c.format : base.maps[i].tree.format);
      EXPECT_EQ(map.tree.compressed, c.compressed);
      EXPECT_EQ(map.records.VertexList.size(), base.maps[i].records.VertexList.size());
      EXPECT_EQ(map.records.LineList.size(), base.maps[i].records.LineList.size());
      EXPECT_EQ(CompareTrees(base.maps[i], map), "");
    }
  }
}

}  // namespace
}  // namespace brennic::test
