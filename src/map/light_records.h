// The light sources that the lighting preparation collects from the UDMF keys
// of things, lines and sectors. Records refer to the map's records by index.
#pragma once

#include <cstdint>

namespace brennic {

struct ThingLight {
  int32_t thing = -1;  // ThingList index; its angle and pitch aim a spot light
  float x = 0, y = 0;  // integer map position of the thing
  float red = 0, green = 0, blue = 0;
  float intensity = 0;
  float innerAngleCos = -1;  // never smaller than outerAngleCos
  float outerAngleCos = -1;  // -1: a point light
  float height = 0;          // above the floor of its sector
  float radius = 0;
  bool ceilingRelative = false;
  int32_t sector = -1;     // SectorList index, -1 none
  int32_t subsector = -1;  // GLLeafList index
};

struct SurfaceLight {
  float distance = 0;
  float intensity = 0;
  float red = 0, green = 0, blue = 0;
};

}  // namespace brennic
