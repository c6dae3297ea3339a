// Reads back one map of an archive that brennic wrote: its records (binary
// lumps or TEXTMAP), its GL tree (the node stream in SSECTORS or ZNODES, or
// the GL_ lump set after the map) and its LIGHTMAP, each with the decoder of
// its format.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "map/map_data.h"
#include "output/classic_nodes_decoder.h"
#include "output/gl_tree_decoder.h"
#include "output/lightmap_decoder.h"
#include "wad/wad_reader.h"

namespace brennic {

struct DecodedOutputMap {
  std::string name;      // the marker's
  bool textMap = false;  // a UDMF map: records from TEXTMAP, tree from ZNODES
  // VertexList, LineList, SideList, SectorList and ThingList as written.
  MapData records;
  // Where the tree came from: "SSECTORS", "ZNODES" or "GL lumps"; empty when
  // the map holds none.
  std::string treeSource;
  DecodedGLTree tree;
  // The classic SEGS, SSECTORS and NODES of a binary map, when SEGS is not
  // empty; the GL tree then comes from the GL lumps.
  std::optional<DecodedClassicNodes> classic;
  std::vector<uint8_t> blockmap;  // the written BLOCKMAP lump (binary maps)
  std::string decodeError;  // what the records' or tree's decoder raised; the tree is then empty
  // Only UDMF maps carry one.
  std::optional<DecodedLightmap> lightmap;
  std::string lightmapError;  // what DecodeLightmap raised; `lightmap` is then empty
};

// The map whose marker is lump `marker` and whose lumps end before `end`
// (WadReader::EndOfMap). Decoder failures are kept in the record, not
// raised; a lump that cannot be read from the file raises.
DecodedOutputMap DecodeOutputMap(WadReader& reader, int marker, int end);

// Every map of the archive at `path`, in directory order.
std::vector<DecodedOutputMap> DecodeOutputMaps(const std::string& path);

}  // namespace brennic
