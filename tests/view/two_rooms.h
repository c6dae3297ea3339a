// The two-room map of the picture tests: an L-shaped room, and apart from it
// a square room around a square pillar, so that the drawings must leave the
// L's notch, the gap between the rooms and the pillar empty.
#pragma once

#include <algorithm>
#include <cmath>

#include "support/map_builder.h"

namespace brennic::test {

inline MapBuilder TwoRooms() {
  MapBuilder m;
  m.Polygon({{0, 0}, {0, 256}, {128, 256}, {128, 128}, {256, 128}, {256, 0}});
  int room = m.Room(384, 0, 640, 256);
  // The pillar's walls face out into the square room: its points run the
  // other way round.
  const int pillar[4][2] = {{480, 96}, {544, 96}, {544, 160}, {480, 160}};
  int first = int(m.vertices.size());
  for (const auto& p : pillar) m.Vertex(p[0], p[1]);
  for (int k = 0; k < 4; ++k) m.Line(first + k, first + (k + 1) % 4, m.Side(room));
  return m;
}

inline bool InsideTwoRooms(double x, double y) {
  bool inL = (x > 0 && x < 256 && y > 0 && y < 128) || (x > 0 && x < 128 && y > 0 && y < 256);
  bool inSquare = x > 384 && x < 640 && y > 0 && y < 256;
  bool inPillar = x > 480 && x < 544 && y > 96 && y < 160;
  return inL || (inSquare && !inPillar);
}

// Distance from (x, y) to the nearest line of the map.
inline double DistanceToLines(const MapBuilder& m, double x, double y) {
  double best = 1e30;
  for (const FixtureLine& line : m.lines) {
    const FixtureVertex &a = m.vertices[size_t(line.v1)], &b = m.vertices[size_t(line.v2)];
    double dx = b.x - a.x, dy = b.y - a.y;
    double t = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    best = std::min(best, std::hypot(x - a.x - t * dx, y - a.y - t * dy));
  }
  return best;
}

}  // namespace brennic::test
