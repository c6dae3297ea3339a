// make_stress_wads DIR: writes the stress archives for the manual runs of
// scripts/stress.sh. degenerate.wad holds real maps whose vertices were
// collapsed onto a few dozen points and rooms of overlapping lines;
// huge.wad a binary map past 65,535 lines and 32,767 vertices, one whose
// GL counts need version 5 lumps and one whose version 2 GL_SEGS and
// blockmap pass the vanilla limits; huge-udmf.wad a UDMF map of 200,000
// lines; tall-room.wad and slivers.wad the two bakes that must fail before
// they trace (a room 30,000 units square and 65,535 high; 2,000 thin
// diagonal sectors).
#include <cstdio>
#include <exception>
#include <string>

#include "support/hostile_maps.h"
#include "support/run_program.h"
#include "support/stress_maps.h"

namespace brennic::test {
namespace {

std::string MapName(int n) {
  char name[16];
  std::snprintf(name, sizeof name, "MAP%02d", n);
  return name;
}

void WriteDegenerate(const std::string& path) {
  WadBuilder wad;
  int n = 1;
  const struct {
    const char* wad;
    const char* map;
    int points;
  } collapsed[] = {{"freedoom2.wad", "MAP01", 40},
                   {"freedoom2.wad", "MAP02", 24},
                   {"freedoom1.wad", "E1M1", 32},
                   {"freedoom1.wad", "E1M4", 60},
                   {"freedm.wad", "MAP01", 40}};
  for (const auto& c : collapsed) {
    WadReader reader(FreedoomWad(c.wad));
    for (int i = 0; i < reader.LumpCount(); ++i) {
      if (reader.EntryName(i) != c.map || !reader.StartsMap(i)) continue;
      std::vector<Lump> lumps = CollapsedVertexMap(reader, i, c.points, 1000 + uint32_t(n));
      lumps[0].name = MapName(n++);
      wad.Add(lumps);
    }
  }
  const struct {
    const char* wad;
    const char* map;
    size_t offset;
  } sidedefVertices[] = {{"freedm.wad", "MAP01", 0},
                         {"freedm.wad", "MAP05", 4},
                         {"freedm.wad", "MAP14", 12},
                         {"freedoom2.wad", "MAP07", 20},
                         {"freedoom1.wad", "E3M2", 2}};
  for (const auto& c : sidedefVertices) {
    WadReader reader(FreedoomWad(c.wad));
    for (int i = 0; i < reader.LumpCount(); ++i) {
      if (reader.EntryName(i) != c.map || !reader.StartsMap(i)) continue;
      std::vector<Lump> lumps = SidedefVertexMap(reader, i, c.offset);
      lumps[0].name = MapName(n++);
      wad.Add(lumps);
    }
  }
  for (int lines : {200, 400, 800})
    wad.Add(OverlappingRoom(lines, 1024, uint32_t(lines)).DoomLumps(MapName(n++)));
  wad.WriteTo(path);
}

}  // namespace
}  // namespace brennic::test

int main(int argc, char** argv) {
  using namespace brennic::test;
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_stress_wads DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  try {
    WriteDegenerate(dir + "/degenerate.wad");
    WadBuilder()
        .Add(RoomGrid(182, 182).DoomLumps("MAP01"))
        .Add(RoomGrid(150, 150).DoomLumps("MAP02"))
        .Add(RoomGrid(100, 100).DoomLumps("MAP03"))
        .WriteTo(dir + "/huge.wad");
    WadBuilder()
        .Add(UdmfFromMap(RoomGrid(316, 316)).Lumps("MAP01"))
        .WriteTo(dir + "/huge-udmf.wad");
    WadBuilder().Add(TallRoom().Lumps()).WriteTo(dir + "/tall-room.wad");
    WadBuilder().Add(SliverSectors(2000).Lumps()).WriteTo(dir + "/slivers.wad");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_stress_wads: %s\n", e.what());
    return 1;
  }
  return 0;
}
