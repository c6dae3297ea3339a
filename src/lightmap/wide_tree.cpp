// Builds the wide tree that the ray queries search for candidates: four
// children per node and up to four triangles per block, split by the
// surface area heuristic over the triangles' boxes. It also records every
// collision node's parent, which the queries need to confirm a candidate on
// the collision tree.
#include <algorithm>
#include <array>
#include <cmath>

#include "lightmap/collision_mesh.h"

namespace brennic {

namespace {

// A map whose coordinates go beyond this is left to the collision tree.
constexpr float kLargestScene = 1048576.0f;
constexpr int kBins = 32;
constexpr size_t kBlockSize = 4;
// Past this depth nodes split at the median, so that the walk's stack stays
// within bounds whatever the soup.
constexpr int kAreaSplitDepth = 40;
constexpr int kMaxDepth = 64;

struct Box {
  Vec3 lo{INFINITY, INFINITY, INFINITY};
  Vec3 hi{-INFINITY, -INFINITY, -INFINITY};

  void Grow(const Box& other) {
    for (int axis = 0; axis < 3; ++axis) {
      lo[axis] = std::min(lo[axis], other.lo[axis]);
      hi[axis] = std::max(hi[axis], other.hi[axis]);
    }
  }
  float HalfArea() const {
    const Vec3 e = hi - lo;
    return e.x * e.y + e.y * e.z + e.z * e.x;
  }
};

struct Item {
  Box box;
  Vec3 centroid;
  int32_t leaf, triangle;
  Vec3 v0, e1, e2;
  Vec3 centre, half;  // the leaf's
};

struct Range {
  size_t begin, end;
  Box box;
  size_t Count() const { return end - begin; }
};

class WideBuilder {
 public:
  WideBuilder(WideTree& tree, std::vector<Item> items) : tree_(tree), items_(std::move(items)) {}

  // Builds the whole tree; false when it grew too deep to be searched.
  bool Build() {
    tree_.nodes.reserve(items_.size() / 8 + 1);
    tree_.blocks.reserve(items_.size() / 2 + 1);
    tree_.root = BuildChild(Enclose(0, items_.size()), 1);
    return depth_ <= kMaxDepth;
  }

 private:
  Range Enclose(size_t begin, size_t end) const {
    Range range{begin, end, {}};
    for (size_t i = begin; i < end; ++i) range.box.Grow(items_[i].box);
    return range;
  }

  int32_t BuildBlock(const Range& range) {
    TriangleBlock block{};
    for (size_t lane = 0; lane < kBlockSize; ++lane) {
      block.leaf[lane] = block.triangle[lane] = -1;
      if (lane >= range.Count()) continue;
      const Item& item = items_[range.begin + lane];
      for (int axis = 0; axis < 3; ++axis) {
        block.v0[axis][lane] = item.v0[axis];
        block.e1[axis][lane] = item.e1[axis];
        block.e2[axis][lane] = item.e2[axis];
        block.centre[axis][lane] = item.centre[axis];
        block.half[axis][lane] = item.half[axis];
      }
      block.leaf[lane] = item.leaf;
      block.triangle[lane] = item.triangle;
    }
    tree_.blocks.push_back(block);
    return ~int32_t(tree_.blocks.size() - 1);
  }

  int32_t BuildChild(const Range& range, int depth) {
    depth_ = std::max(depth_, depth);
    if (range.Count() <= kBlockSize) return BuildBlock(range);
    std::array<Range, 4> parts;
    int count = 1;
    parts[0] = range;
    // Split the largest part with more than a block's triangles until there
    // are four.
    while (count < 4) {
      int widest = -1;
      for (int i = 0; i < count; ++i) {
        if (parts[i].Count() > kBlockSize &&
            (widest < 0 || parts[i].box.HalfArea() > parts[widest].box.HalfArea()))
          widest = i;
      }
      if (widest < 0) break;
      const size_t middle = Split(parts[widest], depth);
      const Range whole = parts[widest];
      parts[widest] = Enclose(whole.begin, middle);
      parts[count++] = Enclose(middle, whole.end);
    }
    const int32_t index = int32_t(tree_.nodes.size());
    tree_.nodes.emplace_back();
    WideNode node;
    for (int i = 0; i < 4; ++i) {
      // Unused slots hold a point box far beyond every segment.
      const Box box = i < count ? parts[i].box : Box{{1e30f, 1e30f, 1e30f}, {1e30f, 1e30f, 1e30f}};
      for (int axis = 0; axis < 3; ++axis) {
        node.bounds[axis][i] = box.lo[axis];
        node.bounds[3 + axis][i] = box.hi[axis];
      }
      node.child[i] = WideNode::kNoChild;
    }
    node.blockMask = node.nodeMask = 0;
    for (int i = 0; i < count; ++i) {
      node.child[i] = BuildChild(parts[i], depth + 1);
      (node.child[i] < 0 ? node.blockMask : node.nodeMask) |= 1 << i;
    }
    tree_.nodes[index] = node;
    return index;
  }

  // Reorders the range's items into two non-empty groups and returns where
  // the second starts.
  size_t Split(const Range& range, int depth) {
    Box centres;
    for (size_t i = range.begin; i < range.end; ++i)
      centres.Grow(Box{items_[i].centroid, items_[i].centroid});
    int bestAxis = -1, bestBin = 0;
    float bestCost = INFINITY;
    if (depth < kAreaSplitDepth) {
      for (int axis = 0; axis < 3; ++axis) {
        const float extent = centres.hi[axis] - centres.lo[axis];
        if (!(extent > 0)) continue;
        std::array<Box, kBins> boxes;
        std::array<size_t, kBins> counts{};
        for (size_t i = range.begin; i < range.end; ++i) {
          const int bin = BinOf(items_[i].centroid[axis], centres.lo[axis], extent);
          boxes[bin].Grow(items_[i].box);
          ++counts[bin];
        }
        std::array<float, kBins> rightCost;
        Box right;
        size_t rightCount = 0;
        for (int bin = kBins - 1; bin > 0; --bin) {
          right.Grow(boxes[bin]);
          rightCount += counts[bin];
          rightCost[bin] = rightCount ? right.HalfArea() * float(rightCount) : 0;
        }
        Box left;
        size_t leftCount = 0;
        for (int bin = 0; bin < kBins - 1; ++bin) {
          left.Grow(boxes[bin]);
          leftCount += counts[bin];
          if (leftCount == 0 || leftCount == range.Count()) continue;
          const float cost = left.HalfArea() * float(leftCount) + rightCost[bin + 1];
          if (cost < bestCost) {
            bestCost = cost;
            bestAxis = axis;
            bestBin = bin;
          }
        }
      }
    }
    if (bestAxis >= 0) {
      const float lo = centres.lo[bestAxis];
      const float extent = centres.hi[bestAxis] - lo;
      auto first = items_.begin() + std::ptrdiff_t(range.begin);
      auto last = items_.begin() + std::ptrdiff_t(range.end);
      auto middle = std::partition(first, last, [&](const Item& item) {
        return BinOf(item.centroid[bestAxis], lo, extent) <= bestBin;
      });
      if (middle != first && middle != last) return size_t(middle - items_.begin());
    }
    // All centroids in one bin, or deep down: halve along the widest axis.
    int axis = 0;
    for (int a = 1; a < 3; ++a)
      if (centres.hi[a] - centres.lo[a] > centres.hi[axis] - centres.lo[axis]) axis = a;
    const size_t middle = range.begin + range.Count() / 2;
    std::nth_element(
        items_.begin() + std::ptrdiff_t(range.begin), items_.begin() + std::ptrdiff_t(middle),
        items_.begin() + std::ptrdiff_t(range.end),
        [axis](const Item& a, const Item& b) { return a.centroid[axis] < b.centroid[axis]; });
    return middle;
  }

  static int BinOf(float value, float lo, float extent) {
    const int bin = int((value - lo) / extent * float(kBins));
    return std::clamp(bin, 0, kBins - 1);
  }

  WideTree& tree_;
  std::vector<Item> items_;
  int depth_ = 0;
};

}  // namespace

void BuildWideTree(CollisionMesh& mesh) {
  mesh.parents.assign(mesh.nodes.size(), -1);
  for (size_t i = 0; i < mesh.nodes.size(); ++i) {
    const CollisionNode& node = mesh.nodes[i];
    if (node.left >= 0) mesh.parents[size_t(node.left)] = int32_t(i);
    if (node.right >= 0) mesh.parents[size_t(node.right)] = int32_t(i);
  }
  WideTree& tree = mesh.wide;
  tree = WideTree{};
  if (mesh.root < 0) return;

  const CollisionNode& box = mesh.nodes[size_t(mesh.root)];
  for (int axis = 0; axis < 3; ++axis)
    tree.extent = std::max({tree.extent, std::fabs(box.min[axis]), std::fabs(box.max[axis])});
  if (!(tree.extent <= kLargestScene)) return;

  std::vector<Item> items;
  for (size_t i = 0; i < mesh.nodes.size(); ++i) {
    const CollisionNode& node = mesh.nodes[i];
    if (node.left >= 0) continue;
    const int32_t* corner = &mesh.indices[size_t(node.firstIndex)];
    const Vec3 v0 = mesh.vertices[size_t(corner[0])];
    items.push_back({{node.min, node.max},
                     node.centre,
                     int32_t(i),
                     node.firstIndex / 3,
                     v0,
                     mesh.vertices[size_t(corner[1])] - v0,
                     mesh.vertices[size_t(corner[2])] - v0,
                     node.centre,
                     node.half});
  }
  tree.usable = WideBuilder(tree, std::move(items)).Build();
}

}  // namespace brennic
