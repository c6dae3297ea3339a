// Two Freedoom maps converted to UDMF (MAP01 and the largest, MAP12, of
// freedoom2.wad) through the whole program: the ZNODES tree decoded from the
// output passes the node checks against the written TEXTMAP, equals the tree
// the same map gets in its binary form, and the program's output run through
// the program again gives the same TEXTMAP bytes and the same tree.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/pipeline.h"
#include "support/udmf_builder.h"
#include "support/wad_builder.h"
#include "wad/wad_reader.h"

namespace brennic::test {
namespace {

constexpr int kPointsPerMap = 2000;

struct ConvertedMap {
  const char* source;  // marker in freedoom2.wad
  const char* udmf;    // marker of the UDMF copy
  const char* binary;  // marker of the unchanged binary copy
};
const ConvertedMap kMaps[] = {{"MAP01", "MAP01", "MAP31"}, {"MAP12", "MAP12", "MAP32"}};

int FindMarker(const WadReader& reader, const std::string& name) {
  for (int i = 0; i < reader.LumpCount(); ++i)
    if (reader.StartsMap(i) && reader.EntryName(i) == name) return i;
  return -1;
}

// Each map as UDMF, then each unchanged under another marker, so that one
// run builds both forms.
void WriteInput(const std::string& path) {
  WadReader reader(FreedoomWad("freedoom2.wad"));
  WadBuilder wad;
  for (const ConvertedMap& m : kMaps) {
    int marker = FindMarker(reader, m.source);
    ASSERT_GE(marker, 0) << m.source;
    wad.Add(UdmfFromDoomMap(reader, marker).Lumps(m.udmf));
  }
  for (const ConvertedMap& m : kMaps) {
    int marker = FindMarker(reader, m.source);
    wad.Add(m.binary);
    for (int i = marker + 1; i < reader.EndOfMap(marker); ++i)
      wad.Add(reader.EntryName(i), reader.ReadLump(i));
  }
  wad.WriteTo(path);
}

const OutputMap* FindMap(const PipelineRun& run, const std::string& name) {
  for (const OutputMap& m : run.maps)
    if (m.name == name) return &m;
  return nullptr;
}

TEST(UdmfRealMapNodes, ConvertedFreedoomMapsGetCheckedNodesAndAStableText) {
  TempDir dir;
  const std::string input = dir.File("in.wad");
  WriteInput(input);
  if (HasFatalFailure()) return;
  const PipelineRun once = RunPipeline(input, {"-w"}, dir, "once");
  ASSERT_EQ(once.program.status, 0) << once.program.out << once.program.err;
  const PipelineRun twice = RunPipeline(once.outputPath, {"-w"}, dir, "twice");
  ASSERT_EQ(twice.program.status, 0) << twice.program.out << twice.program.err;
  const ReadWad onceWad = ReadWadFile(once.outputPath), twiceWad = ReadWadFile(twice.outputPath);

  for (const ConvertedMap& m : kMaps) {
    SCOPED_TRACE(m.source);
    const OutputMap* udmf = FindMap(once, m.udmf);
    const OutputMap* binary = FindMap(once, m.binary);
    const OutputMap* again = FindMap(twice, m.udmf);
    ASSERT_TRUE(udmf && binary && again);
    ASSERT_EQ(udmf->decodeError, "");
    ASSERT_EQ(binary->decodeError, "");
    ASSERT_EQ(again->decodeError, "");
    EXPECT_TRUE(udmf->textMap);
    EXPECT_EQ(udmf->treeSource, "ZNODES");
    EXPECT_TRUE(udmf->tree.compressed);

    NodeCheckResult result = CheckWrittenNodes(*udmf, kPointsPerMap);
    EXPECT_TRUE(result.Passed()) << result.Summary();
    EXPECT_GT(result.pointsTested, 0);
    std::printf("%s as UDMF: %s\n", m.source, result.Summary().c_str());

    // The text carries the same geometry as the binary lumps.
    EXPECT_EQ(CompareTrees(*binary, *udmf), "");
    EXPECT_EQ(CompareTrees(*udmf, *again), "");

    const int at = onceWad.Find(m.udmf), atAgain = twiceWad.Find(m.udmf);
    ASSERT_GE(at, 0);
    ASSERT_GE(atAgain, 0);
    ASSERT_EQ(onceWad.lumps[size_t(at) + 1].name, "TEXTMAP");
    ASSERT_EQ(twiceWad.lumps[size_t(atAgain) + 1].name, "TEXTMAP");
    EXPECT_TRUE(onceWad.lumps[size_t(at) + 1].data == twiceWad.lumps[size_t(atAgain) + 1].data);
  }
}

}  // namespace
}  // namespace brennic::test
