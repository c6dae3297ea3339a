// Maps processed side by side against one map at a time, both walks run
// in-process: the same archive, the same console lines, the same settings
// handed on, and the same end when a map fails.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "driver/map_walk_fixtures.h"
#include "driver/run_fixtures.h"
#include "output/output_map_decoder.h"
#include "support/archive_walk.h"
#include "support/example_wad.h"
#include "support/run_program.h"
#include "support/udmf_builder.h"
#include "support/wad_builder.h"
#include "wad/bytes.h"

namespace brennic::test {
namespace {

// The example's lit text map four times over, then its Doom map: text maps
// read side by side share the scanner and the key pool, and the Doom map
// after them gets extended nodes.
std::string WriteManyTextMaps(const TempDir& dir, const std::string& example) {
  const ReadWad source = ReadWadFile(example);
  // TEXTMAP to ENDMAP, both included, is the body of the text map. Its marker comes before
  // TEXTMAP, so a valid index is above 0.
  const int textMap = source.Find("TEXTMAP");
  const int endMap = source.Find("ENDMAP");
  EXPECT_GT(textMap, 0);
  EXPECT_GT(endMap, textMap);
  WadBuilder wad;
  for (const char* marker : {"MAP01", "MAP02", "MAP03", "MAP04"}) {
    wad.Add(marker);
    // The body is copied without its own marker, so each copy gets the name just added and the
    // four maps differ in name only.
    for (int i = textMap; i <= endMap; ++i)
      wad.Add(source.lumps[size_t(i)].name, source.lumps[size_t(i)].data);
  }
  wad.Add("MAP05");
  // The lump right after ENDMAP is the Doom map's marker, which MAP05 replaces. With ENDMAP at
  // index 5, the marker is 6 and copying starts at 7, running to the end of the archive.
  for (size_t i = size_t(endMap) + 2; i < source.lumps.size(); ++i)
    wad.Add(source.lumps[i].name, source.lumps[i].data);
  const std::string path = dir.File("text-maps.wad");
  wad.WriteTo(path);
  return path;
}

TEST(MapWalk, SideBySideGivesTheBytesAndLinesOfOneMapAtATime) {
  TempDir dir;
  const std::string example = WriteExampleWad(dir);
  const struct {
    std::string what;
    std::string input;
    std::vector<std::string> options;
    std::vector<int32_t> threads;
  } inputs[] = {
      {"example", example, {}, {1, 2, 3, 0}},
      // The text map's extended nodes carry over to the Doom map after it.
      {"example with -Z", example, {"-Z"}, {3}},
      {"four text maps", WriteManyTextMaps(dir, example), {}, {3, 0}},
  };
  for (const auto& input : inputs) {
    Settings settings = OptionSettings(input.options);
    const WalkRun reference = WalkArchive(input.input, settings, MapWalk::OneMapAtATime);
    ASSERT_EQ(reference.failure, "") << input.what << "\n" << reference.out;
    ASSERT_GT(reference.wad.size(), 12u);
    for (int32_t threads : input.threads) {
      SCOPED_TRACE(input.what + " with " + std::to_string(threads) + " threads");
      settings.threadCount = threads;
      const WalkRun run = WalkArchive(input.input, settings, MapWalk::SideBySide);
      EXPECT_EQ(run.failure, "");
      EXPECT_TRUE(run.wad == reference.wad);
      EXPECT_EQ(run.out, reference.out);
      // The node builder's progress comes map by map, as the other lines do.
      EXPECT_EQ(run.err, reference.err);
      EXPECT_EQ(run.settings.extendedGLNodes, reference.settings.extendedGLNodes);
    }
  }
}

// With -Z, a Doom map before the first text map keeps the separate GL lumps;
// the text map turns extended nodes on for the Doom maps after it, in either
// walk, and the run's settings keep them on.
TEST(MapWalk, ATextMapTurnsExtendedNodesOnForTheMapsAfterIt) {
  TempDir dir;
  MapBuilder room;
  room.Room(0, 0, 256, 256);
  room.Thing({64, 64});
  WadBuilder()
      .Add(room.DoomLumps("MAP01"))
      .Add(UdmfFromMap(room).Lumps("MAP02"))
      .Add(room.DoomLumps("MAP03"))
      .WriteTo(dir.File("in.wad"));
  const Settings settings = OptionSettings(Args({"-Z"}, kQuickBake));
  ASSERT_FALSE(settings.extendedGLNodes);
  for (MapWalk walk : {MapWalk::OneMapAtATime, MapWalk::SideBySide}) {
    SCOPED_TRACE(walk == MapWalk::OneMapAtATime ? "one map at a time" : "side by side");
    const WalkRun run = WalkArchive(dir.File("in.wad"), settings, walk);
    ASSERT_EQ(run.failure, "") << run.out;
    WriteFile(dir.File("out.wad"), run.wad);
    const std::vector<DecodedOutputMap> maps = DecodeOutputMaps(dir.File("out.wad"));
    ASSERT_EQ(maps.size(), 3u);
    EXPECT_EQ(maps[0].treeSource, "GL lumps");
    EXPECT_EQ(maps[1].treeSource, "ZNODES");
    EXPECT_EQ(maps[2].treeSource, "SSECTORS");
    EXPECT_TRUE(run.settings.extendedGLNodes);
  }
}

// Five maps, the third broken in one of two ways.
Bytes ScriptErrorInThirdMap() {
  WadBuilder wad;
  wad.Add(RoomMap("MAP01", 256))
      .Add(RoomMap("MAP02", 384))
      .Add("MAP03")
      .Add("TEXTMAP", Text("namespace = \"zdoom\";\nthing { x = 1\n}\n"))
      .Add("ENDMAP")
      .Add(RoomMap("MAP04", 512))
      .Add(RoomMap("MAP05", 640));
  return wad.Build();
}

// MAP03's LINEDEFS claims to run past the end of the file.
Bytes LumpPastTheEndInThirdMap() {
  Bytes wad = WadBuilder()
                  .Add(RoomMap("MAP01", 256))
                  .Add(RoomMap("MAP02", 384))
                  .Add(RoomMap("MAP03", 512))
                  .Add(RoomMap("MAP04", 640))
                  .Add(RoomMap("MAP05", 768))
                  .Build();
  // The WAD header holds the lump count at byte 4 and the directory's offset at byte 8.
  const uint32_t count = ReadU32(wad.data() + 4);
  const uint32_t directory = ReadU32(wad.data() + 8);
  bool inMap03 = false;
  for (uint32_t i = 0; i < count; ++i) {
    // A directory entry is 16 bytes: data offset at 0, size at 4, name at 8. Names are padded with
    // zeros to 8 bytes, and LINEDEFS fills all 8 with no terminator.
    uint8_t* entry = wad.data() + directory + 16 * i;
    if (std::memcmp(entry + 8, "MAP03\0\0\0", 8) == 0) inMap03 = true;
    // MAP01 and MAP02 have LINEDEFS too, so the flag skips entries until MAP03's marker has
    // passed.
    if (inMap03 && std::memcmp(entry + 8, "LINEDEFS", 8) == 0) {
      // Lump data starts after the header, so a size equal to the whole file must overrun it: in a
      // file of 1000 bytes, a lump at 300 would end at 1300.
      PutU32(entry + 4, uint32_t(wad.size()));
      return wad;
    }
  }
  ADD_FAILURE() << "no LINEDEFS after MAP03";
  return wad;
}

// In-process, both walks end at the same map with the same lines and the
// same failure; through the program, a run with several threads ends as one
// with a single thread, leaving no temporary file and an old output alone.
TEST(MapWalk, AFailureInTheThirdOfFiveMapsEndsTheRunAsOneMapAtATime) {
  const struct {
    const char* what;
    Bytes input;
    int status;
    const char* failure;
  } inputs[] = {
      {"script error", ScriptErrorInThirdMap(), 1, "----MAP03----\nScript error, line 3:\n"},
      {"lump past the end", LumpPastTheEndInThirdMap(), 20, "----MAP03----\nFailed to read\n"},
  };
  const Bytes previous = Text("the last run's output");
  for (const auto& input : inputs) {
    {
      TempDir dir;
      WriteFile(dir.File("in.wad"), input.input);
      Settings settings = OptionSettings({});
      const WalkRun reference = WalkArchive(dir.File("in.wad"), settings, MapWalk::OneMapAtATime);
      ASSERT_EQ(reference.scriptError, input.status == 1) << input.what;
      ASSERT_EQ(reference.failure.empty(), input.status == 1) << reference.failure;
      ASSERT_TRUE(Has(reference.out, "----MAP03----")) << reference.out;
      ASSERT_FALSE(Has(reference.out, "----MAP04----")) << reference.out;
      for (int32_t threads : {2, 3, 0}) {
        SCOPED_TRACE(std::string(input.what) + ", side by side with " + std::to_string(threads) +
                     " threads");
        settings.threadCount = threads;
        const WalkRun run = WalkArchive(dir.File("in.wad"), settings, MapWalk::SideBySide);
        EXPECT_EQ(run.scriptError, reference.scriptError);
        EXPECT_EQ(run.failure, reference.failure);
        EXPECT_EQ(run.out, reference.out);
        EXPECT_EQ(run.err, reference.err);
      }
    }
    for (bool outputExists : {false, true}) {
      TempDir dir;
      WriteFile(dir.File("in.wad"), input.input);
      if (outputExists) WriteFile(dir.File("out.wad"), previous);
      const std::vector<std::string> args = {"in.wad", "-o", "out.wad", "--no-timing"};
      const std::vector<std::string> entries = outputExists
                                                   ? std::vector<std::string>{"in.wad", "out.wad"}
                                                   : std::vector<std::string>{"in.wad"};
      const ProgramResult reference = RunProgram(Args(args, {"--threads", "1"}), dir.path());
      ASSERT_EQ(reference.status, input.status) << input.what << "\n" << reference.out;
      ASSERT_TRUE(Has(reference.out, input.failure)) << reference.out;
      ASSERT_TRUE(Has(reference.out, "----MAP02----")) << reference.out;
      ASSERT_FALSE(Has(reference.out, "----MAP04----")) << reference.out;
      ASSERT_EQ(CauseLines(reference.err).empty(), input.status == 1) << reference.err;
      for (const char* threads : {"2", "3", "0"}) {
        SCOPED_TRACE(std::string(input.what) + (outputExists ? ", over an old output" : "") +
                     ", --threads " + threads);
        const ProgramResult r = RunProgram(Args(args, {"--threads", threads}), dir.path());
        EXPECT_EQ(r.status, input.status);
        EXPECT_EQ(r.out, reference.out);
        EXPECT_EQ(CauseLines(r.err), CauseLines(reference.err));
        EXPECT_EQ(DirectoryEntries(dir.path()), entries) << "no temporary file is left";
        EXPECT_TRUE(ReadFile(dir.File("in.wad")) == input.input);
        if (outputExists) {
          EXPECT_TRUE(ReadFile(dir.File("out.wad")) == previous);
        }
      }
    }
  }
}

}  // namespace
}  // namespace brennic::test
