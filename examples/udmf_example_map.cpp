// The example's lit UDMF map: vertices, lines, sides, sectors and things
// written as key/value blocks, in the order map editors write them.
#include "udmf_example_map.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using Keys = std::vector<std::pair<std::string, std::string>>;

struct Block {
  const char* kind;
  Keys keys;
};

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }
std::string Int(int value) { return std::to_string(value); }
// Coordinates are written as the floats UDMF gives them.
std::string Coordinate(int value) { return std::to_string(value) + ".0"; }

struct Side {
  int sector = 0;
  std::string upper = "-", lower = "-", middle = "-";
};

class TextMapBuilder {
 public:
  int Vertex(int x, int y) {
    vertices_.push_back({"vertex", {{"x", Coordinate(x)}, {"y", Coordinate(y)}}});
    return int(vertices_.size()) - 1;
  }

  int Sector(Keys keys) {
    sectors_.push_back({"sector", std::move(keys)});
    return int(sectors_.size()) - 1;
  }

  // A one-sided wall seen from its right side (walking from v1 to v2).
  void Wall(int v1, int v2, int sector, const std::string& texture, const Keys& extra = {}) {
    Side front;
    front.sector = sector;
    front.middle = texture;
    AddLine(v1, v2, {{"blocking", "true"}}, front, nullptr, extra);
  }

  // A two-sided line; `front` lies on its right side.
  void Opening(int v1, int v2, const Side& front, const Side& back) {
    AddLine(v1, v2, {{"twosided", "true"}}, front, &back, {});
  }

  void Thing(Keys keys) {
    // Editors write the flags that put a thing in every game mode and skill.
    for (const char* flag :
         {"skill1", "skill2", "skill3", "skill4", "skill5", "single", "coop", "dm"})
      keys.emplace_back(flag, "true");
    things_.push_back({"thing", std::move(keys)});
  }

  std::string Text(const std::string& nameSpace) const {
    std::string text = "namespace = " + Quoted(nameSpace) + ";\n";
    for (const auto* list : {&things_, &vertices_, &lines_, &sides_, &sectors_}) {
      for (const Block& block : *list) {
        text += std::string(block.kind) + "\n{\n";
        for (const auto& [key, value] : block.keys) text += key + " = " + value + ";\n";
        text += "}\n\n";
      }
    }
    return text;
  }

 private:
  int AddSide(const Side& side) {
    Keys keys{{"sector", Int(side.sector)}};
    if (side.upper != "-") keys.emplace_back("texturetop", Quoted(side.upper));
    if (side.lower != "-") keys.emplace_back("texturebottom", Quoted(side.lower));
    if (side.middle != "-") keys.emplace_back("texturemiddle", Quoted(side.middle));
    sides_.push_back({"sidedef", std::move(keys)});
    return int(sides_.size()) - 1;
  }

  void AddLine(int v1, int v2, const Keys& flags, const Side& front, const Side* back,
               const Keys& extra) {
    Keys keys{{"v1", Int(v1)}, {"v2", Int(v2)}, {"sidefront", Int(AddSide(front))}};
    if (back) keys.emplace_back("sideback", Int(AddSide(*back)));
    keys.insert(keys.end(), flags.begin(), flags.end());
    keys.insert(keys.end(), extra.begin(), extra.end());
    lines_.push_back({"linedef", std::move(keys)});
  }

  std::vector<Block> things_, vertices_, lines_, sides_, sectors_;
};

Keys Flats(int floor, int ceiling, const char* floorFlat, const char* ceilingFlat, int light) {
  return {{"heightfloor", Int(floor)},
          {"heightceiling", Int(ceiling)},
          {"texturefloor", Quoted(floorFlat)},
          {"textureceiling", Quoted(ceilingFlat)},
          {"lightlevel", Int(light)}};
}

Keys With(Keys keys, const Keys& more) {
  keys.insert(keys.end(), more.begin(), more.end());
  return keys;
}

Side Facing(int sector, const char* upper = "-", const char* lower = "-") {
  Side side;
  side.sector = sector;
  side.upper = upper;
  side.lower = lower;
  return side;
}

constexpr int kSlabTag = 1;
constexpr int kPlayerStart = 1;
// Any thing with light keys is a light; these are the usual editor numbers
// of point and spot lights.
constexpr int kPointLight = 9800, kSpotLight = 9840;

// Rooms are laid out along x (y up); walls run clockwise around a room, so
// their right side faces in.
TextMapBuilder BuildMap() {
  TextMapBuilder m;
  const int hall = m.Sector(Flats(0, 128, "FLOOR4_8", "CEIL3_5", 176));
  const int court = m.Sector(Flats(0, 192, "FLOOR7_1", "F_SKY1", 192));
  // The yard's floor rises from 0 at x 512 to 64 at x 768: -x/4 + z + 128 = 0.
  const int yard =
      m.Sector(With(Flats(0, 256, "RROCK19", "F_SKY1", 208), {{"floorplane_a", "-0.25"},
                                                              {"floorplane_b", "0.0"},
                                                              {"floorplane_c", "1.0"},
                                                              {"floorplane_d", "128.0"}}));
  // The part of the hall under the floating slab.
  const int dais = m.Sector(With(Flats(0, 128, "FLAT14", "CEIL3_5", 176), {{"id", Int(kSlabTag)}}));
  const int pit = m.Sector(
      With(Flats(-8, 192, "NUKAGE1", "F_SKY1", 224), {{"lightcolorfloor", "4259648"},  // 0x40FF40
                                                      {"lightintensityfloor", "1.0"},
                                                      {"lightdistancefloor", "96.0"}}));
  // The slab's control sector: its floor and ceiling are the slab's bottom and top.
  const int slab = m.Sector(Flats(56, 72, "FLAT20", "FLAT20", 160));

  // The hall, 256 x 256, with a glowing panel in its west wall.
  const int a0 = m.Vertex(0, 0), a1 = m.Vertex(0, 96), a2 = m.Vertex(0, 160), a3 = m.Vertex(0, 256),
            a4 = m.Vertex(256, 256), a5 = m.Vertex(256, 0);
  m.Wall(a0, a1, hall, "STARTAN3");
  m.Wall(a1, a2, hall, "LITE5",
         {{"lightcolor", "8454143"},  // 0x80FFFF
          {"lightintensity", "1.0"},
          {"lightdistance", "128.0"}});
  m.Wall(a2, a3, hall, "STARTAN3");
  m.Wall(a3, a4, hall, "STARTAN3");
  m.Wall(a5, a0, hall, "STARTAN3");
  // The court's sky is higher than the hall's ceiling: an upper wall above the opening.
  m.Opening(a4, a5, Facing(hall), Facing(court, "STARTAN3"));

  // The court, east of the hall. The yard's sky is higher still; the wall
  // between the two skies has no texture and lets the sun in.
  const int b0 = m.Vertex(512, 256), b1 = m.Vertex(512, 0);
  m.Wall(a4, b0, court, "STONE2");
  m.Wall(b1, a5, court, "STONE2");
  m.Opening(b0, b1, Facing(court), Facing(yard));

  // The sloped yard.
  const int c0 = m.Vertex(768, 256), c1 = m.Vertex(768, 0);
  m.Wall(b0, c0, yard, "BROWN1");
  m.Wall(c0, c1, yard, "BROWN1");
  m.Wall(c1, b1, yard, "BROWN1");

  const int d0 = m.Vertex(96, 96), d1 = m.Vertex(96, 160), d2 = m.Vertex(160, 160),
            d3 = m.Vertex(160, 96);
  for (auto [v1, v2] : {std::pair{d0, d1}, {d1, d2}, {d2, d3}, {d3, d0}})
    m.Opening(v1, v2, Facing(dais), Facing(hall));

  // The nukage pit, one step down in the court.
  const int p0 = m.Vertex(352, 96), p1 = m.Vertex(352, 160), p2 = m.Vertex(416, 160),
            p3 = m.Vertex(416, 96);
  for (auto [v1, v2] : {std::pair{p0, p1}, {p1, p2}, {p2, p3}, {p3, p0}})
    m.Opening(v1, v2, Facing(pit, "-", "NUKEDGE1"), Facing(court));

  // Off to the side, south of the hall: the control sector. Its first line
  // makes the 3D floor (special 160: tag, solid, alpha) in the sectors tagged
  // kSlabTag.
  const int s0 = m.Vertex(0, -192), s1 = m.Vertex(0, -128), s2 = m.Vertex(64, -128),
            s3 = m.Vertex(64, -192);
  m.Wall(s0, s1, slab, "STONE2",
         {{"special", "160"}, {"arg0", Int(kSlabTag)}, {"arg1", "1"}, {"arg3", "1"}});
  m.Wall(s1, s2, slab, "STONE2");
  m.Wall(s2, s3, slab, "STONE2");
  m.Wall(s3, s0, slab, "STONE2");

  m.Thing(
      {{"x", Coordinate(48)}, {"y", Coordinate(128)}, {"angle", "0"}, {"type", Int(kPlayerStart)}});
  m.Thing({{"x", Coordinate(200)},
           {"y", Coordinate(200)},
           {"height", "96"},
           {"type", Int(kPointLight)},
           {"lightcolor", "16744448"},  // 0xFF8000
           {"lightintensity", "1.5"},
           {"lightdistance", "256.0"}});
  // Over the pit's north edge, aimed south and down at the pit.
  m.Thing({{"x", Coordinate(384)},
           {"y", Coordinate(232)},
           {"height", "160"},
           {"angle", "0"},
           {"pitch", "60"},
           {"type", Int(kSpotLight)},
           {"lightcolor", "16777184"},  // 0xFFFFE0
           {"lightintensity", "2.0"},
           {"lightdistance", "320.0"},
           {"lightinnerangle", "20.0"},
           {"lightouterangle", "35.0"}});
  m.Thing({{"x", Coordinate(704)},
           {"y", Coordinate(128)},
           {"height", "112"},
           {"type", Int(kPointLight)},
           {"lightcolor", "4227327"},  // 0x4080FF
           {"lightintensity", "1.0"},
           {"lightdistance", "320.0"}});
  return m;
}

}  // namespace

std::string UdmfExampleTextMap(const std::string& nameSpace) { return BuildMap().Text(nameSpace); }
