// Writes one processed map's lumps, in their final order, to the output.
#pragma once

#include <string>

#include "map/map_data.h"
#include "map/settings.h"
#include "wad/wad_reader.h"
#include "wad/wad_writer.h"

namespace brennic {

struct MapWriteContext {
  MapData& map;
  WadReader& reader;
  int markerIndex;
  WadWriter& writer;
  const Settings& settings;
  bool lightmapStepDone;
};

void WriteMap(const MapWriteContext& context);

}  // namespace brennic
