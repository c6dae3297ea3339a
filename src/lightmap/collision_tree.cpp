// Builds the collision mesh's tree: each node splits its triangles at the
// mean centroid along the first axis, by decreasing box extent, that
// separates them. Nodes are appended after their children, so the root is
// the last node.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "lightmap/collision_mesh.h"

namespace brennic {
namespace {

// Turns a triangle list into a binary tree of boxes with one triangle per leaf. The constructor
// computes a centroid for each triangle and fills an index list, which the recursion then
// partitions in place, each call owning one contiguous span of it. Nodes go into the caller's
// vector, whose references must outlive the builder, and are linked by index.
class TreeBuilder {
 public:
  TreeBuilder(const std::vector<Vec3>& vertices, const std::vector<int32_t>& indices,
              std::vector<CollisionNode>& nodes)
      : vertices_(vertices), indices_(indices), nodes_(nodes) {
    const int32_t count = int32_t(indices.size() / 3);
    centroids_.reserve(count);
    for (int32_t i = 0; i < count; ++i) {
      centroids_.push_back((Corner(i, 0) + Corner(i, 1) + Corner(i, 2)) * 0.33333334f);
    }
    list_.resize(count);
    for (int32_t i = 0; i < count; ++i) list_[i] = i;
    second_.resize(count);
  }

  int32_t BuildTreeNode() { return BuildTreeNode(std::span<int32_t>(list_)); }

 private:
  Vec3 Corner(int32_t triangle, int k) const { return vertices_[indices_[3 * triangle + k]]; }

  int32_t BuildTreeNode(std::span<int32_t> list) {
    const size_t n = list.size();
    // Only an empty mesh gets here: Split leaves both groups non-empty for two or more triangles.
    // The queries take a negative root as no hit.
    if (n == 0) return -1;
    CollisionNode node;
    node.min = node.max = Corner(list[0], 0);
    Vec3 sum;
    for (int32_t triangle : list) {
      for (int k = 0; k < 3; ++k) Extend(node, Corner(triangle, k));
      sum += centroids_[triangle];
    }
    node.centre = (node.min + node.max) * 0.5f;
    node.half = (node.max - node.min) * 0.5f;
    if (n == 1) {
      // Position in the index list, not a triangle number: triangle 5 gives 15, and the queries
      // divide by 3 to get it back.
      node.firstIndex = 3 * list[0];
      return Append(node);
    }
    const size_t firstCount = Split(list, node, sum);
    // The first group becomes the left child, which the queries search first, so group order
    // decides ties between equally near hits.
    node.left = BuildTreeNode(list.first(firstCount));
    node.right = BuildTreeNode(list.subspan(firstCount));
    return Append(node);
  }

  static void Extend(CollisionNode& node, Vec3 point) {
    for (int axis = 0; axis < 3; ++axis) {
      node.min[axis] = std::min(node.min[axis], point[axis]);
      node.max[axis] = std::max(node.max[axis], point[axis]);
    }
  }

  // Reorders `list` into the first group then the second and returns the
  // size of the first group.
  size_t Split(std::span<int32_t> list, const CollisionNode& node, Vec3 sum) {
    const Vec3 extent = node.max - node.min;
    std::array<int, 3> axes = {0, 1, 2};
    // Stable, so axes of equal extent keep the order x, y, z and the tree is reproducible.
    std::stable_sort(axes.begin(), axes.end(), [&](int a, int b) { return extent[a] > extent[b]; });
    const float n = float(list.size());
    for (int axis : axes) {
      const float mean = sum[axis] / n;
      size_t firstCount = 0, secondCount = 0;
      for (int32_t triangle : list) {
        if (centroids_[triangle][axis] - mean >= 0) {
          // Safe in place, since firstCount never passes the read position.
          list[firstCount++] = triangle;
        } else {
          second_[secondCount++] = triangle;
        }
      }
      std::copy_n(second_.begin(), secondCount, list.begin() + firstCount);
      if (firstCount != 0 && secondCount != 0) return firstCount;
    }
    // No axis separates the centroids, as when they coincide, so the list is halved by position: 5
    // triangles give 2 and 3.
    return list.size() / 2;
  }

  int32_t Append(const CollisionNode& node) {
    nodes_.push_back(node);
    return int32_t(nodes_.size() - 1);
  }

  const std::vector<Vec3>& vertices_;
  const std::vector<int32_t>& indices_;
  std::vector<CollisionNode>& nodes_;
  std::vector<Vec3> centroids_;
  std::vector<int32_t> list_;
  std::vector<int32_t> second_;  // the second group while a list is split
};

}  // namespace

CollisionMesh::CollisionMesh(const std::vector<Vec3>& vertices, const std::vector<int32_t>& indices)
    : vertices(vertices),
      vertexCount(int32_t(vertices.size())),
      indices(indices),
      indexCount(int32_t(indices.size())) {
  // A tree with n single-triangle leaves has 2n - 1 nodes, so 2n avoids reallocation.
  nodes.reserve(indices.size() / 3 * 2);
  root = TreeBuilder(vertices, indices, nodes).BuildTreeNode();
  BuildWideTree(*this);
}

}  // namespace brennic
