// The separate GL node lumps (GL_<map>, GL_VERT, GL_SEGS, GL_SSECT,
// GL_NODES) in version 2 or version 5, written after a binary map.
#pragma once

#include <string>

#include "map/map_data.h"
#include "wad/wad_writer.h"

namespace brennic {

void WriteGLLumps(const MapData& map, WadWriter& writer, const std::string& markerName, bool v5);

// "GL_" and the first five characters of the map's marker name.
std::string GLMarkerName(const std::string& markerName);

}  // namespace brennic
