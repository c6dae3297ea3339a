// The blockmap of every map of the Freedoom WADs, as built and as written
// to the output file, decoded and checked against the exact geometry: each
// line is listed in every block its segment passes through and only in
// blocks it touches, lists are in line order, and every offset points at a
// well-formed list.
#include <gtest/gtest.h>

#include "blockmap/blockmap_builder.h"
#include "blockmap/blockmap_decoder.h"
#include "blockmap/segment_blocks.h"
#include "driver/map_processor.h"
#include "support/map_builder.h"
#include "support/pipeline.h"
#include "support/run_program.h"
#include "wad/wad_reader.h"

namespace brennic::test {
namespace {

int MapUnits(Fixed f) { return int16_t(f >> 16); }

// `d` is the blockmap of the lines and vertices of `m`.
void CheckBlockmap(const MapData& m, const DecodedBlockmap& d) {
  std::vector<std::vector<int>> blocksOfLine(m.LineList.size());
  for (size_t b = 0; b < d.lines.size(); ++b) {
    const auto& list = d.lines[b];
    for (size_t k = 0; k < list.size(); ++k) {
      ASSERT_LT(list[k], m.LineList.size());
      if (k > 0) {
        ASSERT_LT(list[k - 1], list[k]) << "block " << b;
      }
      blocksOfLine[list[k]].push_back(int(b));
    }
  }
  for (size_t l = 0; l < m.LineList.size(); ++l) {
    const Vertex& a = m.VertexList[size_t(m.LineList[l].v1)];
    const Vertex& b = m.VertexList[size_t(m.LineList[l].v2)];
    const int x1 = MapUnits(a.x) - d.originX, y1 = MapUnits(a.y) - d.originY;
    const int x2 = MapUnits(b.x) - d.originX, y2 = MapUnits(b.y) - d.originY;
    std::vector<char> listed(d.lines.size(), 0);
    for (int block : blocksOfLine[l]) {
      listed[size_t(block)] = 1;
      int column = block % d.columns, row = block / d.columns;
      EXPECT_TRUE(SegmentMeetsBlock(x1, y1, x2, y2, column * 128, row * 128, false))
          << "line " << l << " listed in untouched block " << column << "," << row;
    }
    for (int row = std::min(y1, y2) >> 7; row <= std::max(y1, y2) >> 7; ++row) {
      for (int column = std::min(x1, x2) >> 7; column <= std::max(x1, x2) >> 7; ++column) {
        if (!SegmentMeetsBlock(x1, y1, x2, y2, column * 128, row * 128, true)) continue;
        EXPECT_TRUE(listed[size_t(row * d.columns + column)])
            << "line " << l << " missing from block " << column << "," << row;
      }
    }
  }
}

void CheckMap(const MapData& m) {
  DecodedBlockmap d;
  ASSERT_NO_THROW(d = DecodeBlockmap(BuildBlockmap(m)));
  CheckBlockmap(m, d);
}

TEST(FreedoomBlockmap, EveryLineInEveryBlockItPassesThrough) {
  int maps = 0;
  for (const char* wad : {"freedoom1.wad", "freedoom2.wad", "freedm.wad"}) {
    std::string path = FreedoomWad(wad);
    ASSERT_FALSE(path.empty());
    WadReader reader(path);
    for (int i = 0; i < reader.LumpCount(); ++i) {
      if (!reader.StartsMap(i)) continue;
      SCOPED_TRACE(std::string(wad) + " " + reader.EntryName(i));
      MapProcessor processor(reader, i);
      StdoutCapture capture;
      processor.LoadMap(Settings{});
      capture.Take();
      ASSERT_TRUE(processor.Map.IsComplete());
      CheckMap(processor.Map);
      ++maps;
    }
  }
  EXPECT_EQ(maps, 100);
}

// The BLOCKMAP the program wrote, read back from the output file and checked
// against the lines and vertices written with it.
TEST(FreedoomBlockmap, WrittenBlockmapOfEveryMapFitsItsWrittenLines) {
  TempDir dir;
  int maps = 0;
  for (const char* wad : {"freedoom1.wad", "freedoom2.wad", "freedm.wad"}) {
    PipelineRun run = RunPipeline(FreedoomWad(wad), {"-t"}, dir, wad);
    ASSERT_EQ(run.program.status, 0) << run.program.out;
    for (const OutputMap& map : run.maps) {
      SCOPED_TRACE(std::string(wad) + " " + map.name);
      ASSERT_EQ(map.decodeError, "");
      ASSERT_FALSE(map.blockmap.empty());
      DecodedBlockmap d;
      ASSERT_NO_THROW(d = DecodeBlockmap(map.blockmap.data(), map.blockmap.size()));
      // The grid starts at the written map's lowest corner.
      Fixed lowX = INT32_MAX, lowY = INT32_MAX;
      for (const Vertex& v : map.records.VertexList) {
        lowX = std::min(lowX, v.x);
        lowY = std::min(lowY, v.y);
      }
      EXPECT_EQ(d.originX, MapUnits(lowX));
      EXPECT_EQ(d.originY, MapUnits(lowY));
      CheckBlockmap(map.records, d);
      ++maps;
    }
  }
  EXPECT_EQ(maps, 100);
}

}  // namespace
}  // namespace brennic::test
