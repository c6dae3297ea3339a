// A Hexen-format map through the whole program in each node form: a
// polyobject in its storage room with its anchor and spawn spot, script
// lumps, an unused side that pruning drops, and two-sided lines whose sides
// are renumbered. The lumps come out in their order with the script lumps
// before any GL lump, the records keep the Hexen layout and their sides,
// and the tree keeps the polyobject's container whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/map_builder.h"
#include "support/pipeline.h"
#include "support/sample_maps.h"

namespace brennic::test {
namespace {

using Names = std::vector<std::string>;

std::string Texture(const char (&name)[8]) {
  size_t n = 0;
  while (n < 8 && name[n]) ++n;
  return std::string(name, n);
}

// The middle texture of a line's side in the written records, "" for none.
std::string SideName(const MapData& m, int32_t side) {
  if (side < 0) return "";
  if (size_t(side) >= m.SideList.size()) return "out of range";
  return Texture(m.SideList[size_t(side)].midtexture);
}

std::string FixtureSideName(const MapBuilder& b, int side) {
  return side < 0 ? "" : b.sides[size_t(side)].mid;
}

// Subsectors whose segs with a line lie in `sector`.
int LeavesOfSector(const OutputMap& map, int sector) {
  int count = 0;
  for (const Subsector& leaf : map.tree.subsectors) {
    for (int k = 0; k < leaf.segCount; ++k) {
      const GLSeg& seg = map.tree.segs[size_t(leaf.firstSeg + k)];
      if (seg.linedef < 0) continue;
      const Linedef& line = map.records.LineList[size_t(seg.linedef)];
      count +=
          map.records.SideList[size_t(seg.side ? line.sideback : line.sidefront)].sector == sector;
      break;
    }
  }
  return count;
}

TEST(HexenMap, EveryNodeFormKeepsScriptsRecordsAndThePolyobjectContainer) {
  const MapBuilder fixture = PolyobjectMap();
  std::vector<Lump> input = fixture.HexenLumps();
  for (Lump& lump : input)
    if (lump.name == "BEHAVIOR") lump.data = {'A', 'C', 'S', 0, 8, 0, 0, 0, 1, 2};
  input.push_back({"SCRIPTS", {'s', 'c', 'r', 'i', 'p', 't'}});
  input.push_back({"INFO", {7}});
  TempDir dir;
  const std::string path = dir.File("hexen.wad");
  WadBuilder().Add(input).WriteTo(path);
  const ReadWad in = ReadWadFile(path);

  const Names mapLumps = {"MAP01",    "THINGS",   "LINEDEFS", "SIDEDEFS", "VERTEXES",
                          "SEGS",     "SSECTORS", "NODES",    "SECTORS",  "REJECT",
                          "BLOCKMAP", "BEHAVIOR", "SCRIPTS"};
  const struct {
    std::vector<std::string> options;
    const char* treeSource;
  } forms[] = {{{"-t"}, "SSECTORS"}, {{"-t", "-X"}, "SSECTORS"}, {{"-t", "-Z"}, "GL lumps"}};
  std::vector<OutputMap> written;
  for (const auto& form : forms) {
    const std::string tag = form.options.back();
    SCOPED_TRACE(tag);
    PipelineRun run = RunPipeline(path, form.options, dir, tag);
    ASSERT_EQ(run.program.status, 0) << run.program.out;
    EXPECT_EQ(WithoutBakeLines(run.program.out), "----MAP01----\n   Removed 1 unused sidedef.\n");

    ReadWad out = ReadWadFile(run.outputPath);
    Names expected = mapLumps;
    if (form.treeSource == std::string("GL lumps"))
      expected.insert(expected.end(), {"GL_MAP01", "GL_VERT", "GL_SEGS", "GL_SSECT", "GL_NODES"});
    expected.push_back("INFO");
    EXPECT_EQ(LumpNames(out), expected);
    for (const char* same : {"THINGS", "BEHAVIOR", "SCRIPTS", "INFO"})
      EXPECT_EQ(out.Data(same), in.Data(same)) << same;
    EXPECT_EQ(out.Data("LINEDEFS").size(), fixture.lines.size() * 16);
    EXPECT_EQ(out.Data("SIDEDEFS").size(), (fixture.sides.size() - 1) * 30);
    EXPECT_TRUE(out.Data("SEGS").empty());
    EXPECT_TRUE(out.Data("NODES").empty());
    EXPECT_EQ(out.Data("SSECTORS").empty(), form.treeSource != std::string("SSECTORS"));

    ASSERT_EQ(run.maps.size(), 1u);
    const OutputMap& map = run.maps[0];
    ASSERT_EQ(map.decodeError, "");
    EXPECT_EQ(map.treeSource, form.treeSource);
    ASSERT_EQ(map.records.LineList.size(), fixture.lines.size());
    for (size_t i = 0; i < fixture.lines.size(); ++i) {
      SCOPED_TRACE("line " + std::to_string(i));
      const Linedef& line = map.records.LineList[i];
      EXPECT_EQ(line.special, fixture.lines[i].special);
      EXPECT_EQ(line.args[0], fixture.lines[i].args[0]);
      EXPECT_EQ(SideName(map.records, line.sidefront),
                FixtureSideName(fixture, fixture.lines[i].front));
      EXPECT_EQ(SideName(map.records, line.sideback),
                FixtureSideName(fixture, fixture.lines[i].back));
    }
    NodeCheckResult result = CheckWrittenNodes(map, 3000);
    EXPECT_TRUE(result.Passed()) << result.Summary();
    EXPECT_EQ(LeavesOfSector(map, 1), 1);  // the container, kept whole
    written.push_back(map);
  }
  for (size_t i = 1; i < written.size(); ++i) EXPECT_EQ(CompareTrees(written[0], written[i]), "");
}

}  // namespace
}  // namespace brennic::test
