/*
 * Builds maps meant to strain the program, either by damaging the vertices of a real map or by
 * drawing new geometry through MapBuilder. The two damaging functions copy the map's lumps with
 * MapLumps and rewrite only the VERTEXES bytes, keeping their length so that line records still
 * refer to existing vertices. The other two produce a room crowded with overlapping lines and a
 * large regular grid of rooms.
 */
#include "support/stress_maps.h"

#include <algorithm>
#include <random>
#include <stdexcept>

#include "wad/bytes.h"

namespace brennic::test {

namespace {

// The marker comes first with empty data; EndOfMap is taken as one past the map's last lump.
std::vector<Lump> MapLumps(WadReader& reader, int marker) {
  std::vector<Lump> lumps{{reader.EntryName(marker), {}}};
  for (int i = marker + 1; i < reader.EndOfMap(marker); ++i)
    lumps.push_back({reader.EntryName(i), reader.ReadLump(i)});
  return lumps;
}

Lump& Find(std::vector<Lump>& lumps, const char* name) {
  for (Lump& lump : lumps)
    if (lump.name == name) return lump;
  throw std::runtime_error(std::string("the map has no ") + name);
}

}  // namespace

std::vector<Lump> CollapsedVertexMap(WadReader& reader, int marker, int points, uint32_t seed) {
  std::vector<Lump> lumps = MapLumps(reader, marker);
  for (Lump& lump : lumps) {
    // A lump without one whole vertex is skipped, as the bounds below would keep their extreme
    // starting values.
    if (lump.name != "VERTEXES" || lump.data.size() < 4) continue;
    const size_t count = lump.data.size() / 4;
    int lowX = INT32_MAX, lowY = INT32_MAX, highX = INT32_MIN, highY = INT32_MIN;
    for (size_t v = 0; v < count; ++v) {
      const int x = ReadS16(&lump.data[v * 4]), y = ReadS16(&lump.data[v * 4 + 2]);
      lowX = std::min(lowX, x), highX = std::max(highX, x);
      lowY = std::min(lowY, y), highY = std::max(highY, y);
    }
    // Raw generator output only, so that every standard library draws the same map.
    std::mt19937 random(seed);
    std::vector<std::pair<int, int>> chosen;
    // The + 1 makes the upper bound reachable: with x from 0 to 256 the remainder is taken by 257
    // and gives 0 to 256. `points` must be above zero, being a divisor itself further down.
    for (int k = 0; k < points; ++k)
      chosen.emplace_back(lowX + int(random() % uint32_t(highX - lowX + 1)),
                          lowY + int(random() % uint32_t(highY - lowY + 1)));
    for (size_t v = 0; v < count; ++v) {
      const auto [x, y] = chosen[random() % uint32_t(points)];
      PutU16(&lump.data[v * 4], uint16_t(x));
      PutU16(&lump.data[v * 4 + 2], uint16_t(y));
    }
  }
  return lumps;
}

std::vector<Lump> SidedefVertexMap(WadReader& reader, int marker, size_t offset) {
  std::vector<Lump> lumps = MapLumps(reader, marker);
  // A copy of the sidedefs but a reference to the vertices, so the writes go into the returned
  // lumps. The source index wraps: with 60 bytes and offset 58, the first three bytes come from
  // 58, 59 and 0. SIDEDEFS must therefore not be empty.
  const Bytes sides = Find(lumps, "SIDEDEFS").data;
  Bytes& vertices = Find(lumps, "VERTEXES").data;
  for (size_t k = 0; k < vertices.size(); ++k) vertices[k] = sides[(offset + k) % sides.size()];
  return lumps;
}

MapBuilder OverlappingRoom(int lines, int size, uint32_t seed) {
  MapBuilder m;
  const int room = m.Room(0, 0, size, size);
  std::mt19937 random(seed);
  // Keeps points at least 8 units inside the walls: size 256 gives 8 to 247. `size` must be above
  // 16.
  auto coordinate = [&] { return 8 + int(random() % uint32_t(size - 16)); };
  std::vector<int> shared;
  for (int k = 0; k < 12; ++k) shared.push_back(m.Vertex(coordinate(), coordinate()));
  struct Base {
    int x1, y1, x2, y2;
  };
  std::vector<Base> bases;
  for (int k = 0; k < 5; ++k)
    bases.push_back({coordinate(), coordinate(), coordinate(), coordinate()});
  for (int n = 0; n < lines; ++n) {
    const Base& b = bases[random() % bases.size()];
    int v1, v2;
    switch (random() % 3) {
      case 0:  // a copy of a base line
        v1 = m.Vertex(b.x1, b.y1);
        v2 = m.Vertex(b.x2, b.y2);
        break;
      case 1: {  // a piece of one, its ends rounded to whole units
        const int f = int(random() % 1000), g = int(random() % 1000);
        // Multiplying before dividing matters, since f / 1000 alone would be 0. With x1 = 10, x2 =
        // 15 and f = 500 the result is 10 + 2500 / 1000 = 12, so pieces can lie slightly off their
        // base line.
        v1 = m.Vertex(b.x1 + (b.x2 - b.x1) * f / 1000, b.y1 + (b.y2 - b.y1) * f / 1000);
        v2 = m.Vertex(b.x1 + (b.x2 - b.x1) * g / 1000, b.y1 + (b.y2 - b.y1) * g / 1000);
        break;
      }
      default:  // between two shared points
        v1 = shared[random() % shared.size()];
        v2 = shared[random() % shared.size()];
    }
    m.Line(v1, v2, m.Side(room), m.Side(room));
  }
  m.Thing({size / 2, size / 2});
  return m;
}

MapBuilder RoomGrid(int rows, int columns, int roomSize) {
  MapBuilder m;
  // Matches the order in which the loop below adds vertices, row by row with columns + 1 in each:
  // for 182 columns, row 1 starts at 183.
  auto vertex = [&](int row, int column) { return row * (columns + 1) + column; };
  for (int row = 0; row <= rows; ++row)
    for (int column = 0; column <= columns; ++column) m.Vertex(column * roomSize, row * roomSize);
  // One side per room, shared by every line facing it, so that the side
  // numbers stay within 16 bits.
  auto room = [&](int row, int column) { return row * columns + column; };
  // Side r belongs to sector r, so a room number serves as both. At 182 x 182 that makes 33,124
  // sides, where one per facing line would need 132,496. Heights vary with r: room 7 gets floor 16
  // and ceiling 136.
  for (int r = 0; r < rows * columns; ++r) {
    m.Sector({8 * (r % 5), 128 + 8 * (r % 3)});
    m.Side(r);
  }
  for (int row = 0; row <= rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      // West to east the front is the south side.
      const int a = vertex(row, column), b = vertex(row, column + 1);
      // On the southern edge the only room lies north, so the line is drawn from east to west to
      // turn its front inwards.
      if (row == 0)
        m.Line(b, a, room(0, column));
      else if (row == rows)
        m.Line(a, b, room(rows - 1, column));
      else
        m.Line(a, b, room(row - 1, column), room(row, column));
    }
  }
  for (int column = 0; column <= columns; ++column) {
    for (int row = 0; row < rows; ++row) {
      // South to north the front is the east side.
      const int a = vertex(row, column), b = vertex(row + 1, column);
      // The eastern edge is likewise reversed, because its only room lies to the west.
      if (column == columns)
        m.Line(b, a, room(row, columns - 1));
      else if (column == 0)
        m.Line(a, b, room(row, 0));
      else
        m.Line(a, b, room(row, column), room(row, column - 1));
    }
  }
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column)
      m.Thing({column * roomSize + roomSize / 2, row * roomSize + roomSize / 2, 0,
               row == 0 && column == 0 ? 1 : 2014});
  return m;
}

}  // namespace brennic::test
