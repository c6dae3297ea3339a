// Sloped sector planes that a map draws without plane keys: vertex heights
// on triangular UDMF sectors and the line special Plane_Align. Runs once the
// map is loaded and cleaned up, before anything reads the planes.
#pragma once

#include "map/map_data.h"

namespace brennic {

// Replaces the flat floor and ceiling planes that a vertex height or a
// Plane_Align line slopes. A plane whose four UDMF keys were all given is
// kept; where a triangle's vertex heights and a Plane_Align line both slope
// one plane, the vertex heights win.
void ApplySectorSlopes(MapData& map);

}  // namespace brennic
