// A real archive through the whole program: freedoom2.wad comes out as a
// valid WAD with the same lumps in the same order, and every lump outside
// the maps byte for byte as it was.
#include <gtest/gtest.h>

#include "driver/archive_checks.h"
#include "support/run_program.h"
#include "support/wad_builder.h"

namespace brennic::test {
namespace {

TEST(Freedoom, Freedoom2PassesThrough) {
  const std::string input = FreedoomWad("freedoom2.wad");
  ASSERT_FALSE(input.empty());
  TempDir dir;
  std::vector<std::string> args = kQuickBake;
  args.insert(args.end(), {"-o", "out.wad", input});
  ProgramResult r = RunProgram(args, dir.path());
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("----MAP01----\n"), std::string::npos);
  EXPECT_NE(r.out.find("\nTotal time: "), std::string::npos);

  const ReadWad in = ReadWadFile(input), out = ReadWadFile(dir.File("out.wad"));
  EXPECT_EQ(out.identification, in.identification);
  EXPECT_EQ(LumpNames(out.lumps), LumpNames(in.lumps));
  ExpectSameOutsideMaps(input, dir.File("out.wad"));
}

}  // namespace
}  // namespace brennic::test
