// Maps made ready for the bake in-process, for the scene, light-model and
// bake tests: loaded (from fixture lumps or a real archive) or taken as a
// MapData made in code, given their GL node set by the node step, and
// prepared for lighting (sky ceilings, side lines, 3D floors, lights).
//
//   LitMap lit = LightLumps(UdmfFromMap(builder).Lumps());
//   LitScene scene = BuildScene(lit.map);
//
// A MapData made in code (ToMapData of a MapBuilder, then sloped planes,
// sector ids or light keys set by hand) skips loading and cleanup; its keys
// must be made with KeptPair so that their texts outlive the test.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lightmap/scene_mesh.h"
#include "map/map_data.h"
#include "map/settings.h"
#include "support/map_builder.h"
#include "support/wad_builder.h"
#include "wad/wad_reader.h"

namespace brennic::test {

// Rooms side by side along x, y from 0 to 256, between the boundaries `xs`
// (one more than the sectors): each room has walls of its own on three sides
// and is joined to the next by a two-sided line at their common x, running
// from (x, 256) to (x, 0), whose front side faces the room on the left. The
// joins' sides have no textures.
struct RoomRow {
  MapBuilder m;
  std::vector<int> sectors;
  std::vector<int> joins;                // line indices
  std::vector<int> joinFront, joinBack;  // side indices
  std::vector<int> roomWalls;            // side indices of the one-sided walls
};
RoomRow RoomsInARow(const std::vector<int>& xs, const std::vector<FixtureSector>& sectors);

struct LitMap {
  MapData map;
  std::string out;  // standard output of the steps, PrepareLighting's light counts last
  std::string err;  // standard error: the node builder's progress line
};

// LoadMap (with cleanup), the node step and PrepareLighting on the map whose
// marker is lump `marker` of `lumps` (MapBuilder::DoomLumps or HexenLumps,
// UdmfBuilder::Lumps).
LitMap LightLumps(const std::vector<Lump>& lumps, Settings settings = {}, int marker = 0);
// The same for the map at `marker` of an open archive, such as a Freedoom WAD.
LitMap LightArchiveMap(WadReader& reader, int marker, Settings settings = {});
// The same for the map named `mapName` of a Freedoom archive (FreedoomWad);
// throws when the archive has no such map.
LitMap LightFreedoomMap(const std::string& wadName, const std::string& mapName);
// The node step and PrepareLighting on a map made in code.
LitMap LightMapData(MapData map, Settings settings = {});

// A kept UDMF pair whose texts live in the process-wide key pool, as the
// reader's do; string values keep their quotation marks.
UdmfPair KeptPair(const std::string& key, const std::string& value);

struct LitScene {
  std::unique_ptr<SceneMesh> scene;
  std::string out;  // what BuildSceneMesh printed
};
// BuildSceneMesh on a lit map, its console lines captured.
LitScene BuildScene(const MapData& map);

// Whether a laid-out surface's texel grid has positive sizes and finite
// origin, steps and projections.
bool TexelGridIsFinite(const Surface& surface);

// The number in the console line that starts with `label` (such as
// "Side surfaces: "), -1 when no line has it.
int ConsoleCount(const std::string& out, const std::string& label);

}  // namespace brennic::test
