// The extended and compressed GL node streams: the variant chosen from the
// data, the body read back record for record, and the forced-format lines.
#include "output/gl_node_stream.h"

#include <gtest/gtest.h>

#include "output/gl_fixtures.h"
#include "output/gl_node_stream_decoder.h"

namespace brennic::test {
namespace {

MapData SquareRoomMap() {
  MapData map;
  for (auto [x, y] : {std::pair{0, 0}, {0, 128}, {128, 128}, {128, 0}})
    AddVertex(map, Units(x), Units(y));
  map.MapVertexCount = 4;
  map.LineList.resize(4);
  AddLeaf(map, {{0, 0}, {1, 1}, {2, 2}, {3, 3}});
  return map;
}

MapData ManyLinesMap(size_t lines) {
  MapData map = SplitSquareMap();
  map.LineList.resize(lines);
  map.GLSegList[1].linedef = int32_t(lines - 1);
  return map;
}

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
    EXPECT_EQ(GLStreamBody(compressed), Bytes(extended.begin() + 4, extended.end()));
    EXPECT_EQ(compressed[3], extended[3]);
  }
}

TEST(GLNodeStream, ForcedFormatIsReported) {
  MapData map = SplitSquareMap();
  for (bool extendedOn : {true, false}) {
    Settings settings;
    settings.extendedGLNodes = extendedOn;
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
