// The program on UDMF maps, end to end. Disabled until the driver and the
// map writer of their own branches are merged in; enable them then.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/run_program.h"
#include "support/udmf_builder.h"

namespace brennic::test {
namespace {

Bytes TextBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

WadBuilder BadTextWad() {
  WadBuilder wad;
  wad.Add("INFO", TextBytes("hello"));
  wad.Add("MAP01")
      .Add("TEXTMAP", TextBytes("namespace = \"zdoom\";\nthing { x = 1\n}\n"))
      .Add("ENDMAP");
  return wad;
}

// A script error prints its report and ends with status 1; the unfinished
// output is removed.
TEST(UdmfProgram, ScriptErrorEndsWithStatusOneAndNoOutput) {
  TempDir dir;
  BadTextWad().WriteTo(dir.File("in.wad"));
  ProgramResult r = RunProgram({"-t", "-o", "out.wad", "in.wad"}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "----MAP01----\nScript error, line 3:\nExpected ';', got '}'.\n");
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.wad")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.daw")));
}

// In the same-file case the input stays untouched and no temporary file is
// left.
TEST(UdmfProgram, ScriptErrorLeavesTheInputUntouched) {
  TempDir dir;
  BadTextWad().WriteTo(dir.File("maps.wad"));
  Bytes before = ReadFile(dir.File("maps.wad"));
  ProgramResult r = RunProgram({"-t", "-o", "maps.wad", "maps.wad"}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(ReadFile(dir.File("maps.wad")), before);
  EXPECT_FALSE(std::filesystem::exists(dir.File("maps.daw")));
}

// Running the program on its own output gives the same TEXTMAP bytes.
TEST(UdmfProgram, OwnOutputGivesTheSameTextmap) {
  for (const char* ns : {"\"zdoom\"", "\"Hexen\""}) {
    for (bool comments : {false, true}) {
      SCOPED_TRACE(std::string(ns) + (comments ? " with comments" : ""));
      TempDir dir;
      WadBuilder().Add(SampleUdmfMap(ns).Lumps("MAP01", true)).WriteTo(dir.File("in.wad"));
      std::vector<std::string> args = {"-t"};
      if (comments) args.push_back("--comments");
      auto run = [&](const char* in, const char* out) {
        std::vector<std::string> a = args;
        a.insert(a.end(), {"-o", out, in});
        ProgramResult r = RunProgram(a, dir.path());
        EXPECT_EQ(r.status, 0) << r.out;
      };
      run("in.wad", "once.wad");
      run("once.wad", "twice.wad");
      ReadWad once = ReadWadFile(dir.File("once.wad")), twice = ReadWadFile(dir.File("twice.wad"));
      ASSERT_GE(once.lumps.size(), 3u);
      EXPECT_EQ(once.lumps[1].name, "TEXTMAP");
      EXPECT_EQ(once.lumps.back().name, "ENDMAP");
      EXPECT_EQ(once.Data("TEXTMAP"), twice.Data("TEXTMAP"));
    }
  }
}

}  // namespace
}  // namespace brennic::test
