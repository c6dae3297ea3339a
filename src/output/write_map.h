// Writes one processed map's lumps, in their final order, to the output.
#pragma once

#include <string>

#include "map/baked_lightmap.h"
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
  const BakedLightmap* lightmap;  // null when the map carries none
};

// Complete maps are rebuilt; incomplete ones are copied through with empty
// node, REJECT and BLOCKMAP lumps (binary) or up to ENDMAP (UDMF), and those
// with bad references lump for lump, unchanged. Fills BlockmapWords and
// RejectTable of a rebuilt binary map.
void WriteMap(const MapWriteContext& context);

// The warning printed after a binary map's BLOCKMAP of `words` 16-bit words
// for a map of `lines` lines; empty when none applies.
std::string BlockmapSizeWarning(size_t words, size_t lines);

// Where a binary map's GL nodes go, decided before any of its lumps is
// written.
struct NodeFormat {
  bool glExtended;  // a stream in SSECTORS rather than separate GL lumps
  bool v5;          // separate GL lumps in version 5 rather than 2
};
NodeFormat ChooseNodeFormat(const MapData& map, const Settings& settings);

}  // namespace brennic
