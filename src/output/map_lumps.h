// Encoders of the binary map lumps the writer rebuilds, in the layouts the
// loader reads (Doom, or Hexen when HexenSpecials is set).
#pragma once

#include <cstdint>
#include <vector>

#include "map/map_data.h"

namespace brennic {

std::vector<uint8_t> EncodeLinedefs(const MapData& map);
std::vector<uint8_t> EncodeSidedefs(const MapData& map);
// The map's own vertices: the first MapVertexCount entries of VertexList.
std::vector<uint8_t> EncodeVertexes(const MapData& map);
std::vector<uint8_t> EncodeSectors(const MapData& map);
std::vector<uint8_t> EncodeBlockmap(const std::vector<uint16_t>& words);

// How many vertices VERTEXES holds: MapVertexCount, never more than exist.
size_t MapVertexTotal(const MapData& map);

}  // namespace brennic
