// The blockmap builder on small maps built in code: header, straight and
// diagonal lines, the tie rules at block borders and corners, lines the
// row walk must not lose, list sharing, and the size limits.
#include "blockmap/blockmap_builder.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>

#include "blockmap/blockmap_decoder.h"
#include "blockmap/segment_blocks.h"
#include "map/cleanup.h"

namespace brennic::test {
namespace {

struct Seg {
  int x1, y1, x2, y2;
};
using Block = std::pair<int, int>;  // column, row
using Blocks = std::set<Block>;

// One line per segment; `extra` vertices only widen the bounds.
MapData SegmentMap(const std::vector<Seg>& segs,
                   const std::vector<std::pair<int, int>>& extra = {}) {
  MapData m;
  for (const Seg& s : segs) {
    Linedef line;
    line.v1 = int32_t(m.VertexList.size());
    line.v2 = line.v1 + 1;
    m.VertexList.push_back({s.x1 * 65536, s.y1 * 65536});
    m.VertexList.push_back({s.x2 * 65536, s.y2 * 65536});
    m.LineList.push_back(line);
  }
  for (auto [x, y] : extra) m.VertexList.push_back({x * 65536, y * 65536});
  ComputeBoundingBox(m);
  return m;
}

DecodedBlockmap Decode(const MapData& m) { return DecodeBlockmap(BuildBlockmap(m)); }

Blocks BlocksOf(const DecodedBlockmap& d, uint16_t line) {
  Blocks blocks;
  for (size_t b = 0; b < d.lines.size(); ++b)
    for (uint16_t l : d.lines[b])
      if (l == line) blocks.insert({int(b % size_t(d.columns)), int(b / size_t(d.columns))});
  return blocks;
}

// Blocks of the segment under the oracle: interior = passes through.
Blocks OracleBlocks(const DecodedBlockmap& d, const Seg& s, bool interior) {
  Blocks blocks;
  for (int row = 0; row < d.rows; ++row)
    for (int column = 0; column < d.columns; ++column)
      if (SegmentMeetsBlock(s.x1 - d.originX, s.y1 - d.originY, s.x2 - d.originX, s.y2 - d.originY,
                            column * 128, row * 128, interior))
        blocks.insert({column, row});
  return blocks;
}

TEST(BlockmapBuilder, MapInOneBlock) {
  MapData m = SegmentMap({{10, 12, 100, 12}, {100, 12, 50, 90}, {50, 90, 10, 12}});
  EXPECT_EQ(BuildBlockmap(m), (std::vector<uint16_t>{10, 12, 1, 1, 5, 0, 0, 1, 2, 0xFFFF}));
}

TEST(BlockmapBuilder, HeaderFloorsTheBoundsToMapUnits) {
  MapData m;
  // x from -300.5 to -172.9: map units -301 and -173, 128 apart, two columns;
  // y from 5.00002 to 132.5: map units 5 and 132, one row.
  m.VertexList = {{-300 * 65536 - 32768, 5 * 65536 + 1},
                  {-173 * 65536 + 6000, 132 * 65536 + 32768}};
  m.LineList.resize(1);
  m.LineList[0].v2 = 1;
  ComputeBoundingBox(m);
  std::vector<uint16_t> words = BuildBlockmap(m);
  ASSERT_GE(words.size(), 4u);
  EXPECT_EQ(int16_t(words[0]), -301);
  EXPECT_EQ(int16_t(words[1]), 5);
  EXPECT_EQ(words[2], 2);
  EXPECT_EQ(words[3], 1);
}

// Expected blocks as the row walk of the format assigns them; where a line
// only touches a block (an end on a border, a pass through a corner) the
// tie rules decide.
TEST(BlockmapBuilder, StraightLinesAndTieRules) {
  struct Case {
    const char* name;
    Seg seg;
    Blocks blocks;
  };
  const Case cases[] = {
      {"horizontal over three blocks", {100, 300, 300, 300}, {{0, 2}, {1, 2}, {2, 2}}},
      {"vertical over three blocks", {300, 300, 300, 40}, {{2, 0}, {2, 1}, {2, 2}}},
      {"horizontal on a row border: row above", {100, 256, 200, 256}, {{0, 2}, {1, 2}}},
      {"vertical on a column border: column right", {384, 10, 384, 130}, {{3, 0}, {3, 1}}},
      {"ends on a row border", {300, 200, 500, 256}, {{2, 1}, {3, 1}, {3, 2}}},
      {"starts on a row border going down", {500, 256, 300, 200}, {{2, 1}, {3, 1}, {3, 2}}},
      {"ends on a column border", {100, 100, 256, 200}, {{0, 0}, {1, 0}, {1, 1}, {2, 1}}},
      // 45 degrees from a block corner: the diagonal rule picks the stepping.
      {"diagonal up right",
       {256, 256, 640, 640},
       {{2, 2}, {3, 2}, {3, 3}, {4, 3}, {4, 4}, {5, 4}, {5, 5}}},
      {"diagonal down left",
       {640, 640, 256, 256},
       {{2, 2}, {2, 3}, {3, 3}, {3, 4}, {4, 4}, {4, 5}, {5, 5}}},
      {"diagonal down right",
       {256, 640, 640, 256},
       {{4, 2}, {5, 2}, {3, 3}, {4, 3}, {2, 4}, {3, 4}, {2, 5}}},
      {"diagonal up left",
       {640, 256, 256, 640},
       {{4, 2}, {5, 2}, {3, 3}, {4, 3}, {2, 4}, {3, 4}, {2, 5}}},
      // Through the corner (384, 384), steep (rows first) and shallow.
      {"steep up right", {320, 256, 448, 512}, {{2, 2}, {2, 3}, {3, 3}, {3, 4}}},
      {"steep down left", {448, 512, 320, 256}, {{2, 2}, {3, 2}, {3, 3}, {3, 4}}},
      {"steep down right", {320, 512, 448, 256}, {{3, 2}, {2, 3}, {3, 3}, {2, 4}}},
      {"steep up left", {448, 256, 320, 512}, {{3, 2}, {2, 3}, {3, 3}, {2, 4}}},
      {"shallow up right", {256, 320, 512, 448}, {{2, 2}, {3, 2}, {3, 3}, {4, 3}}},
      {"shallow down left", {512, 448, 256, 320}, {{2, 2}, {2, 3}, {3, 3}, {4, 3}}},
      {"shallow down right", {256, 448, 512, 320}, {{3, 2}, {4, 2}, {2, 3}, {3, 3}}},
      {"shallow up left", {512, 320, 256, 448}, {{3, 2}, {4, 2}, {2, 3}, {3, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DecodedBlockmap d = Decode(SegmentMap({c.seg}, {{0, 0}, {1023, 1023}}));
    ASSERT_EQ(d.columns, 8);
    EXPECT_EQ(BlocksOf(d, 0), c.blocks);
  }
}

// Lines from Freedoom maps that a walk putting the row crossing one unit
// past the border, or truncating it toward v1, leaves out of a block they
// run through.
TEST(BlockmapBuilder, LinesKeepEveryBlockTheyRunThrough) {
  struct Case {
    Seg seg;
    Block lost;
  };
  const Case cases[] = {
      {{3304, 3992, 3168, 3960}, {25, 30}},  // shallow, down and left
      {{1184, 1172, 1096, 1116}, {9, 8}},   {{4997, 4096, 4773, 4064}, {39, 31}},
      {{16, 3872, 2064, 3824}, {10, 29}},    // runs 16 units per block row
      {{8193, 3040, 8185, 3208}, {63, 23}},  // steep
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.seg.x1 << "," << c.seg.y1);
    DecodedBlockmap d = Decode(SegmentMap({c.seg}, {{0, 0}, {8500, 4200}}));
    Blocks listed = BlocksOf(d, 0);
    EXPECT_TRUE(listed.count(c.lost));
    for (const Block& b : OracleBlocks(d, c.seg, true)) EXPECT_TRUE(listed.count(b));
    for (const Block& b : listed) EXPECT_TRUE(OracleBlocks(d, c.seg, false).count(b));
  }
}

// Many segments, a fifth of them on the 32-unit lattice so that ends on
// borders and passes through corners are common: every block a segment
// passes through lists it, every listed block is touched, both end blocks
// are listed, and every list is in line order.
TEST(BlockmapBuilder, RandomSegmentsAgainstTheExactOracle) {
  std::mt19937 random(12345);
  auto coordinate = [&](bool lattice) {
    int v = int(random() % 1025u);
    return lattice ? v / 32 * 32 : v;
  };
  std::vector<Seg> segs;
  while (segs.size() < 3000) {
    bool lattice = random() % 5 == 0;
    Seg s{coordinate(lattice), coordinate(lattice), coordinate(lattice), coordinate(lattice)};
    if (random() % 8 == 0) s.y2 = s.y1 + (s.x2 - s.x1) * (random() % 2 ? 1 : -1);  // 45 degrees
    if ((s.x1 != s.x2 || s.y1 != s.y2) && s.y2 >= 0 && s.y2 <= 1024) segs.push_back(s);
  }
  DecodedBlockmap d = Decode(SegmentMap(segs, {{0, 0}, {1024, 1024}}));
  ASSERT_EQ(d.columns, 9);
  std::vector<Blocks> listed(segs.size());
  for (size_t b = 0; b < d.lines.size(); ++b) {
    const auto& list = d.lines[b];
    for (size_t k = 0; k < list.size(); ++k) {
      if (k > 0) {
        ASSERT_LT(list[k - 1], list[k]) << "block " << b;
      }
      listed[list[k]].insert({int(b % 9), int(b / 9)});
    }
  }
  for (size_t l = 0; l < segs.size(); ++l) {
    const Seg& s = segs[l];
    SCOPED_TRACE(testing::Message()
                 << "(" << s.x1 << "," << s.y1 << ")-(" << s.x2 << "," << s.y2 << ")");
    Blocks interior = OracleBlocks(d, s, true), touched = OracleBlocks(d, s, false);
    for (const Block& b : interior) EXPECT_TRUE(listed[l].count(b)) << b.first << "," << b.second;
    for (const Block& b : listed[l]) EXPECT_TRUE(touched.count(b)) << b.first << "," << b.second;
    EXPECT_TRUE(listed[l].count({s.x1 >> 7, s.y1 >> 7}));
    EXPECT_TRUE(listed[l].count({s.x2 >> 7, s.y2 >> 7}));
  }
}

TEST(BlockmapBuilder, EqualListsAreStoredOnce) {
  // Line 0 crosses blocks 0..2 of the bottom row, line 1 lies in block 3;
  // the top row is empty.
  MapData m = SegmentMap({{10, 10, 300, 10}, {400, 10, 410, 20}}, {{500, 200}});
  EXPECT_EQ(BuildBlockmap(m), (std::vector<uint16_t>{10, 10, 4,      2,                       //
                                                     12, 12, 12,     15, 18, 18,     18, 18,  //
                                                     0,  0,  0xFFFF, 0,  1,  0xFFFF, 0,  0xFFFF}));
}

// 512 x 512 blocks: block numbers past 65535 still find the list they
// share, so each distinct list is stored once (the offsets themselves wrap,
// as the format's 16 bits force).
TEST(BlockmapBuilder, SharingHoldsOnGridsOfMoreThan65535Blocks) {
  MapData m = SegmentMap({{-32000, 32000, 32000, 32000}, {-32000, 31000, 32000, 31000}},
                         {{-32768, -32768}, {32767, 32767}});
  std::vector<uint16_t> words = BuildBlockmap(m);
  ASSERT_GE(words.size(), 4u);
  ASSERT_EQ(words[2], 512);
  ASSERT_EQ(words[3], 512);
  const size_t table = 4 + 512 * 512;
  EXPECT_EQ(words.size(), table + 2 + 3 + 3);  // the empty list, [1], [0]
  // Line 0 spans columns 6..505 of row 506, line 1 the same of row 498.
  for (size_t column = 6; column <= 505; ++column) {
    EXPECT_EQ(words[4 + 498 * 512 + column], uint16_t(table + 2)) << column;
    EXPECT_EQ(words[4 + 506 * 512 + column], uint16_t(table + 5)) << column;
  }
}

TEST(BlockmapBuilder, LineLimit) {
  for (size_t count : {size_t(65535), size_t(65536)}) {
    SCOPED_TRACE(count);
    MapData m = SegmentMap({{0, 0, 64, 64}});
    m.LineList.resize(count, m.LineList[0]);
    std::vector<uint16_t> words = BuildBlockmap(m);
    if (count > kMaxBlockmapLines) {
      EXPECT_TRUE(words.empty());
      continue;
    }
    DecodedBlockmap d = DecodeBlockmap(words);
    ASSERT_EQ(d.lines.size(), 1u);
    ASSERT_EQ(d.lines[0].size(), count);
    EXPECT_EQ(d.lines[0].back(), 65534);
  }
  EXPECT_TRUE(BuildBlockmap(MapData{}).empty());
}

}  // namespace
}  // namespace brennic::test
