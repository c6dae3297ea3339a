// Point location in the GL node tree, on a tree made by hand so that the
// partitions and the points exactly on them are known.
#include "lightmap/map_lookups.h"

#include <gtest/gtest.h>

namespace brennic::test {
namespace {

constexpr Fixed kUnit = 65536;

// The root splits at x = 256, running down (dy < 0): leaf 0 on its first
// side, node 0 on its second; node 0 splits at y = 128, running right,
// between leaves 1 and 2.
MapData TwoNodeTree() {
  MapData map;
  map.GLLeafList.resize(3, Subsector{0, 0});
  Node split{};
  split.x = 256 * kUnit;
  split.y = 128 * kUnit;
  split.dx = 256 * kUnit;
  split.dy = 0;
  split.children[0] = kSubsectorBit | 1;
  split.children[1] = kSubsectorBit | 2;
  Node root{};
  root.x = 256 * kUnit;
  root.y = 256 * kUnit;
  root.dx = 0;
  root.dy = -256 * kUnit;
  root.children[0] = kSubsectorBit | 0;
  root.children[1] = 0;
  map.GLNodeList = {split, root};
  return map;
}

TEST(FindSubsector, WalksTheTreeBySignWithMinusZeroOnTheFirstSide) {
  MapData map = TwoNodeTree();
  struct Case {
    int x, y, leaf;
    const char* why;
  };
  const Case cases[] = {
      {100, 128, 0, "left of the root"},
      {400, 50, 1, "right of the root, first side of node 0"},
      {400, 200, 2, "right of the root, second side of node 0"},
      {256, 128, 0, "on the root's partition, where e is -0.0"},
      {256, -10, 1, "on the root's line beyond its end, where e is +0.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(FindSubsector(map, c.x, c.y), c.leaf) << c.why;

  MapData noNodes;
  EXPECT_EQ(FindSubsector(noNodes, 500, -500), 0);
}

}  // namespace
}  // namespace brennic::test
