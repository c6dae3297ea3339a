// The four steps of a map, each handing over to the subsystem that owns it.
#include "driver/map_processor.h"

#include <cstdio>

#include "base/console.h"
#include "bsp/node_step.h"
#include "lightmap/prepare_lighting.h"
#include "map/binary_map.h"
#include "map/cleanup.h"
#include "map/references.h"
#include "map/sector_slopes.h"
#include "output/write_map.h"
#include "udmf/text_map.h"

namespace brennic {

void MapProcessor::LoadMap(const Settings& settings) {
  ConsolePrintf("----%s----\n", Reader.EntryName(MarkerIndex).c_str());
  Map.FromTextMap = Reader.StartsUdmfMap(MarkerIndex);
  if (Map.FromTextMap) {
    Map.HexenSpecials = false;
    ReadTextMap(Map, Reader, MarkerIndex);
  } else {
    LoadBinaryMap(Map, Reader, MarkerIndex);
  }
  // Every loaded vertex is the map's own until the node step welds them
  // and sets the count anew.
  Map.MapVertexCount = int32_t(Map.VertexList.size());
  if (!Map.IsComplete()) {
    ConsolePrintf("   Map is incomplete\n");
    return;
  }
  std::string badReference = FindBadReference(Map);
  if (!badReference.empty()) {
    ConsolePuts(badReference.c_str());
    Map.BadReferences = true;
    return;
  }
  CleanupMap(Map, settings);
  ApplySectorSlopes(Map);
}

void MapProcessor::RunNodeStep(const Settings& settings) {
  NodeStepDone = true;
  brennic::RunNodeStep(Map, settings, Reader.EntryName(MarkerIndex));
}

namespace {

// A text map is where a mapper puts light keys; with none of them and no
// sky, the bake is certain to come out black.
void WarnIfNothingLights(const MapData& map, const std::string& name) {
  if (!map.FromTextMap || !map.ThingLights.empty() || !map.SurfaceLights.empty()) return;
  for (const Sector& sector : map.SectorList)
    if (sector.skyCeiling) return;
  ConsoleErrorPrintf("brennic: %s: no light source and no sky; its lightmap is black\n",
                     name.c_str());
}

}  // namespace

// Every map with nodes is baked; only UDMF maps carry the result, so a
// binary map's bake is a dropped one, which prints the same lines without
// computing the light. A map that is copied unchanged is not baked.
void MapProcessor::RunLightmapStep(const Settings& settings) {
  if (!NodeStepDone || Map.CopiedThrough()) return;
  PrepareLighting(Map, Reader.EntryName(MarkerIndex));
  WarnIfNothingLights(Map, Reader.EntryName(MarkerIndex));
  Baker = std::make_unique<LightmapBaker>();
  Baker->keepResult = KeepBake.value_or(Map.FromTextMap);
  Baker->Bake(Map, settings, Budget);
  LightmapStepDone = true;
}

void MapProcessor::WriteMap(WadWriter& writer, const Settings& settings) {
  const BakedLightmap* kept = Baker && Baker->keepResult ? &Baker->Result() : nullptr;
  brennic::WriteMap({Map, Reader, MarkerIndex, writer, settings, kept});
}

}  // namespace brennic
