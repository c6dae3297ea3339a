// Partitions longer than 32767 map units: every node writer halves the
// delta until it fits, so the written tree still separates its leaves.
#include <gtest/gtest.h>

#include <cmath>

#include "output/gl_fixtures.h"
#include "output/gl_node_stream.h"

namespace brennic::test {
namespace {

constexpr int64_t kUnit = 65536;

TEST(StorePartitionDelta, HalvesOnlyWhatDoesNotFit) {
  struct Case {
    int64_t dx, dy;
    DeltaField field;
    StoredDelta stored;
  };
  const Case cases[] = {
      // Deltas that fit are stored as every coordinate: whole Fixed, or its high bits.
      {32767 * kUnit, -32767 * kUnit, DeltaField::MapUnits16, {32767, -32767}},
      {-kUnit / 2, 3 * kUnit + 5, DeltaField::MapUnits16, {-1, 3}},
      {0x7FFFFFFF, -0x7FFFFFFF, DeltaField::Fixed32, {0x7FFFFFFF, -0x7FFFFFFF}},
      // -2^31 has no positive counterpart in 32 bits: it is halved, as its
      // negation must be, so that a line and its reverse store opposite deltas.
      {32767 * kUnit, -32768 * kUnit, DeltaField::MapUnits16, {16384, -16384}},
      {-32767 * kUnit, 32768 * kUnit, DeltaField::MapUnits16, {-16384, 16384}},
      {0x7FFFFFFF, -0x80000000LL, DeltaField::Fixed32, {0x40000000, -0x40000000}},
      // An odd Fixed delta halved: the half rounds away from zero, both ways.
      {0xFFFFFFFFLL, -0xFFFFFFFDLL, DeltaField::Fixed32, {0x40000000, -0x3FFFFFFF}},
      {-0xFFFFFFFFLL, 0xFFFFFFFDLL, DeltaField::Fixed32, {-0x40000000, 0x3FFFFFFF}},
      {0xFFFFFFFDLL, 3, DeltaField::Fixed32, {0x7FFFFFFF, 2}},
      {-0xFFFFFFFDLL, -3, DeltaField::Fixed32, {-0x7FFFFFFF, -2}},
      // 65535 units: one halving leaves 32767.5 units, exact in Fixed but
      // rounding to 32768 in map units, so those halve twice.
      {65535 * kUnit, 0, DeltaField::Fixed32, {0x7FFF8000, 0}},
      {65535 * kUnit, 0, DeltaField::MapUnits16, {16384, 0}},
      {-65535 * kUnit, 0, DeltaField::MapUnits16, {-16384, 0}},
      {-65535 * kUnit, 65535 * kUnit, DeltaField::MapUnits16, {-16384, 16384}},
      {-65535 * kUnit, 65535 * kUnit, DeltaField::Fixed32, {-0x7FFF8000, 0x7FFF8000}},
      {65535 * kUnit, 32345 * kUnit, DeltaField::MapUnits16, {16384, 8086}},
      {32768 * kUnit, -7 * kUnit, DeltaField::MapUnits16, {16384, -4}},
      {32768 * kUnit, -7 * kUnit, DeltaField::Fixed32, {0x40000000, -7 * 32768}},
      {40000 * kUnit, 1, DeltaField::MapUnits16, {20000, 0}},
  };
  for (const Case& c : cases) {
    StoredDelta d = StorePartitionDelta(c.dx, c.dy, c.field);
    EXPECT_EQ(d.dx, c.stored.dx) << c.dx << ", " << c.dy;
    EXPECT_EQ(d.dy, c.stored.dy) << c.dx << ", " << c.dy;
  }
}

// A map as wide and tall as the coordinate range, cut by one two-sided line
// from (-32768, ya) on its west edge to (32767, yb) on its east edge. The
// front leaf lies below the line (right of its direction), the back leaf above.
MapData FullWidthMap(int ya, int yb) {
  MapData map;
  int sw = AddVertex(map, Units(-32768), Units(-32768)),
      nw = AddVertex(map, Units(-32768), Units(32767));
  int ne = AddVertex(map, Units(32767), Units(32767)),
      se = AddVertex(map, Units(32767), Units(-32768));
  int a = ya == -32768 ? sw : AddVertex(map, Units(-32768), Units(ya));
  int b = yb == 32767 ? ne : AddVertex(map, Units(32767), Units(yb));
  map.MapVertexCount = int32_t(map.GLVertexList.size());
  map.LineList.resize(7);
  std::vector<LeafEdge> below = {{a, 0, 0}, {b, 1}, {se, 2}, {sw, 3}};
  std::vector<LeafEdge> above = {{b, 0, 1}, {a, 4}, {nw, 5}, {ne, 6}};
  if (a == sw) below.pop_back();
  if (b == ne) above.pop_back();
  int front = AddLeaf(map, below);
  int back = AddLeaf(map, above);
  Pair(map, front, back);
  Node node{};
  node.x = Units(-32768);
  node.y = Units(ya);
  node.dx = 65535 * kUnit;
  node.dy = int64_t(yb - ya) * kUnit;
  SetBox(node.bbox[0], std::max(ya, yb), -32768, -32768, 32767);
  SetBox(node.bbox[1], 32767, std::min(ya, yb), -32768, 32767);
  node.children[0] = kSubsectorBit | 0;
  node.children[1] = kSubsectorBit | 1;
  map.GLNodeList.push_back(node);
  return map;
}

TEST(FullWidthPartition, WrittenTreeStillSeparatesItsLeaves) {
  const std::pair<int, int> lines[] = {{0, 0}, {-32768, 32767}, {-20000, 12345}, {32000, -32000}};
  for (auto [ya, yb] : lines) {
    MapData map = FullWidthMap(ya, yb);
    for (NodeOutput how : kAllNodeOutputs) {
      SCOPED_TRACE(std::string(Name(how)) + " from y " + std::to_string(ya) + " to " +
                   std::to_string(yb));
      DecodedGLTree tree = WriteAndDecode(map, how);
      ASSERT_EQ(tree.nodes.size(), 1u);
      const Node &written = tree.nodes[0], &exact = map.GLNodeList[0];
      if (how == NodeOutput::Extended || how == NodeOutput::Compressed) {
        // The halved delta keeps half a unit: the stream needs full Fixed partitions.
        EXPECT_EQ(tree.format, 3);
      }
      EXPECT_EQ(written.x, exact.x);
      EXPECT_EQ(written.y, exact.y);
      double cross = double(written.dx) * double(exact.dy) - double(written.dy) * double(exact.dx);
      double dot = double(written.dx) * double(exact.dx) + double(written.dy) * double(exact.dy);
      EXPECT_GT(dot, 0);
      EXPECT_LT(std::abs(cross) / dot, 1e-4);
      // Points 40 units off the line on either side, all along it, land in their leaf.
      double length = std::hypot(65535.0, double(yb - ya));
      double nx = double(yb - ya) / length, ny = -65535.0 / length;  // towards the front
      for (int step = 0; step <= 16; ++step) {
        double px = -32768 + 65535.0 * step / 16, py = ya + double(yb - ya) * step / 16;
        for (int side : {0, 1}) {
          double offset = side == 0 ? 40 : -40;
          double qx = px + nx * offset, qy = py + ny * offset;
          if (qx < -32768 || qx > 32767 || qy < -32768 || qy > 32767) continue;
          EXPECT_EQ(LocateSubsector(tree, qx, qy), side) << "at (" << qx << ", " << qy << ")";
        }
      }
    }
  }
}

}  // namespace
}  // namespace brennic::test
