/*
 * Builds index and vertex lists for triangle soups from a seeded random source. Each triangle gets
 * three vertices of its own, so corners shared in space are repeated in the list.
 */
#include "support/random_soup.h"

#include <cmath>

namespace brennic::test {

void Soup::Triangle(Vec3 a, Vec3 b, Vec3 c) {
  for (Vec3 v : {a, b, c}) {
    indices.push_back(int32_t(vertices.size()));
    vertices.push_back(v);
  }
}

void Soup::Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
  Triangle(a, b, c);
  Triangle(a, c, d);
}

Vec3 Random::Direction() {
  // Points outside the unit ball are drawn again, as scaling the cube's corners inwards would
  // favour the diagonals. Very short vectors are dropped too, before the division by their length.
  for (;;) {
    Vec3 v = InBox({-1, -1, -1}, {1, 1, 1});
    float s = LengthSquared(v);
    if (s > 0.01f && s <= 1) return v * (1 / std::sqrt(s));
  }
}

Soup RandomTriangles(Random& random, int count, Vec3 lo, Vec3 hi, float size) {
  Soup soup;
  for (int i = 0; i < count; ++i) {
    const Vec3 centre = random.InBox(lo, hi);
    const float s = random.Uniform(1, size);
    auto corner = [&] { return centre + random.InBox({-s, -s, -s}, {s, s, s}); };
    // Separate declarators are evaluated in order. As arguments of one call the corners could be
    // drawn in any order, and a seed would no longer fix the soup.
    const Vec3 a = corner(), b = corner(), c = corner();
    soup.Triangle(a, b, c);
  }
  return soup;
}

Soup GridRooms(Random& random, int count, float scale) {
  Soup soup;
  for (int i = 0; i < count; ++i) {
    // With scale 1 a room starts at 0 to 800 in x and is 8 to 240 wide; the lower bound of 1 for
    // sizes keeps a box from being flat.
    auto grid = [&](int lo, int hi) { return scale * float(8 * random.Int(lo, hi)); };
    float x0 = grid(0, 100), y0 = grid(0, 100), z0 = grid(0, 40);
    float x1 = x0 + grid(1, 30), y1 = y0 + grid(1, 30), z1 = z0 + grid(1, 20);
    soup.Quad({x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0});
    soup.Quad({x0, y0, z1}, {x0, y1, z1}, {x1, y1, z1}, {x1, y0, z1});
    soup.Quad({x0, y0, z0}, {x0, y0, z1}, {x1, y0, z1}, {x1, y0, z0});
    soup.Quad({x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1});
    soup.Quad({x0, y0, z0}, {x0, y1, z0}, {x0, y1, z1}, {x0, y0, z1});
    soup.Quad({x1, y0, z0}, {x1, y0, z1}, {x1, y1, z1}, {x1, y1, z0});
    if (i % 3 == 0) soup.Quad({x0, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y0, z1});
  }
  return soup;
}

}  // namespace brennic::test
