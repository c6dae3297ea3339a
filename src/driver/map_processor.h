// One map's trip through the pipeline: load, nodes, lightmap, write. A
// processor lives for one map and owns everything the map owns.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "lightmap/lightmap_baker.h"
#include "map/map_data.h"
#include "map/settings.h"
#include "wad/wad_reader.h"
#include "wad/wad_writer.h"

namespace brennic {

class MapProcessor {
 public:
  MapProcessor(WadReader& reader, int markerIndex) : Reader(reader), MarkerIndex(markerIndex) {}

  void LoadMap(const Settings& settings);
  void RunNodeStep(const Settings& settings);
  void RunLightmapStep(const Settings& settings);
  void WriteMap(WadWriter& writer, const Settings& settings);

  MapData Map;
  WadReader& Reader;
  int MarkerIndex;
  bool NodeStepDone = false;
  bool LightmapStepDone = false;
  std::unique_ptr<LightmapBaker> Baker;  // made by the lightmap step
  ThreadBudget* Budget = nullptr;        // the bake's threads, when maps share them
  // Whether the bake's result is kept; unset, the map's format decides
  // (only UDMF maps carry a LIGHTMAP). Tests set it to compare a binary
  // map's dropped bake with its full one.
  std::optional<bool> KeepBake;
};

}  // namespace brennic
