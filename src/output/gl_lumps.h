// The separate GL node lumps (GL_<map>, GL_VERT, GL_SEGS, GL_SSECT,
// GL_NODES) in version 2 or version 5, written after a binary map.
#pragma once

#include <string>

#include "map/map_data.h"
#include "wad/wad_writer.h"

namespace brennic {

void WriteGLLumps(const MapData& map, WadWriter& writer, const std::string& markerName, bool v5);

// The version-2 subsector and node encoders, under the name given: the
// classic SSECTORS and NODES share their layout.
void WriteGLSubsectorsV2(WadWriter& writer, const char* name, const Subsector* leaves,
                         size_t count);
void WriteGLNodesV2(WadWriter& writer, const char* name, const Node* nodes, size_t count);

// "GL_" and the first five characters of the map's marker name.
std::string GLMarkerName(const std::string& markerName);

}  // namespace brennic
