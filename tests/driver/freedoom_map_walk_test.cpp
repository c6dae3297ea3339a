// A whole real WAD side by side against one map at a time, in-process (the
// full thread matrix over every Freedoom WAD is scripts/par-identity.sh).
#include <gtest/gtest.h>

#include <string>

#include "driver/map_walk_fixtures.h"
#include "support/archive_walk.h"
#include "support/run_program.h"

namespace brennic::test {
namespace {

TEST(MapWalkFreedoom, SideBySideGivesTheBytesAndLinesOfOneMapAtATime) {
  const std::string input = FreedoomWad("freedoom2.wad");
  Settings settings = OptionSettings(kQuickBake);
  const WalkRun reference = WalkArchive(input, settings, MapWalk::OneMapAtATime);
  ASSERT_EQ(reference.failure, "") << reference.out;
  for (int32_t threads : {3, 0}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    settings.threadCount = threads;
    const WalkRun run = WalkArchive(input, settings, MapWalk::SideBySide);
    EXPECT_EQ(run.failure, "");
    EXPECT_TRUE(run.wad == reference.wad);
    EXPECT_EQ(run.out, reference.out);
    // The node builder's progress comes map by map, as the other lines do.
    EXPECT_EQ(run.err, reference.err);
  }
}

}  // namespace
}  // namespace brennic::test
