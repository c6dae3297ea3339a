// The bake's bytes do not move: the example's LIGHTMAP, compiled with the
// default options and with jittered samples on small pages, at several
// thread counts, inflates to exactly the content the plain ray queries and
// the fixed-block worker pool produced (its size and CRC-32 were recorded
// from that build). Any change to the queries, the schedule or the passes
// that alters one texel fails here.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "output/deflate_decoder.h"
#include "support/example_wad.h"
#include "support/run_program.h"
#include "wad/wad_reader.h"

namespace brennic::test {
namespace {

struct RecordedBake {
  std::vector<std::string> options;
  size_t contentSize;
  uint32_t crc;
};

std::vector<uint8_t> LightmapContent(const std::string& wad) {
  WadReader reader(wad);
  for (int i = 0; i < reader.LumpCount(); ++i) {
    if (reader.EntryName(i) == "LIGHTMAP") return InflateLumpStream(reader.ReadLump(i));
  }
  ADD_FAILURE() << "no LIGHTMAP in " << wad;
  return {};
}

TEST(BakeBytes, ExampleLightmapIsTheRecordedOne) {
  TempDir dir;
  const std::string example = WriteExampleWad(dir);

  const std::vector<RecordedBake> recorded = {
      {{}, 6306224, 0x8847cff1u},
      {{"--multisample", "4", "--samples", "4", "--size", "256"}, 801200, 0xa88c7b5eu},
  };
  for (const RecordedBake& bake : recorded) {
    for (const char* threads : {"1", "3", "16"}) {
      std::vector<std::string> args = bake.options;
      std::string label = "threads " + std::string(threads);
      for (const std::string& option : bake.options) label += " " + option;
      SCOPED_TRACE(label);
      const std::string output = dir.File("out.wad");
      args.insert(args.end(), {"--threads", threads, "-o", output, example});
      ProgramResult run = RunProgram(args, dir.path());
      ASSERT_EQ(run.status, 0) << run.out << run.err;
      const std::vector<uint8_t> content = LightmapContent(output);
      EXPECT_EQ(content.size(), bake.contentSize);
      EXPECT_EQ(crc32(0, content.data(), uInt(content.size())), bake.crc);
      std::remove(output.c_str());
    }
  }
}

}  // namespace
}  // namespace brennic::test
