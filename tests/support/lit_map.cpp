/*
 * Takes a map from lumps, an open archive or code through the node step and PrepareLighting, and
 * returns it with what the steps printed. The lump and archive routes meet in LightProcessorMap,
 * which also loads the map; LightMapData starts at the node step. The remaining helpers lay out
 * rooms, build the scene mesh and read results back.
 */
#include "support/lit_map.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "bsp/node_step.h"
#include "driver/map_processor.h"
#include "lightmap/prepare_lighting.h"
#include "support/map_builder.h"
#include "support/run_program.h"
#include "support/stream_capture.h"
#include "udmf/key_string_pool.h"

namespace brennic::test {

namespace {

// Captures both streams for the life of the object, even when a step throws.
class OutputCapture {
 public:
  // Ends the captures in the reverse of the order in which the members began them.
  void Take() {
    err = err_.Take();
    out = out_.Take();
  }
  std::string out, err;

 private:
  StreamCapture out_{1};
  StreamCapture err_{2};
};

LitMap LightProcessorMap(WadReader& reader, int marker, Settings& settings) {
  MapProcessor processor(reader, marker);
  OutputCapture capture;
  processor.LoadMap(settings);
  processor.RunNodeStep(settings);
  PrepareLighting(processor.Map);
  capture.Take();
  return {std::move(processor.Map), std::move(capture.out), std::move(capture.err)};
}

}  // namespace

// Needs at least one sector and one more x than sectors. With xs {0, 256, 512} and two sectors it
// makes six vertices and seven lines: two end walls, a top and a bottom wall for each room, and
// one join. Walls run clockwise, so their front sides face into the rooms.
RoomRow RoomsInARow(const std::vector<int>& xs, const std::vector<FixtureSector>& sectors) {
  RoomRow r;
  std::vector<int> bottom, top;
  for (int x : xs) {
    bottom.push_back(r.m.Vertex(x, 0));
    top.push_back(r.m.Vertex(x, 256));
  }
  for (const FixtureSector& s : sectors) r.sectors.push_back(r.m.Sector(s));
  auto wall = [&](int v1, int v2, int sector) {
    int side = r.m.Side(sector);
    r.m.Line(v1, v2, side);
    r.roomWalls.push_back(side);
  };
  size_t n = sectors.size();
  wall(bottom[0], top[0], r.sectors[0]);
  for (size_t i = 0; i < n; ++i) {
    wall(top[i], top[i + 1], r.sectors[i]);
    wall(bottom[i + 1], bottom[i], r.sectors[i]);
    if (i + 1 < n) {
      int front = r.m.Side(r.sectors[i], "-"), back = r.m.Side(r.sectors[i + 1], "-");
      r.joins.push_back(r.m.Line(top[i + 1], bottom[i + 1], front, back));
      r.joinFront.push_back(front);
      r.joinBack.push_back(back);
    }
  }
  wall(top[n], bottom[n], r.sectors[n - 1]);
  return r;
}

LitMap LightLumps(const std::vector<Lump>& lumps, Settings settings, int marker) {
  // Declared before the reader so that the folder is destroyed after it.
  TempDir dir;
  WadBuilder().Add(lumps).WriteTo(dir.File("in.wad"));
  WadReader reader(dir.File("in.wad"));
  return LightProcessorMap(reader, marker, settings);
}

LitMap LightArchiveMap(WadReader& reader, int marker, Settings settings) {
  return LightProcessorMap(reader, marker, settings);
}

LitMap LightFreedoomMap(const std::string& wadName, const std::string& mapName) {
  WadReader reader(FreedoomWad(wadName));
  // The first matching marker wins, and the name must match exactly, case included.
  for (int i = 0; i < reader.LumpCount(); ++i)
    if (reader.StartsMap(i) && reader.EntryName(i) == mapName) return LightArchiveMap(reader, i);
  throw std::runtime_error("no " + mapName + " in " + wadName);
}

LitMap LightMapData(MapData map, Settings settings) {
  LitMap lit{std::move(map), {}, {}};
  OutputCapture capture;
  RunNodeStep(lit.map, settings, "MAP01");
  PrepareLighting(lit.map);
  capture.Take();
  lit.out = std::move(capture.out);
  lit.err = std::move(capture.err);
  return lit;
}

UdmfPair KeptPair(const std::string& key, const std::string& value) {
  return {KeyPool().Add(key), KeyPool().Add(value)};
}

LitScene BuildScene(const MapData& map) {
  StdoutCapture capture;
  std::unique_ptr<SceneMesh> scene = BuildSceneMesh(map);
  return {std::move(scene), capture.Take()};
}

bool TexelGridIsFinite(const Surface& s) {
  auto finite = [](Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
  };
  return s.texelWidth > 0 && s.texelHeight > 0 && finite(s.worldOrigin) && finite(s.stepU) &&
         finite(s.stepV) && finite(s.projU) && finite(s.projV);
}

// A label counts only at the start of the text or after a newline or carriage return, so a match
// inside a longer label is passed over. A label with no number after it gives 0, as atoi does.
int ConsoleCount(const std::string& out, const std::string& label) {
  size_t at = 0;
  while ((at = out.find(label, at)) != std::string::npos) {
    if (at == 0 || out[at - 1] == '\n' || out[at - 1] == '\r')
      return std::atoi(out.c_str() + at + label.size());
    at += label.size();
  }
  return -1;
}

}  // namespace brennic::test
