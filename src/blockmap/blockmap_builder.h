// Builds the BLOCKMAP lump's words from a map's vertices and lines.
#pragma once

#include <cstdint>
#include <vector>

#include "map/map_data.h"

namespace brennic {

std::vector<uint16_t> BuildBlockmap(const MapData& map);

}  // namespace brennic
