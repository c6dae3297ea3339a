// Reads back an extended ("XGLN", "XGL2", "XGL3") or compressed ("ZGLN",
// "ZGL2", "ZGL3") GL node stream into the plain records of the GL tree.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "map/map_data.h"
#include "output/gl_tree_decoder.h"

namespace brennic {

// The body after the magic, inflated for the compressed forms.
std::vector<uint8_t> GLStreamBody(std::span<const uint8_t> lump);

// `mapVertices` gives the positions of the map's own vertices (decoded
// VERTEXES, or the MapData's list); it must hold at least as many as the
// stream names. Each seg's end is rebuilt from the loop order of its
// subsector, each subsector's firstSeg from the counts before it.
// Malformed input raises "GL node stream: <reason>" as a runtime error.
DecodedGLTree DecodeGLNodeStream(std::span<const uint8_t> lump,
                                 std::span<const Vertex> mapVertices);

}  // namespace brennic
