// The trees of every freedoom2.wad map, held against the digests recorded
// before the node builder was made faster: a quicker partition search, or
// any other change meant to keep the output, must build exactly these trees.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "driver/map_processor.h"
#include "support/node_digest.h"
#include "support/run_program.h"
#include "wad/wad_reader.h"

namespace brennic::test {
namespace {

// Rebuilds the nodes of each map with default Settings and compares NodeStepDigest of the result
// with the value stored under the map's name. A differing digest is reported and the loop goes on,
// so one run lists every changed map. An unknown map name ends the test at once.
TEST(NodeBytes, Freedoom2TreesAreTheRecordedOnes) {
  const std::map<std::string, uint64_t> recorded = {
      {"MAP01", 0xdb620b29ad46bca0ull}, {"MAP02", 0x00264fe35bd022afull},
      {"MAP03", 0x4666ac4af16b35a9ull}, {"MAP04", 0xdabb017e258d00daull},
      {"MAP05", 0x07335186c6672a48ull}, {"MAP06", 0x6b13b64a624ade6full},
      {"MAP07", 0xe28370b620d6d1d3ull}, {"MAP08", 0x21e28a53e920dfc1ull},
      {"MAP09", 0x4cf799d4ba9593a2ull}, {"MAP10", 0xe1a318927e4c4cc2ull},
      {"MAP11", 0xd7ef81c6e5b075c1ull}, {"MAP12", 0x763def04d740c47bull},
      {"MAP13", 0xe592c094fccca311ull}, {"MAP14", 0xdd7bb07b748217a3ull},
      {"MAP15", 0x24aa490b4f305248ull}, {"MAP16", 0x29e6ac6c29b42f18ull},
      {"MAP17", 0xd2c1927539c438d3ull}, {"MAP18", 0x636c95b2f30ee94eull},
      {"MAP19", 0x025d548040f88ce6ull}, {"MAP20", 0xd5dbe3b558374713ull},
      {"MAP21", 0x1df79f2437d897e7ull}, {"MAP22", 0x11cd64d1f8312b96ull},
      {"MAP23", 0x1779a623aabde3ffull}, {"MAP24", 0x981144de56b09759ull},
      {"MAP25", 0xa1ad47aa15245642ull}, {"MAP26", 0x61c68b7b1619f8a4ull},
      {"MAP27", 0xbc5b41c75b63c85cull}, {"MAP28", 0xe030020244665a30ull},
      {"MAP29", 0x0a06e2ce938d2d81ull}, {"MAP30", 0x156df506b144c605ull},
      {"MAP31", 0x5f6e97a93b315217ull}, {"MAP32", 0x8de2db4862ab2d1dull},
  };
  const std::string path = FreedoomWad("freedoom2.wad");
  ASSERT_FALSE(path.empty()) << "freedoom2.wad is not installed";
  WadReader wad(path);
  // Left at the defaults, because the digests belong to them: a changed default that alters the
  // trees shows up here as a mismatch.
  Settings settings;
  int maps = 0;
  for (int i = 0; i < wad.LumpCount(); ++i) {
    if (!wad.StartsMap(i)) continue;
    const std::string name = wad.EntryName(i);
    MapProcessor processor(wad, i);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    processor.LoadMap(settings);
    processor.RunNodeStep(settings);
    // Both captures must be ended before the next map, since googletest allows one capturer per
    // stream at a time.
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    // Checked first because at() throws on a name that is not in the table.
    ASSERT_TRUE(recorded.count(name)) << name;
    EXPECT_EQ(NodeStepDigest(processor.Map), recorded.at(name)) << name;
    ++maps;
  }
  // The loop sees only maps the archive has; this count, 32 for the full table, catches an archive
  // with fewer.
  EXPECT_EQ(maps, int(recorded.size()));
}

}  // namespace
}  // namespace brennic::test
