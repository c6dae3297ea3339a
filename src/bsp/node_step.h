// The node step of a map: builds the GL-friendly tree and stores the
// builder's vertex list and tree in MapData.
#pragma once

#include <string>

#include "map/map_data.h"
#include "map/settings.h"

namespace brennic {

void RunNodeStep(MapData& map, const Settings& settings, const std::string& markerName);

}  // namespace brennic
