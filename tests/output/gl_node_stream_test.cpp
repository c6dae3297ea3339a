// The extended and compressed GL node streams: the variant chosen from the
// data, the body read back record for record, and the forced-format lines.
#include "output/gl_node_stream.h"

#include <gtest/gtest.h>

#include "output/gl_fixtures.h"
#include "output/gl_node_stream_decoder.h"

namespace brennic::test {
namespace {

// The leaf uses map vertices alone and there is no partition, so the body carries zero counts for
// new vertices and for nodes.
MapData SquareRoomMap() {
  MapData map;
  for (auto [x, y] : {std::pair{0, 0}, {0, 128}, {128, 128}, {128, 0}})
    AddVertex(map, Units(x), Units(y));
  map.MapVertexCount = 4;
  map.LineList.resize(4);
  AddLeaf(map, {{0, 0}, {1, 1}, {2, 2}, {3, 3}});
  return map;
}

// Seg 1 is moved to the last line, so the highest number in use is lines - 1: 65534 for 65535
// lines, one below the 0xFFFF that a miniseg takes in a 16-bit field. `lines` must be at least 4,
// since other segs name lines up to 3.
MapData ManyLinesMap(size_t lines) {
  MapData map = SplitSquareMap();
  map.LineList.resize(lines);
  map.GLSegList[1].linedef = int32_t(lines - 1);
  return map;
}

// The 65535 lines already call for format 2, so a result of 3 comes from the partition's fraction.
// With `inDelta` that is 1/65536 of a unit in dy, and x stays 64.
MapData FractionalMap(bool inDelta) {
  MapData map = ManyLinesMap(65535);
  Node& node = map.GLNodeList[0];
  if (inDelta)
    node.dy += 1;
  else
    node.x += 0x8000;  // x = 64.5
  return map;
}

struct StreamCase {
  const char* name;
  MapData (*make)();
  // 1, 2 or 3; less one, it indexes "N23" for the last letter of the magic.
  int format;
};

const StreamCase kStreamCases[] = {
    {"split square", SplitSquareMap, 1},
    {"one leaf, no split vertex", SquareRoomMap, 1},
    {"empty tree",
     [] {
       MapData map;
       AddVertex(map, 0, 0);
       map.MapVertexCount = 1;
       return map;
     },
     1},
    {"65534 lines", [] { return ManyLinesMap(65534); }, 1},
    {"65535 lines", [] { return ManyLinesMap(65535); }, 2},
    {"partition at x = 64.5", [] { return FractionalMap(false); }, 3},
    {"fraction in dy", [] { return FractionalMap(true); }, 3},
};

// The body's size by the format's table: 32-bit line numbers from XGL2 on,
// 32-bit partitions in XGL3.
size_t BodySize(const MapData& map, int format) {
  size_t added = map.GLVertexList.size() - size_t(map.MapVertexCount);
  // The split square in format 1 has 2 new vertices, 2 leaves, 8 segs and 1 node: 8 + 16 + 4 + 8 +
  // 4 + 88 + 4 + 32 = 164 bytes. Format 2 adds 2 bytes a seg, 180 in all, and format 3 another 8
  // for the node, 188.
  return 8 + 8 * added + 4 + 4 * map.GLLeafList.size() + 4 +
         map.GLSegList.size() * (format == 1 ? 11 : 13) + 4 +
         map.GLNodeList.size() * (format == 3 ? 40 : 32);
}

TEST(GLNodeStream, ReadsBackWhatItWrote) {
  for (const StreamCase& c : kStreamCases) {
    MapData map = c.make();
    for (NodeOutput how : {NodeOutput::Extended, NodeOutput::Compressed}) {
      SCOPED_TRACE(std::string(c.name) + ", " + Name(how));
      ReadWad wad = WriteNodes(map, how);
      const Bytes& lump = wad.Data("SSECTORS");
      ASSERT_GE(lump.size(), 4u);
      std::string magic(lump.begin(), lump.begin() + 4);
      EXPECT_EQ(magic,
                std::string(how == NodeOutput::Compressed ? "ZGL" : "XGL") + "N23"[c.format - 1]);
      if (how == NodeOutput::Extended) {
        EXPECT_EQ(lump.size(), 4 + BodySize(map, c.format));
      }
      DecodedGLTree tree = DecodeNodes(wad, map, how);
      EXPECT_EQ(tree.format, c.format);
      EXPECT_EQ(tree.compressed, how == NodeOutput::Compressed);
      // Formats 1 and 2 hold partitions in whole units, so both sides drop their low 16 bits
      // first; format 3 must match exactly.
      ExpectSameTree(map, tree, c.format != 3);
    }
  }
}

TEST(GLNodeStream, CompressedBodyInflatesToTheExtendedBody) {
  for (const StreamCase& c : kStreamCases) {
    SCOPED_TRACE(c.name);
    MapData map = c.make();
    Bytes extended = WriteNodes(map, NodeOutput::Extended).Data("SSECTORS");
    Bytes compressed = WriteNodes(map, NodeOutput::Compressed).Data("SSECTORS");
    // The 4-byte magic stands outside the compressed part, so it is cut from the extended lump
    // before comparing.
    EXPECT_EQ(GLStreamBody(compressed), Bytes(extended.begin() + 4, extended.end()));
    EXPECT_EQ(compressed[3], extended[3]);
  }
}

// The bytes of the split square's body, written out by hand from the
// format's table, little-endian: `format` 2 widens the line numbers (seg 1
// names line 65534), 3 the partition (x = 64.5).
Bytes HandWrittenSplitSquareBody(int format) {
  Bytes b;
  auto u8 = [&](uint32_t v) { b.push_back(uint8_t(v)); };
  auto u16 = [&](uint32_t v) { u8(v & 0xFF), u8(v >> 8 & 0xFF); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  u32(4), u32(2);                    // map vertices, new vertices
  u32(0x00400000), u32(0x00800000);  // vertex 4 at (64, 128)
  u32(0x00400000), u32(0x00000000);  // vertex 5 at (64, 0)
  u32(2), u32(4), u32(4);            // two subsectors of four segs
  u32(8);
  const struct {
    uint32_t v1, partner, linedef;
  } segs[] = {{4, 0xFFFFFFFF, 1}, {2, 0xFFFFFFFF, 2}, {3, 0xFFFFFFFF, 3}, {5, 6, 0xFFFFFFFF},
              {0, 0xFFFFFFFF, 0}, {1, 0xFFFFFFFF, 1}, {4, 3, 0xFFFFFFFF}, {5, 0xFFFFFFFF, 3}};
  for (const auto& seg : segs) {
    u32(seg.v1), u32(seg.partner);
    // Only seg 1 starts at vertex 2. Format 3 takes 65534 here too, because FractionalMap is built
    // on the map with 65535 lines.
    uint32_t linedef = format >= 2 && seg.v1 == 2 ? 65534 : seg.linedef;
    // Cutting a miniseg's 0xFFFFFFFF to 16 bits leaves 0xFFFF, its marker in format 1.
    if (format == 1)
      u16(linedef & 0xFFFF);
    else
      u32(linedef);
    u8(0);  // side
  }
  u32(1);
  if (format == 3) {
    u32(0x00408000), u32(0), u32(0), u32(0x00800000);  // full 16.16
  } else {
    u16(64), u16(0), u16(0), u16(128);
  }
  for (uint32_t v : {128, 0, 64, 128, 128, 0, 0, 64}) u16(v);  // boxes: top, bottom, left, right
  // The top bit marks a child as a subsector: leaf 0 lies right of the upward partition, leaf 1
  // left of it.
  u32(0x80000000), u32(0x80000001);
  return b;
}

TEST(GLNodeStream, BodiesMatchTheHandWrittenBytes) {
  for (int format : {1, 2, 3}) {
    SCOPED_TRACE(format);
    MapData map = format == 1   ? SplitSquareMap()
                  : format == 2 ? ManyLinesMap(65535)
                                : FractionalMap(false);
    const Bytes expected = HandWrittenSplitSquareBody(format);
    const Bytes extended = WriteNodes(map, NodeOutput::Extended).Data("SSECTORS");
    ASSERT_GE(extended.size(), 4u);
    EXPECT_EQ(std::string(extended.begin(), extended.begin() + 4),
              std::string("XGL") + "N23"[format - 1]);
    EXPECT_EQ(Bytes(extended.begin() + 4, extended.end()), expected);
    // The compressed form: the same body as one zlib stream, inflated here
    // with zlib itself.
    const Bytes compressed = WriteNodes(map, NodeOutput::Compressed).Data("SSECTORS");
    ASSERT_GE(compressed.size(), 4u);
    EXPECT_EQ(std::string(compressed.begin(), compressed.begin() + 4),
              std::string("ZGL") + "N23"[format - 1]);
    // The 16 spare bytes let a slightly overlong body inflate and fail in the comparison below,
    // which says more than an error code from uncompress.
    Bytes inflated(expected.size() + 16);
    uLongf size = uLongf(inflated.size());
    ASSERT_EQ(
        uncompress(inflated.data(), &size, compressed.data() + 4, uLong(compressed.size() - 4)),
        Z_OK);
    inflated.resize(size);
    EXPECT_EQ(inflated, expected);
  }
}

TEST(GLNodeStream, ForcedFormatIsReported) {
  MapData map = SplitSquareMap();
  for (bool extendedOn : {true, false}) {
    Settings settings;
    // The writers are called directly, so the form is fixed and the setting decides only whether
    // the line is printed, even for a map of two leaves.
    settings.extendedGLNodes = extendedOn;
    // gtest allows one open stdout capture at a time, so each is read back before the next begins.
    testing::internal::CaptureStdout();
    WriteNodes(map, NodeOutput::Extended, settings);
    std::string extended = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    WriteNodes(map, NodeOutput::Compressed, settings);
    std::string compressed = testing::internal::GetCapturedStdout();
    if (extendedOn) {
      EXPECT_EQ(extended, "");
      EXPECT_EQ(compressed, "");
    } else {
      EXPECT_EQ(extended, "   GL Nodes are so big that extended format has been forced.\n");
      EXPECT_EQ(compressed, "   GL Nodes are so big that compression has been forced.\n");
    }
  }
}

}  // namespace
}  // namespace brennic::test
