// The node builder on every map of the installed Freedoom WADs, each tree
// checked geometrically against its map.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driver/map_processor.h"
#include "support/node_checks.h"
#include "support/pipeline.h"
#include "support/run_program.h"
#include "wad/wad_reader.h"

namespace brennic::test {
namespace {

// Loads each map of a WAD, runs the node step on it and passes the resulting tree to NodeChecks.
// CheckWad does this for one archive and adds the counts up in a WadSummary; the parameterized
// test then requires at least one map and no failed ones. A failing map does not stop the walk, so
// one run reports on all maps of the archive.
struct WadSummary {
  int maps = 0;
  int failedMaps = 0;
  int gapSegs = 0;
  int unpairedSegs = 0;
  int forcedPairLeaves = 0;
};

// A WAD that is not found gives a summary of zeros, which the caller's maps > 0 check turns into a
// failure.
WadSummary CheckWad(const std::string& name) {
  WadSummary summary;
  std::string path = FreedoomWad(name);
  if (path.empty()) return summary;
  WadReader wad(path);
  Settings settings;
  settings.showWarnings = true;
  for (int i = 0; i < wad.LumpCount(); ++i) {
    if (!wad.StartsMap(i)) continue;
    const std::string mapName = wad.EntryName(i);
    MapProcessor processor(wad, i);
    MapData& map = processor.Map;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    processor.LoadMap(settings);
    processor.RunNodeStep(settings);
    // Kept because the unclosed subsectors are counted from the printed text; the captured stderr
    // is dropped.
    std::string out = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    int unclosed = CountOccurrences(out, "Unclosed subsector");
    NodeCheckResult result = NodeChecks(map);
    ++summary.maps;
    summary.gapSegs += unclosed;
    summary.forcedPairLeaves += result.forcedPairLeaves;
    summary.unpairedSegs += result.unpairedSegs;
    if (!result.Passed()) ++summary.failedMaps;
    EXPECT_TRUE(result.Passed()) << name << " " << mapName << ": " << result.Summary();
    // Each reported gap must be matched by an unpaired seg the checks found on their own.
    EXPECT_LE(unclosed, result.unpairedSegs) << name << " " << mapName;
  }
  std::printf("%s: maps=%d failed=%d gapSegs=%d unpairedSegs=%d forcedPairLeaves=%d\n",
              name.c_str(), summary.maps, summary.failedMaps, summary.gapSegs, summary.unpairedSegs,
              summary.forcedPairLeaves);
  return summary;
}

class FreedoomNodes : public testing::TestWithParam<const char*> {};

TEST_P(FreedoomNodes, EveryMapPassesTheNodeChecks) {
  WadSummary summary = CheckWad(GetParam());
  EXPECT_GT(summary.maps, 0);
  EXPECT_EQ(summary.failedMaps, 0);
}

INSTANTIATE_TEST_SUITE_P(Wads, FreedoomNodes,
                         testing::Values("freedoom1.wad", "freedoom2.wad", "freedm.wad"));

}  // namespace
}  // namespace brennic::test
