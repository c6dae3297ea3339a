// Builds the BLOCKMAP lump's words from a map's vertices and lines: a grid
// of 128 x 128 blocks over the bounding box, each block listing every line
// that touches it, identical lists stored once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "map/map_data.h"

namespace brennic {

// Line numbers are 16-bit and 0xFFFF ends a list, so a map with more lines
// than this has no BLOCKMAP.
inline constexpr size_t kMaxBlockmapLines = 65535;

// Reads VertexList, LineList and LowX..HighY. Empty when the map has no
// vertices or more than kMaxBlockmapLines lines.
std::vector<uint16_t> BuildBlockmap(const MapData& map);

}  // namespace brennic
