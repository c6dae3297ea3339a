// A whole real WAD side by side against one map at a time (the full thread
// matrix over every Freedoom WAD is scripts/par-identity.sh).
#include "driver/map_walk_fixtures.h"
#include "support/run_program.h"

#include <gtest/gtest.h>
#include <string>

namespace brennic::test {
namespace {

TEST(MapWalkFreedoom, SideBySideGivesTheBytesAndLinesOfOneMapAtATime) {
  TempDir dir;
  const std::vector<std::string> args = Args({FreedoomWad("freedoom2.wad")}, kQuickBake);
  const WholeRun reference = Compile(dir, args, kOneMapAtATime);
  ASSERT_EQ(reference.result.status, 0) << reference.result.out;
  for (const char* threads : {"3", "0"}) {
    SCOPED_TRACE(std::string("--threads ") + threads);
    const WholeRun run = Compile(dir, Args(args, {"--threads", threads}));
    EXPECT_EQ(run.result.status, 0);
    EXPECT_TRUE(run.wad == reference.wad);
    EXPECT_EQ(run.result.out, reference.result.out);
    // The node builder's progress comes map by map, as the other lines do.
    EXPECT_EQ(run.result.err, reference.result.err);
  }
}

}  // namespace
}  // namespace brennic::test
