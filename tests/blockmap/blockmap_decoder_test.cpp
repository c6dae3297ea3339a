// The BLOCKMAP decoder: a built lump round-trips through the lump bytes,
// and malformed lumps are refused instead of read past.
#include "blockmap/blockmap_decoder.h"

#include <gtest/gtest.h>

#include "blockmap/blockmap_builder.h"
#include "map/cleanup.h"
#include "wad/bytes.h"

namespace brennic::test {
namespace {

TEST(BlockmapDecoder, RoundTripThroughLumpBytes) {
  MapData m;
  m.VertexList = {{-200 << 16, 10 << 16}, {100 << 16, 300 << 16}, {-200 << 16, 300 << 16}};
  m.LineList.resize(2);
  m.LineList[0].v2 = 1;
  m.LineList[1].v1 = 2;
  ComputeBoundingBox(m);
  std::vector<uint16_t> words = BuildBlockmap(m);
  ByteSink lump;
  for (uint16_t w : words) lump.U16(w);
  DecodedBlockmap d = DecodeBlockmap(lump.bytes.data(), lump.bytes.size());
  EXPECT_EQ(d.originX, -200);
  EXPECT_EQ(d.originY, 10);
  ASSERT_EQ(d.columns, 3);
  ASSERT_EQ(d.rows, 3);
  EXPECT_EQ(d.offsets, std::vector<uint16_t>(words.begin() + 4, words.begin() + 13));
  // Line 1 runs along the left column, line 0 from its bottom to the top right.
  EXPECT_EQ(d.lines[0], (std::vector<uint16_t>{0, 1}));
  EXPECT_EQ(d.lines[3], (std::vector<uint16_t>{1}));
  EXPECT_EQ(d.lines[8], (std::vector<uint16_t>{0}));
  EXPECT_TRUE(DecodeBlockmap(nullptr, 0).lines.empty());
}

TEST(BlockmapDecoder, RefusesMalformedLumps) {
  struct Case {
    const char* name;
    std::vector<uint16_t> words;
  };
  const Case cases[] = {
      {"short header", {0, 0, 1}},
      {"short offset table", {0, 0, 2, 1, 6}},
      {"offset past the end", {0, 0, 1, 1, 9, 0, 0xFFFF}},
      {"offset into the table", {0, 0, 1, 1, 3, 0, 0xFFFF}},
      {"list without its 0", {0, 0, 1, 1, 5, 1, 0xFFFF}},
      {"list without its end", {0, 0, 1, 1, 5, 0, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(DecodeBlockmap(c.words), std::runtime_error);
  }
}

}  // namespace
}  // namespace brennic::test
