// The program on UDMF maps, end to end: script errors, the switch to GL
// node streams that a UDMF map makes for the rest of the run, and the text
// the reader does not understand written back.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/pipeline.h"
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

MapBuilder OneRoom() {
  MapBuilder m;
  m.Room(0, 0, 256, 256);
  m.Thing({64, 64});
  return m;
}

// A script error in the second map, after the first was written: the run
// stops with the scanner's report and leaves no output behind, not even the
// first map (a partial archive could pass for a result).
TEST(UdmfProgram, ScriptErrorInTheSecondMapLeavesNoOutput) {
  TempDir dir;
  WadBuilder wad;
  wad.Add(UdmfFromMap(OneRoom()).Lumps("MAP01"));
  wad.Add("MAP02").Add("TEXTMAP", TextBytes("namespace = \"zdoom\";\nthing\n{\nx = 1\n}\n"));
  wad.Add("ENDMAP");
  wad.WriteTo(dir.File("in.wad"));
  ProgramResult r = RunProgram({"-t", "-Q", "128", "-o", "out.wad", "in.wad"}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.rfind("----MAP01----\n", 0), 0u) << r.out;
  const std::string tail = "----MAP02----\nScript error, line 5:\nExpected ';', got '}'.\n";
  ASSERT_GE(r.out.size(), tail.size());
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.wad")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.daw")));
}

// A UDMF map turns the GL node streams on for the rest of the run, also one
// that is copied unchanged for a bad reference: under -Z the binary map
// after it gets the stream in SSECTORS, not GL lumps.
TEST(UdmfProgram, UdmfMapWithBadReferencesStillTurnsOnTheStreams) {
  MapBuilder bad = OneRoom();
  bad.lines[3].v2 = 99;
  std::vector<Lump> udmf = UdmfFromMap(bad).Lumps("MAP01");
  udmf.insert(udmf.begin() + 2, {"ZNODES", {1, 2, 3}});
  TempDir dir;
  WadBuilder().Add(udmf).Add(OneRoom().DoomLumps("MAP02")).WriteTo(dir.File("in.wad"));
  PipelineRun run = RunPipeline(dir.File("in.wad"), {"-t", "-Z"}, dir);
  ASSERT_EQ(run.program.status, 0) << run.program.out;
  EXPECT_EQ(WithoutBakeLines(run.program.out),
            "----MAP01----\n"
            "   Line 3 uses vertex 99, which does not exist, so the map is copied unchanged.\n"
            "----MAP02----\n");
  ReadWad out = ReadWadFile(run.outputPath);
  for (size_t i = 0; i < udmf.size(); ++i) {
    EXPECT_EQ(out.lumps.at(i).name, udmf[i].name);
    EXPECT_EQ(out.lumps.at(i).data, udmf[i].data) << udmf[i].name;
  }
  EXPECT_EQ(out.Find("GL_MAP02"), -1);
  ASSERT_EQ(run.maps.size(), 2u);
  EXPECT_EQ(run.maps[1].treeSource, "SSECTORS");
  EXPECT_TRUE(run.maps[1].tree.compressed);
}

// Blocks of kinds the program does not know and top-level pairs after the
// blocks reach the written TEXTMAP, in their places.
TEST(UdmfProgram, UnknownBlocksAndLatePairsAreWrittenBack) {
  UdmfBuilder b = UdmfFromMap(OneRoom());
  std::string text = b.Text();
  text.insert(text.find("\nvertex"), "\nuser_early = +1;\nregion\n{\nmode = 1e+2;\n}\n");
  text += "user_late = \"x\";\nplugin { a = 2; }\n";
  TempDir dir;
  WadBuilder()
      .Add("MAP01")
      .Add("TEXTMAP", TextBytes(text))
      .Add("ENDMAP")
      .WriteTo(dir.File("in.wad"));
  ProgramResult r = RunProgram({"-t", "-o", "out.wad", "in.wad"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.out;
  const ReadWad out = ReadWadFile(dir.File("out.wad"));
  const Bytes& data = out.Data("TEXTMAP");
  const std::string written(data.begin(), data.end());
  const std::string head = "namespace = \"zdoom\";\nuser_early = +1;\nuser_late = \"x\";\nthing\n";
  EXPECT_EQ(written.rfind(head, 0), 0u) << written;
  const std::string tail = "region\n{\nmode = 1e+2;\n}\n\nplugin\n{\na = 2;\n}\n\n";
  ASSERT_GE(written.size(), tail.size());
  EXPECT_EQ(written.substr(written.size() - tail.size()), tail);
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

// A text map with nothing to light it is named on standard error, one line,
// whatever else the run prints; a light or a sky ceiling silences it.
TEST(UdmfProgram, UnlitTextMapIsNamedOnStandardError) {
  const std::string warning = "brennic: MAP01: no light source and no sky; its lightmap is black\n";
  const std::vector<std::string> quickRun = {"-t", "-Q", "128",     "-S",
                                             "1",  "-o", "out.wad", "in.wad"};
  MapBuilder open;
  FixtureSector sky;
  sky.ceilingpic = "F_SKY1";
  open.Room(0, 0, 256, 256, sky);
  UdmfBuilder lamp = UdmfFromMap(OneRoom());
  lamp.Add("thing")
      .Set("x", "128.0")
      .Set("y", "128.0")
      .Set("lightcolor", "16777215")
      .Set("lightdistance", "200.0");
  UdmfBuilder panel = UdmfFromMap(OneRoom());
  panel.Nth("linedef", 0).Set("lightcolor", "255").Set("lightdistance", "64.0");
  const struct {
    const char* what;
    UdmfBuilder map;
    bool warned;
  } cases[] = {
      {"no light", UdmfFromMap(OneRoom()), true},
      {"a sky ceiling", UdmfFromMap(open), false},
      {"a lamp", lamp, false},
      {"a glowing wall", panel, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WadBuilder().Add(c.map.Lumps()).WriteTo(dir.File("in.wad"));
    ProgramResult r = RunProgram(quickRun, dir.path());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(CountOccurrences(r.err, warning), c.warned ? 1 : 0) << r.err;
    EXPECT_EQ(CountOccurrences(r.out, "no light source"), 0);
  }
  // A binary map carries no lightmap to warn about.
  TempDir dir;
  WadBuilder().Add(OneRoom().DoomLumps("MAP01")).WriteTo(dir.File("in.wad"));
  ProgramResult r = RunProgram(quickRun, dir.path());
  EXPECT_EQ(CountOccurrences(r.err, "no light source"), 0);
}

}  // namespace
}  // namespace brennic::test
