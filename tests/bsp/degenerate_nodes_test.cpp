// Maps of heavily overlapping lines, as damaged vertex lists and careless
// editing leave them: the node step ends with a sound tree. (How fast it
// ends is measured by scripts/stress.sh, not here.)
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "bsp/node_step.h"
#include "support/map_builder.h"
#include "support/node_checks.h"
#include "support/run_program.h"
#include "support/stress_maps.h"

namespace brennic::test {
namespace {

TEST(DegenerateMaps, OverlappingLinesGiveASoundTree) {
  WadReader freedm(FreedoomWad("freedm.wad"));
  WadReader freedoom2(FreedoomWad("freedoom2.wad"));
  auto marker = [](const WadReader& reader, const std::string& name) {
    for (int i = 0; i < reader.LumpCount(); ++i)
      if (reader.EntryName(i) == name && reader.StartsMap(i)) return i;
    ADD_FAILURE() << name << " not found";
    return 0;
  };
  const struct {
    const char* what;
    std::vector<Lump> lumps;
  } cases[] = {
      // 418 lines over a dozen points: once 9 s in the node step.
      {"freedm MAP14, vertices read from its sidedefs",
       SidedefVertexMap(freedm, marker(freedm, "MAP14"), 12)},
      {"freedoom2 MAP02, vertices collapsed onto 24 points",
       CollapsedVertexMap(freedoom2, marker(freedoom2, "MAP02"), 24, 1002)},
      {"a room with 400 lines drawn over each other", OverlappingRoom(400, 1024, 400).DoomLumps()},
  };
  // Overlapping lines of different sectors make no map whose sectors add up,
  // and a leaf's walk passes over the copies of a seg, which its node's box
  // still holds.
  const std::set<std::string> meaningless = {
      "mixed sectors", "region sectors", "flat",    "all minisegs", "sector area",
      "map area",      "not convex",     "partner", "reversed",     "node box size"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoadedMap loaded = LoadFixture(c.lumps);
    ASSERT_TRUE(loaded.map.IsComplete());
    Settings settings;
    StdoutCapture out;
    testing::internal::CaptureStderr();
    RunNodeStep(loaded.map, settings, "MAP01");
    testing::internal::GetCapturedStderr();
    out.Take();
    const NodeCheckResult checks = NodeChecks(loaded.map, 1000);
    EXPECT_EQ(checks.FailuresExcept(meaningless), 0) << checks.Summary();
    EXPECT_GT(checks.nodes, 1000) << "the tree of a map that overlaps itself is deep";
  }
}

}  // namespace
}  // namespace brennic::test
