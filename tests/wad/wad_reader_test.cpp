// Map and GL-set recognition over small archives built in code.
#include <gtest/gtest.h>

#include "support/run_program.h"
#include "support/wad_builder.h"
#include "wad/wad_reader.h"

namespace brennic::test {
namespace {

TEST(WadReader, RecognisesMapWithoutNodeLumps) {
  TempDir dir;
  WadBuilder()
      .Add("MAP01")
      .Add("THINGS")
      .Add("LINEDEFS")
      .Add("SIDEDEFS")
      .Add("VERTEXES")
      .Add("SECTORS")
      .Add("OTHER")
      .WriteTo(dir.File("a.wad"));
  WadReader reader(dir.File("a.wad"));
  EXPECT_TRUE(reader.StartsMap(0));
  EXPECT_EQ(reader.EndOfMap(0), 6);
  EXPECT_FALSE(reader.StartsMap(1));
}

}  // namespace
}  // namespace brennic::test
