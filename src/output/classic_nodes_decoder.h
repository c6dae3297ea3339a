// Reads back the classic node lumps (SEGS, SSECTORS, NODES) with the
// VERTEXES lump they index.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "map/map_data.h"
#include "output/classic_nodes.h"

namespace brennic {

struct ClassicLumpBytes {
  std::span<const uint8_t> segs, subsectors, nodes;
};

struct DecodedClassicNodes {
  std::vector<Vertex> vertices;  // the whole VERTEXES lump, the added vertices included
  std::vector<ClassicSeg> segs;
  std::vector<Subsector> subsectors;
  std::vector<Node> nodes;  // children carry kSubsectorBit as in the GL tree
};

// `vertices` are those of the VERTEXES lump. Malformed input, or a
// reference outside its array, raises "classic nodes: <reason>" as a
// runtime error.
DecodedClassicNodes DecodeClassicNodes(const ClassicLumpBytes& lumps,
                                       std::span<const Vertex> vertices);

}  // namespace brennic
