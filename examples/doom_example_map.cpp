// The example's Doom-format map: two rooms joined by a door, a pillar in the
// first room, a raised dais in the second, a few things; node lumps absent,
// as a map editor leaves them before the nodes are built.
#include "doom_example_map.h"

#include <cstring>
#include <string>
#include <vector>

#include "wad/bytes.h"

namespace {

struct Side {
  std::string upper = "-", lower = "-", middle = "-";
  int sector = 0;
};

struct Line {
  int v1, v2;
  int flags;
  int special;
  Side front;
  bool twoSided = false;
  Side back;
};

struct Sector {
  int floor, ceiling;
  const char* floorFlat;
  const char* ceilingFlat;
  int light;
};

struct Thing {
  int x, y, angle, type, flags;
};

constexpr int kImpassable = 1, kTwoSided = 4, kLowerUnpegged = 16;
constexpr int kDoorSpecial = 1;  // DR: open, wait, close; repeatable

class ExampleMap {
 public:
  int Vertex(int x, int y) {
    vertices_.push_back({x, y});
    return int(vertices_.size()) - 1;
  }
  int AddSector(Sector s) {
    sectors_.push_back(s);
    return int(sectors_.size()) - 1;
  }
  // A wall seen from its right side (walking from v1 to v2).
  void Wall(int v1, int v2, int sector, const char* texture = "STARTAN3", int flags = 0) {
    Side front;
    front.middle = texture;
    front.sector = sector;
    lines_.push_back({v1, v2, kImpassable | flags, 0, front, false, {}});
  }
  void TwoSided(int v1, int v2, Side front, Side back, int special = 0) {
    lines_.push_back({v1, v2, kTwoSided, special, front, true, back});
  }
  void AddThing(Thing t) { things_.push_back(t); }

  void Write(brennic::WadWriter& wad, const std::string& marker) const {
    wad.StoreLump(marker, nullptr, 0);
    wad.StoreLump("THINGS", ThingsLump());
    wad.StoreLump("LINEDEFS", LinedefsLump());
    wad.StoreLump("SIDEDEFS", SidedefsLump());
    wad.StoreLump("VERTEXES", VertexesLump());
    wad.StoreLump("SECTORS", SectorsLump());
  }

 private:
  static void Name8(brennic::ByteSink& sink, const std::string& name) {
    char field[8] = {};
    std::memcpy(field, name.data(), name.size() < 8 ? name.size() : 8);
    sink.Bytes(field, 8);
  }

  std::vector<uint8_t> ThingsLump() const {
    brennic::ByteSink s;
    for (const Thing& t : things_)
      s.U16(uint16_t(t.x))
          .U16(uint16_t(t.y))
          .U16(uint16_t(t.angle))
          .U16(uint16_t(t.type))
          .U16(uint16_t(t.flags));
    return s.bytes;
  }

  // Sides are numbered in line order: a line's front, then its back.
  std::vector<uint8_t> LinedefsLump() const {
    brennic::ByteSink s;
    int side = 0;
    for (const Line& l : lines_) {
      int front = side++;
      int back = l.twoSided ? side++ : 0xFFFF;
      s.U16(uint16_t(l.v1)).U16(uint16_t(l.v2)).U16(uint16_t(l.flags)).U16(uint16_t(l.special));
      s.U16(0).U16(uint16_t(front)).U16(uint16_t(back));
    }
    return s.bytes;
  }

  std::vector<uint8_t> SidedefsLump() const {
    brennic::ByteSink s;
    auto put = [&](const Side& side) {
      s.U16(0).U16(0);
      Name8(s, side.upper);
      Name8(s, side.lower);
      Name8(s, side.middle);
      s.U16(uint16_t(side.sector));
    };
    for (const Line& l : lines_) {
      put(l.front);
      if (l.twoSided) put(l.back);
    }
    return s.bytes;
  }

  std::vector<uint8_t> VertexesLump() const {
    brennic::ByteSink s;
    for (auto [x, y] : vertices_) s.U16(uint16_t(x)).U16(uint16_t(y));
    return s.bytes;
  }

  std::vector<uint8_t> SectorsLump() const {
    brennic::ByteSink s;
    for (const Sector& sec : sectors_) {
      s.U16(uint16_t(sec.floor)).U16(uint16_t(sec.ceiling));
      Name8(s, sec.floorFlat);
      Name8(s, sec.ceilingFlat);
      s.U16(uint16_t(sec.light)).U16(0).U16(0);
    }
    return s.bytes;
  }

  struct Point {
    int x, y;
  };
  std::vector<Point> vertices_;
  std::vector<Line> lines_;
  std::vector<Sector> sectors_;
  std::vector<Thing> things_;
};

// Walls run clockwise around a room (y up), so their right side faces in.
ExampleMap BuildExampleMap() {
  ExampleMap m;
  const int hall = m.AddSector({0, 128, "FLOOR4_8", "CEIL3_5", 192});
  const int door = m.AddSector({0, 0, "FLAT20", "FLAT20", 160});
  const int hall2 = m.AddSector({0, 160, "FLOOR7_1", "CEIL1_1", 160});
  const int dais = m.AddSector({24, 160, "FLAT14", "CEIL1_1", 208});

  // First room, 384 x 384, with the doorway in its east wall at y 160..224.
  int a0 = m.Vertex(0, 0), a1 = m.Vertex(0, 384), a2 = m.Vertex(384, 384);
  int a3 = m.Vertex(384, 224), a4 = m.Vertex(384, 160), a5 = m.Vertex(384, 0);
  // Second room, east of a 16-unit door, with its doorway at the same height.
  int b0 = m.Vertex(400, 64), b1 = m.Vertex(400, 160), b2 = m.Vertex(400, 224);
  int b3 = m.Vertex(400, 320), b4 = m.Vertex(720, 320), b5 = m.Vertex(720, 64);

  m.Wall(a0, a1, hall);
  m.Wall(a1, a2, hall);
  m.Wall(a2, a3, hall);
  m.Wall(a4, a5, hall);
  m.Wall(a5, a0, hall);

  m.Wall(b0, b1, hall2);
  m.Wall(b2, b3, hall2);
  m.Wall(b3, b4, hall2);
  m.Wall(b4, b5, hall2);
  m.Wall(b5, b0, hall2);

  // The door: a closed sector between the rooms, its faces opening it.
  Side doorFace;
  doorFace.upper = "BIGDOOR2";
  Side doorInside;
  doorInside.sector = door;
  doorFace.sector = hall;
  m.TwoSided(a3, a4, doorFace, doorInside, kDoorSpecial);
  doorFace.sector = hall2;
  m.TwoSided(b1, b2, doorFace, doorInside, kDoorSpecial);
  m.Wall(b1, a4, door, "DOORTRAK", kLowerUnpegged);
  m.Wall(a3, b2, door, "DOORTRAK", kLowerUnpegged);

  // A square pillar in the first room; its walls face outward.
  int p0 = m.Vertex(160, 160), p1 = m.Vertex(224, 160), p2 = m.Vertex(224, 224),
      p3 = m.Vertex(160, 224);
  m.Wall(p0, p1, hall, "STONE2");
  m.Wall(p1, p2, hall, "STONE2");
  m.Wall(p2, p3, hall, "STONE2");
  m.Wall(p3, p0, hall, "STONE2");

  // A raised dais in the second room, one step up.
  int d0 = m.Vertex(560, 144), d1 = m.Vertex(640, 144), d2 = m.Vertex(640, 240),
      d3 = m.Vertex(560, 240);
  Side step;
  step.lower = "STEP6";
  step.sector = hall2;
  Side top;
  top.sector = dais;
  m.TwoSided(d0, d1, step, top);
  m.TwoSided(d1, d2, step, top);
  m.TwoSided(d2, d3, step, top);
  m.TwoSided(d3, d0, step, top);

  const int allSkills = 7;
  m.AddThing({64, 192, 0, 1, allSkills});       // player 1 start
  m.AddThing({96, 320, 270, 2, allSkills});     // player 2 start
  m.AddThing({640, 288, 180, 11, allSkills});   // deathmatch start
  m.AddThing({300, 80, 90, 2001, allSkills});   // shotgun
  m.AddThing({300, 300, 0, 2011, allSkills});   // stimpack
  m.AddThing({600, 192, 0, 48, allSkills});     // tall technical column on the dais
  m.AddThing({680, 96, 180, 3001, allSkills});  // imp
  m.AddThing({680, 288, 180, 3001, 6});         // imp, not on the easy skills
  return m;
}

}  // namespace

void WriteDoomExampleMap(brennic::WadWriter& wad, const std::string& marker) {
  BuildExampleMap().Write(wad, marker);
}
