// Checks that every index a line or side holds names an existing record.
#pragma once

#include <string>

#include "map/map_data.h"

namespace brennic {

// The message for the first line (vertex, then side indices) or, failing
// that, the first side a line uses whose sector index names no record;
// empty when all do. -1 ("none") is fine for side and sector indices, never
// for vertices.
std::string FindBadReference(const MapData& map);

}  // namespace brennic
