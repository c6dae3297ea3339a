// The separate GL lumps in versions 2 and 5: their order, the fixed bytes of
// each entry kind, the size warnings, and reading them back.
#include "output/gl_lumps.h"

#include <gtest/gtest.h>

#include "output/gl_fixtures.h"
#include "output/gl_lumps_decoder.h"

namespace brennic::test {
namespace {

// Writes small GL trees with WriteNodes as separate lumps in each version and checks them in two
// ways. The chain tree's lumps are compared byte by byte with fixed values, which pins the layout
// without any decoder; whole trees are also decoded and compared with their source. Size warnings
// are captured from stdout. kNodes sets the chain's length, and the expected lump sizes follow
// from it.
constexpr int kNodes = 10;

// 100 map vertices and one split vertex; a miniseg from vertex 99 to
// vertex 100 without partner and its line seg back; a chain of ten nodes
// whose node k has subsector k in front and node k - 1 behind.
MapData ChainMap() {
  MapData map;
  // Vertex i lies at (i, -i), so swapped coordinates would show in the bytes: vertex 100 has y =
  // -100, which is 0xFF9C, or 156, 255.
  for (int i = 0; i < 101; ++i) AddVertex(map, Units(i), Units(-i));
  map.MapVertexCount = 100;
  map.LineList.resize(8);
  AddLeaf(map, {{99, -1}, {100, 7, 1}});
  // These ten leaves hold no segs and start at seg 2, just past the two real ones, which gives the
  // GL_SSECT entry 0, 0, 2, 0.
  for (int k = 1; k <= kNodes; ++k) map.GLLeafList.push_back({0, 2});
  for (int k = 0; k < kNodes; ++k) {
    Node node{};
    node.x = Units(10);
    node.y = Units(-20);
    node.dx = Units(30);
    node.dy = Units(-40);
    SetBox(node.bbox[0], 1, 2, 3, 4);
    SetBox(node.bbox[1], -5, -6, -7, -8);
    node.children[0] = kSubsectorBit | uint32_t(k);
    // Node 0 has no node before it, so subsector 10 closes the chain. The ten nodes thus name each
    // of the eleven subsectors once, and node 9 is the root because no other node names it.
    node.children[1] = k == 0 ? kSubsectorBit | kNodes : uint32_t(k - 1);
    map.GLNodeList.push_back(node);
  }
  return map;
}

// The range is not checked here, so a caller must assert the lump's size before it slices.
Bytes Slice(const Bytes& lump, size_t at, size_t n) {
  return Bytes(lump.begin() + at, lump.begin() + at + n);
}

TEST(GLLumps, WritesTheLumpsInOrder) {
  for (NodeOutput how : {NodeOutput::LumpsV2, NodeOutput::LumpsV5}) {
    ReadWad wad = WriteNodes(ChainMap(), how);
    std::vector<std::string> names;
    for (const Lump& lump : wad.lumps) names.push_back(lump.name);
    // The parentheses round the vector keep the commas in its braces from splitting the macro's
    // arguments.
    EXPECT_EQ(names,
              (std::vector<std::string>{"GL_MAP01", "GL_VERT", "GL_SEGS", "GL_SSECT", "GL_NODES"}));
    EXPECT_TRUE(wad.lumps[0].data.empty());
  }
}

TEST(GLLumps, MarkerTakesFiveCharactersOfTheMapName) {
  EXPECT_EQ(GLMarkerName("MAP01"), "GL_MAP01");
  EXPECT_EQ(GLMarkerName("E1M1"), "GL_E1M1");
  // A WAD directory entry has eight characters for a name. "GL_" takes three, so LONGNAME keeps
  // its first five.
  EXPECT_EQ(GLMarkerName("LONGNAME"), "GL_LONGN");
}

TEST(GLLumps, Version2Entries) {
  ReadWad wad = WriteNodes(ChainMap(), NodeOutput::LumpsV2);
  const Bytes& vert = wad.Data("GL_VERT");
  // Four magic bytes, then vertex 100 alone as two 16.16 values; the 100 vertices before it belong
  // to the map's own list.
  EXPECT_EQ(vert, (Bytes{'g', 'N', 'd', '2', 0, 0, 100, 0, 0, 0, 156, 255}));
  const Bytes& segs = wad.Data("GL_SEGS");
  ASSERT_EQ(segs.size(), 20u);
  // Vertex 99 is a map vertex, vertex 100 the first of GL_VERT; a miniseg
  // has no line, neither seg a partner.
  EXPECT_EQ(Slice(segs, 0, 10), (Bytes{99, 0, 0x00, 0x80, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF}));
  // A seg ends where the leaf's next seg starts, and the last one wraps to the first, hence 99
  // here. Bit 15 marks an index into GL_VERT, so vertex 100 is written as 0x8000 | (100 - 100).
  EXPECT_EQ(Slice(segs, 10, 10), (Bytes{0x00, 0x80, 99, 0, 7, 0, 1, 0, 0xFF, 0xFF}));
  const Bytes& ssect = wad.Data("GL_SSECT");
  ASSERT_EQ(ssect.size(), 4u * (kNodes + 1));
  EXPECT_EQ(Slice(ssect, 0, 8), (Bytes{2, 0, 0, 0, 0, 0, 2, 0}));
  const Bytes& nodes = wad.Data("GL_NODES");
  ASSERT_EQ(nodes.size(), 28u * kNodes);
  // Only the children depend on the node's index. Node 5 ends with 0x8005, subsector 5 with bit 15
  // as its mark, and 0x0004, the plain index of node 4.
  EXPECT_EQ(Slice(nodes, 5 * 28, 28),
            (Bytes{10, 0, 0xEC, 0xFF, 30,   0,    0xD8, 0xFF, 1,    0,    2,    0,    3,    0,
                   4,  0, 0xFB, 0xFF, 0xFA, 0xFF, 0xF9, 0xFF, 0xF8, 0xFF, 0x05, 0x80, 0x04, 0x00}));
  EXPECT_EQ(Slice(nodes, 6 * 28 + 24, 4), (Bytes{0x06, 0x80, 0x05, 0x00}));
}

TEST(GLLumps, Version5Entries) {
  ReadWad wad = WriteNodes(ChainMap(), NodeOutput::LumpsV5);
  EXPECT_EQ(wad.Data("GL_VERT"), (Bytes{'g', 'N', 'd', '5', 0, 0, 100, 0, 0, 0, 156, 255}));
  const Bytes& segs = wad.Data("GL_SEGS");
  ASSERT_EQ(segs.size(), 32u);
  // Version 5 widens both vertices and the partner to 32 bits and moves the GL_VERT mark to bit
  // 31, while line and side stay 16 bits wide: 4 + 4 + 2 + 2 + 4 = 16 bytes.
  EXPECT_EQ(Slice(segs, 0, 16),
            (Bytes{99, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(Slice(segs, 16, 16),
            (Bytes{0, 0, 0, 0x80, 99, 0, 0, 0, 7, 0, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
  const Bytes& ssect = wad.Data("GL_SSECT");
  ASSERT_EQ(ssect.size(), 8u * (kNodes + 1));
  EXPECT_EQ(Slice(ssect, 0, 16), (Bytes{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0}));
  const Bytes& nodes = wad.Data("GL_NODES");
  ASSERT_EQ(nodes.size(), 32u * kNodes);
  // Partition and boxes are as in version 2. The two children take four bytes each instead of two,
  // so the entry grows from 28 to 32 bytes.
  EXPECT_EQ(Slice(nodes, 5 * 32, 32),
            (Bytes{10,   0,    0xEC, 0xFF, 30,   0,    0xD8, 0xFF, 1, 0, 2, 0,    3, 0, 4, 0,
                   0xFB, 0xFF, 0xFA, 0xFF, 0xF9, 0xFF, 0xF8, 0xFF, 5, 0, 0, 0x80, 4, 0, 0, 0}));
}

TEST(GLLumps, ReadsBackWhatItWrote) {
  for (NodeOutput how : {NodeOutput::LumpsV2, NodeOutput::LumpsV5}) {
    for (MapData map : {ChainMap(), SplitSquareMap()}) {
      SCOPED_TRACE(Name(how));
      DecodedGLTree tree = WriteAndDecode(map, how);
      EXPECT_EQ(tree.format, how == NodeOutput::LumpsV5 ? 5 : 2);
      ExpectSameTree(map, tree, true);
    }
  }
}

TEST(GLLumps, TreesWithoutNodes) {
  MapData oneLeaf;
  for (auto [x, y] : {std::pair{0, 0}, {0, 64}, {64, 0}}) AddVertex(oneLeaf, Units(x), Units(y));
  oneLeaf.MapVertexCount = 3;
  AddLeaf(oneLeaf, {{0, 0}, {1, 1}, {2, 2}});
  MapData empty;
  AddVertex(empty, 0, 0);
  empty.MapVertexCount = 1;
  for (NodeOutput how : {NodeOutput::LumpsV2, NodeOutput::LumpsV5}) {
    SCOPED_TRACE(Name(how));
    size_t leafSize = how == NodeOutput::LumpsV5 ? 8 : 4;
    ReadWad wad = WriteNodes(oneLeaf, how);
    // All three vertices are map vertices, so nothing follows the four magic bytes.
    EXPECT_EQ(wad.Data("GL_VERT").size(), 4u);
    EXPECT_EQ(wad.Data("GL_SSECT").size(), leafSize);
    EXPECT_TRUE(wad.Data("GL_NODES").empty());
    ExpectSameTree(oneLeaf, DecodeNodes(wad, oneLeaf, how), true);

    // Even with no leaf at all GL_VERT keeps its magic, while the other three lumps are present
    // but empty.
    wad = WriteNodes(empty, how);
    EXPECT_EQ(wad.Data("GL_VERT").size(), 4u);
    for (const char* name : {"GL_SEGS", "GL_SSECT", "GL_NODES"})
      EXPECT_TRUE(wad.Data(name).empty()) << name;
    ExpectSameTree(empty, DecodeNodes(wad, empty, how), true);
  }
}

TEST(GLLumps, PartitionsKeepTheHighBitsOfEachCoordinate) {
  // -0.5 map units is written as -1, like every other Fixed value here.
  MapData map = SplitSquareMap();
  // The low 16 bits are dropped, which rounds down: -0x8000 >> 16 is -1, and -3 + 0.5 = -2.5 comes
  // back as -3. Rounding toward zero would give 0 and -2.
  map.GLNodeList[0].x = -0x8000;
  map.GLNodeList[0].dy = Units(-3) + 0x8000;
  for (NodeOutput how : {NodeOutput::LumpsV2, NodeOutput::LumpsV5}) {
    DecodedGLTree tree = WriteAndDecode(map, how);
    EXPECT_EQ(tree.nodes[0].x, Units(-1));
    EXPECT_EQ(tree.nodes[0].dy, Units(-3));
  }
}

TEST(GLLumps, SizeWarnings) {
  // Returns what one write prints. Each capture must be ended before the next begins, so both
  // calls stay together here.
  auto output = [](const MapData& map, NodeOutput how) {
    testing::internal::CaptureStdout();
    WriteNodes(map, how);
    return testing::internal::GetCapturedStdout();
  };
  MapData vertices;
  vertices.MapVertexCount = 1;
  // The one map vertex is not counted, so this is 65536 GL vertices, the highest count that stays
  // silent; one more brings the warning in both versions.
  vertices.GLVertexList.resize(1 + 65536);
  EXPECT_EQ(output(vertices, NodeOutput::LumpsV5), "");
  vertices.GLVertexList.resize(1 + 65537);
  EXPECT_EQ(output(vertices, NodeOutput::LumpsV5), "   GL_VERT is too big. (65537 GL vertices)\n");
  EXPECT_EQ(output(vertices, NodeOutput::LumpsV2), "   GL_VERT is too big. (65537 GL vertices)\n");

  MapData segs;
  segs.MapVertexCount = 2;
  segs.GLVertexList.resize(2);
  segs.GLSegList.resize(32767, GLSeg{0, 1, 0, 0, -1});
  EXPECT_EQ(output(segs, NodeOutput::LumpsV2), "");
  // Adds a single seg to the 32767 already there. The warning starts at 32768 and belongs to
  // version 2 alone.
  segs.GLSegList.resize(32768, GLSeg{0, 1, 0, 0, -1});
  EXPECT_EQ(output(segs, NodeOutput::LumpsV2),
            "   GL_SEGS is too big for some ports. (32768 GL segs)\n");
  EXPECT_EQ(output(segs, NodeOutput::LumpsV5), "");
}

}  // namespace
}  // namespace brennic::test
