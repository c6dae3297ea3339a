// Reads back the separate GL node lumps (GL_VERT, GL_SEGS, GL_SSECT,
// GL_NODES) of version 2 or 5 into the plain records of the GL tree.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "map/map_data.h"
#include "output/gl_tree_decoder.h"

namespace brennic {

struct GLLumpBytes {
  std::span<const uint8_t> vert, segs, ssect, nodes;
};

// `mapVertices` are the map's own vertices, exactly those of its VERTEXES
// lump: the GL lumps number theirs after them. The version comes from the
// GL_VERT signature. Malformed input raises "GL lumps: <reason>" as a
// runtime error.
DecodedGLTree DecodeGLLumps(const GLLumpBytes& lumps, std::span<const Vertex> mapVertices);

// The version-2 GL_SSECT and GL_NODES layouts alone, which the classic
// SSECTORS and NODES share; references are left to the caller to check.
std::vector<Subsector> DecodeSubsectorsV2(std::span<const uint8_t> lump, const std::string& what);
std::vector<Node> DecodeNodesV2(std::span<const uint8_t> lump, const std::string& what);

}  // namespace brennic
