// Describes small maps in code and encodes them as binary map lumps.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "map/map_data.h"
#include "map/settings.h"
#include "support/stream_capture.h"
#include "support/wad_builder.h"

namespace brennic::test {

struct FixtureVertex {
  int x, y;
};
struct FixtureLine {
  int v1, v2;
  int front = -1, back = -1;
  int flags = 1;
  int special = 0;
  std::array<int, 5> args{};  // Doom layout: args[0] special, args[1] tag
};
struct FixtureSide {
  int sector = 0;
  std::string top = "-", bottom = "-", mid = "STARTAN2";
  int xoff = 0, yoff = 0;
};
struct FixtureSector {
  int floor = 0, ceiling = 128;
  std::string floorpic = "FLOOR4_8", ceilingpic = "CEIL3_5";
  int light = 160, special = 0, tag = 0;
};
struct FixtureThing {
  int x, y, angle = 0, type = 1, flags = 7;
  int tid = 0, z = 0, special = 0;
  std::array<int, 5> args{};
};

class MapBuilder {
 public:
  using V = FixtureVertex;
  using L = FixtureLine;
  using S = FixtureSide;
  using Sec = FixtureSector;
  using T = FixtureThing;

  int Vertex(int x, int y);
  int Side(int sector, std::string mid = "STARTAN2");
  int Sector(Sec sector = {});
  int Line(int v1, int v2, int front, int back = -1);
  int Thing(T thing);
  // A closed polygon of one-sided lines facing inward (points clockwise, y up),
  // all in one new sector; returns the sector.
  int Polygon(const std::vector<std::pair<int, int>>& points, Sec sector = {});
  int Room(int x1, int y1, int x2, int y2, Sec sector = {});

  std::vector<V> vertices;
  std::vector<L> lines;
  std::vector<S> sides;
  std::vector<Sec> sectors;
  std::vector<T> things;

  // Marker, THINGS, LINEDEFS, SIDEDEFS, VERTEXES, SECTORS (Doom layout), or
  // with BEHAVIOR appended (Hexen layout).
  std::vector<Lump> DoomLumps(const std::string& marker = "MAP01") const;
  std::vector<Lump> HexenLumps(const std::string& marker = "MAP01") const;

  Bytes ThingsLump(bool hexen) const;
  Bytes LinedefsLump(bool hexen) const;
  Bytes SidedefsLump() const;
  Bytes VertexesLump() const;
  Bytes SectorsLump() const;
};

// A fixture map run through the program's steps in-process, with what they
// printed to standard output.
struct LoadedMap {
  MapData map;
  std::string out;
};
struct WrittenMap {
  MapData map;  // as WriteMap left it (BlockmapWords, RejectTable filled)
  std::string out;
  ReadWad wad;  // the lumps WriteMap wrote
};

// Writes `lumps` to a temporary WAD and runs LoadMap on the map whose marker
// is lump `marker`.
LoadedMap LoadFixture(const std::vector<Lump>& lumps, const Settings& settings = {},
                      int marker = 0);
// Runs LoadMap, the node step, the coarsest lightmap bake and WriteMap into
// a fresh archive; `out` holds what they printed, the bake's lines left out.
// `afterNodeStep` may change the map before it is written (to stand in for
// what a node step leaves, such as split vertices).
WrittenMap WriteFixture(const std::vector<Lump>& lumps, Settings settings = {}, int marker = 0,
                        const std::function<void(MapData&)>& afterNodeStep = {});

// The names of the lumps of an archive, in order.
std::vector<std::string> LumpNames(const ReadWad& wad);

}  // namespace brennic::test
