// The node builder on every map of the installed Freedoom WADs, each tree
// checked geometrically against its map.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bsp/node_step.h"
#include "support/fixture_map.h"
#include "support/node_checks.h"
#include "support/run_program.h"
#include "wad/bytes.h"
#include "wad/wad_reader.h"

namespace brennic::test {
namespace {

// STAND-IN: a minimal Doom-layout reader of the five map lumps, only for
// these tests, with the zero-length lines dropped as the cleanup does. To be
// replaced by the real LoadMap (binary loader and cleanup) once the branches
// are merged.
MapData LoadDoomMapStandIn(WadReader& wad, int marker) {
  MapData map;
  auto lump = [&](const char* name) {
    int i = wad.LocateMapLump(name, marker);
    return i < 0 ? std::vector<uint8_t>() : wad.ReadLump(i);
  };
  std::vector<uint8_t> data = lump("THINGS");
  for (size_t p = 0; p + 10 <= data.size(); p += 10) {
    Thing t;
    t.x = Fixed(uint32_t(ReadS16(&data[p])) << 16);
    t.y = Fixed(uint32_t(ReadS16(&data[p + 2])) << 16);
    t.angle = ReadS16(&data[p + 4]);
    t.type = ReadS16(&data[p + 6]);
    t.flags = ReadS16(&data[p + 8]);
    map.ThingList.push_back(t);
  }
  data = lump("VERTEXES");
  for (size_t p = 0; p + 4 <= data.size(); p += 4) {
    map.VertexList.push_back(
        {Fixed(uint32_t(ReadS16(&data[p])) << 16), Fixed(uint32_t(ReadS16(&data[p + 2])) << 16), 0});
  }
  data = lump("LINEDEFS");
  for (size_t p = 0; p + 14 <= data.size(); p += 14) {
    Linedef l;
    l.v1 = ReadU16(&data[p]);
    l.v2 = ReadU16(&data[p + 2]);
    l.flags = ReadS16(&data[p + 4]);
    l.args[0] = ReadS16(&data[p + 6]);
    l.args[1] = ReadS16(&data[p + 8]);
    l.sidefront = ReadU16(&data[p + 10]) == 65535 ? -1 : ReadU16(&data[p + 10]);
    l.sideback = ReadU16(&data[p + 12]) == 65535 ? -1 : ReadU16(&data[p + 12]);
    const Vertex& a = map.VertexList.at(size_t(l.v1));
    const Vertex& b = map.VertexList.at(size_t(l.v2));
    if (a.x == b.x && a.y == b.y) continue;
    map.LineList.push_back(l);
  }
  data = lump("SIDEDEFS");
  for (size_t p = 0; p + 30 <= data.size(); p += 30) {
    Sidedef s;
    uint16_t sector = ReadU16(&data[p + 28]);
    s.sector = sector == 65535 ? -1 : sector;
    map.SideList.push_back(s);
  }
  data = lump("SECTORS");
  for (size_t p = 0; p + 26 <= data.size(); p += 26) map.SectorList.push_back(Sector());
  map.LoadedSectorCount = int32_t(map.SectorList.size());
  ComputeBounds(map);
  return map;
}

struct WadSummary {
  int maps = 0;
  int failedMaps = 0;
  int gapSegs = 0;
  int unpairedSegs = 0;
  int forcedPairLeaves = 0;
};

WadSummary CheckWad(const std::string& name) {
  WadSummary summary;
  std::string path = FreedoomWad(name);
  if (path.empty()) return summary;
  WadReader wad(path);
  Settings settings;
  settings.showWarnings = true;
  for (int i = 0; i < wad.LumpCount(); ++i) {
    if (!wad.StartsMap(i)) continue;
    const std::string mapName = wad.EntryName(i);
    MapData map = LoadDoomMapStandIn(wad, i);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    RunNodeStep(map, settings, mapName);
    std::string out = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    int unclosed = 0;
    for (size_t p = out.find("Unclosed subsector"); p != std::string::npos;
         p = out.find("Unclosed subsector", p + 1))
      ++unclosed;
    NodeCheckResult result = NodeChecks(map);
    ++summary.maps;
    summary.gapSegs += unclosed;
    summary.forcedPairLeaves += result.forcedPairLeaves;
    summary.unpairedSegs += result.unpairedSegs;
    if (!result.Passed()) ++summary.failedMaps;
    EXPECT_TRUE(result.Passed()) << name << " " << mapName << ": " << result.Summary();
    EXPECT_LE(unclosed, result.unpairedSegs) << name << " " << mapName;
  }
  std::printf("%s: maps=%d failed=%d gapSegs=%d unpairedSegs=%d forcedPairLeaves=%d\n",
              name.c_str(), summary.maps, summary.failedMaps, summary.gapSegs,
              summary.unpairedSegs, summary.forcedPairLeaves);
  return summary;
}

class FreedoomNodes : public testing::TestWithParam<const char*> {};

TEST_P(FreedoomNodes, EveryMapPassesTheNodeChecks) {
  WadSummary summary = CheckWad(GetParam());
  EXPECT_GT(summary.maps, 0);
  EXPECT_EQ(summary.failedMaps, 0);
}

INSTANTIATE_TEST_SUITE_P(Wads, FreedoomNodes,
                         testing::Values("freedoom1.wad", "freedoom2.wad", "freedm.wad"));

}  // namespace
}  // namespace brennic::test
