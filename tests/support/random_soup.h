// Triangle soups and a seeded random source for the ray-query tests: random
// triangles, and grid rooms whose shared edges, corners and coplanar quads
// make the ties and grazing hits that maps are full of.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "map/vec3.h"

namespace brennic::test {

struct Soup {
  std::vector<Vec3> vertices;
  std::vector<int32_t> indices;
  // Points inside rooms, where the bake's rays start; empty for soups.
  std::vector<Vec3> interior;

  void Triangle(Vec3 a, Vec3 b, Vec3 c);
  void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d);
  int32_t TriangleCount() const { return int32_t(indices.size() / 3); }
};

class Random {
 public:
  explicit Random(uint32_t seed) : engine_(seed) {}
  float Uniform(float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(engine_);
  }
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine_); }
  Vec3 InBox(Vec3 lo, Vec3 hi) {
    return {Uniform(lo.x, hi.x), Uniform(lo.y, hi.y), Uniform(lo.z, hi.z)};
  }
  Vec3 Direction();  // a unit vector

 private:
  std::mt19937 engine_;
};

// `count` triangles with centres in [lo, hi] and corners up to `size` away.
Soup RandomTriangles(Random& random, int count, Vec3 lo, Vec3 hi, float size);

// `count` closed boxes of quads on a grid of 8 × `scale` units, every third
// with a diagonal wall.
Soup GridRooms(Random& random, int count, float scale);

}  // namespace brennic::test
