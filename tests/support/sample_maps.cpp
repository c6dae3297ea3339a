/*
 * Builds two small maps in memory through a MapBuilder and returns them by value, so that a test
 * can change its own copy. Corners come first, then lines that refer to them by number and take
 * sides that name a sector. Order matters, because sectors, sides and lines are referred to by the
 * position in which they were added.
 */
#include "support/sample_maps.h"

#include <cstdio>

namespace brennic::test {

MapBuilder ThreeRooms() {
  MapBuilder m;
  m.Room(0, 0, 512, 512);
  m.Room(640, 0, 1024, 384, {16, 144});
  m.Room(0, 640, 384, 1024, {-8, 120});
  int door = m.Sector({0, 0});
  // The first room is sector 0 and the second sector 1, so the literals 0 and 1 in the lines below
  // name the rooms west and east of the door.
  int hall = 0;
  int a = m.Vertex(512, 192), b = m.Vertex(512, 320), c = m.Vertex(640, 320),
      d = m.Vertex(640, 192);
  m.Line(a, b, m.Side(door), m.Side(hall));
  m.Line(b, c, m.Side(door));
  m.Line(c, d, m.Side(door), m.Side(1));
  m.Line(d, a, m.Side(door));
  m.Polygon({{200, 200}, {300, 200}, {300, 300}, {200, 300}}, {0, 128});
  m.Thing({64, 64});
  m.Thing({700, 100, 90, 3001});
  m.Thing({100, 700, 180, 3000});
  return m;
}

MapBuilder PolyobjectMap() {
  MapBuilder m;
  m.Side(0);  // unused: pruning drops it and renumbers every other side
  int outer = m.Room(0, 0, 1024, 1024);
  int container = m.Sector({.floor = 8});
  int c0 = m.Vertex(611, 526), c1 = m.Vertex(675, 462), c2 = m.Vertex(611, 398),
      c3 = m.Vertex(547, 462);
  // These corners run clockwise, which puts the inside of the diamond on the front of each line.
  // The pillar and the polyobject run the other way, so their fronts face outward.
  for (auto [from, to] : {std::pair{c0, c1}, {c1, c2}, {c2, c3}, {c3, c0}}) {
    int front = m.Side(container), back = m.Side(outer);
    m.Line(from, to, front, back);
  }
  int p0 = m.Vertex(611, 917), p1 = m.Vertex(633, 917), p2 = m.Vertex(633, 943),
      p3 = m.Vertex(611, 943);
  for (auto [from, to] : {std::pair{p0, p1}, {p1, p2}, {p2, p3}, {p3, p0}})
    m.Line(from, to, m.Side(outer));
  int storage = m.Room(2000, 0, 2256, 256);
  // Must be taken before the loop adds lines: it is the index that the line from s0 to s1 will
  // get.
  int first = int(m.lines.size());
  int s0 = m.Vertex(2064, 64), s1 = m.Vertex(2128, 64), s2 = m.Vertex(2128, 128),
      s3 = m.Vertex(2064, 128);
  for (auto [from, to] : {std::pair{s0, s1}, {s1, s2}, {s2, s3}, {s3, s0}})
    m.Line(from, to, m.Side(storage));
  m.lines[size_t(first)].special = 1;  // Polyobj_StartLine, polyobject 1
  m.lines[size_t(first)].args = {1, 0, 0, 0, 0};
  m.Thing({.x = 64, .y = 64, .type = 1});
  // The anchor is at the middle of the polyobject's square and the spawn spot at the middle of the
  // diamond. Angle 1 on both matches args[0] of the start line.
  m.Thing({.x = 2096, .y = 96, .angle = 1, .type = 3000});  // anchor
  m.Thing({.x = 611, .y = 462, .angle = 1, .type = 3001});  // spawn spot
  for (size_t i = 0; i < m.sides.size(); ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "S%zu", i);
    m.sides[i].mid = name;
  }
  return m;
}

}  // namespace brennic::test
