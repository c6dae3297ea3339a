// The lighting preparation of a map: sky ceilings, side-to-line links, 3D
// floors, and the thing, side and flat lights read from the kept UDMF keys.
#include "lightmap/prepare_lighting.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "wad/console.h"
#include "lightmap/map_lookups.h"

namespace brennic {

namespace {

// Turns the light keys of things, lines and sectors into light records, after the sky ceilings,
// control sectors and side-to-line links they and the surface builder rely on are set. The three
// collectors parse through ReadLightKeys and drop any set that is not Valid. Side and flat lights
// share map.SurfaceLights and are referred to by index, with -1 for none, while thing lights have
// their own list. CollectSideLights depends on the side.line values that PrepareLighting's line
// loop writes, so that loop has to run first.
constexpr int32_t k3DFloorSpecial = 160;
constexpr double kLightPi = 3.1415927410125732;  // pi rounded to float

bool SameKey(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // tolower is undefined for negative values, hence the cast for bytes above 127.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// The values are pool texts without a terminator; the C conversions need one.
int32_t ReadAtoi(std::string_view value) {
  // Base 10 only: "16711680" gives 0xFF0000, while "0xFF0000" stops at the x and gives 0, which
  // Valid() rejects as a colour.
  std::string text(value);
  return int32_t(std::strtol(text.c_str(), nullptr, 10));
}

double ReadAtof(std::string_view value) {
  std::string text(value);
  return std::strtod(text.c_str(), nullptr);
}

// Takes degrees: "60" gives about 0.5, and text without a number reads as 0 degrees and gives 1.
float AngleCosine(std::string_view value) {
  double degrees = ReadAtof(value);
  return float(std::cos(degrees * kLightPi / 180.0));
}

// What one set of light keys (lightcolor, lightintensity, lightdistance with
// an optional suffix) says, starting from the defaults.
struct LightKeys {
  int32_t colour = 0xFFFFFF;
  float intensity = 1.0f;
  float distance = 0.0f;
  // -1 is the cosine of 180 degrees, so without angle keys the cone spans all directions.
  float innerCos = -1.0f;
  float outerCos = -1.0f;

  // Distance starts at 0, so a set without a positive lightdistance is no light, whatever its
  // other keys say.
  bool Valid() const { return distance > 0 && intensity > 0 && colour != 0; }
  float Red() const { return float((colour >> 16) & 255) / 255.0f; }
  float Green() const { return float((colour >> 8) & 255) / 255.0f; }
  float Blue() const { return float(colour & 255) / 255.0f; }
};

// Later pairs override earlier ones, so the walk keeps the last of each key.
LightKeys ReadLightKeys(const std::vector<UdmfPair>& keys, std::string_view suffix,
                        bool withCone) {
  LightKeys light;
  std::string colourKey = "lightcolor" + std::string(suffix);
  std::string intensityKey = "lightintensity" + std::string(suffix);
  std::string distanceKey = "lightdistance" + std::string(suffix);
  for (const UdmfPair& pair : keys) {
    if (SameKey(pair.key, colourKey)) {
      light.colour = ReadAtoi(pair.value);
    } else if (SameKey(pair.key, intensityKey)) {
      light.intensity = float(ReadAtof(pair.value));
    } else if (SameKey(pair.key, distanceKey)) {
      light.distance = float(ReadAtof(pair.value));
    } else if (withCone && SameKey(pair.key, "lightinnerangle")) {
      light.innerCos = AngleCosine(pair.value);
    } else if (withCone && SameKey(pair.key, "lightouterangle")) {
      light.outerCos = AngleCosine(pair.value);
    }
  }
  return light;
}

int32_t AppendSurfaceLight(MapData& map, const LightKeys& light) {
  map.SurfaceLights.push_back(
      {light.distance, light.intensity, light.Red(), light.Green(), light.Blue()});
  // The index of the record just added; the first light gets 0.
  return int32_t(map.SurfaceLights.size() - 1);
}

bool IsSkyFlat(const char (&name)[8]) {
  // An eight-character name such as F_SKY001 fills the field and leaves no terminator, so the
  // length has to be bounded.
  std::string_view flat(name, strnlen(name, 8));
  return flat == "F_SKY001" || flat == "F_SKY1" || flat == "F_SKY";
}

bool ValidSide(const MapData& map, int32_t side) {
  return side >= 0 && size_t(side) < map.SideList.size();
}

// A 3D floor's line names its control sector by its front side; without one
// (or with a side of no sector) there is nothing to control.
void Link3DFloor(MapData& map, const Linedef& line) {
  if (line.special != k3DFloorSpecial || line.args[3] <= 0) return;
  int32_t control = FrontSector(map, line.sidefront);
  if (control < 0) return;
  // The surface builder makes no walls or flats for a flagged sector's own area; its planes appear
  // only through floors3D.
  map.SectorList[size_t(control)].controlSector3D = true;
  for (Sector& sector : map.SectorList) {
    // args[0] is matched against all ids of a sector, so one line can give the same control sector
    // to many sectors.
    if (std::find(sector.ids.begin(), sector.ids.end(), line.args[0]) != sector.ids.end())
      sector.floors3D.push_back(control);
  }
}

void CollectThingLights(MapData& map) {
  for (size_t i = 0; i < map.ThingList.size(); ++i) {
    const Thing& thing = map.ThingList[i];
    if (thing.keys.empty()) continue;
    LightKeys keys = ReadLightKeys(thing.keys, "", true);
    if (!keys.Valid()) continue;
    // Drops the 16 fraction bits: 1605632 (24.5 * 65536) becomes 24.
    int32_t x = thing.x >> 16, y = thing.y >> 16;
    int32_t subsector = FindSubsector(map, x, y);
    int32_t sector = SubsectorSector(map, subsector);
    // Outside the map there is no floor to stand the light on.
    if (sector < 0) continue;
    ThingLight light;
    light.thing = int32_t(i);
    light.x = float(x);
    light.y = float(y);
    light.red = keys.Red();
    light.green = keys.Green();
    light.blue = keys.Blue();
    light.intensity = keys.intensity;
    // A larger cosine is a smaller angle, so the maximum keeps the inner cone within the outer:
    // inner 60 and outer 30 degrees give 0.5 and 0.866, and both become 0.866.
    light.innerAngleCos = std::max(keys.innerCos, keys.outerCos);
    light.outerAngleCos = keys.outerCos;
    light.height = thing.height;
    light.radius = keys.distance;
    light.ceilingRelative = false;
    light.sector = sector;
    light.subsector = subsector;
    map.ThingLights.push_back(light);
  }
  ConsolePrintf("Thing lights: %i\n", int(map.ThingLights.size()));
}

void CollectSideLights(MapData& map) {
  for (Sidedef& side : map.SideList) {
    // Reset before the early exits, so that a side without a line or keys ends up with no light.
    side.surfaceLight = -1;
    if (side.line < 0) continue;
    const Linedef& line = map.LineList[size_t(side.line)];
    if (line.keys.empty()) continue;
    LightKeys keys = ReadLightKeys(line.keys, "", false);
    if (keys.Valid()) side.surfaceLight = AppendSurfaceLight(map, keys);
  }
}

void CollectFlatLights(MapData& map) {
  for (Sector& sector : map.SectorList) {
    sector.floorLight = -1;
    sector.ceilingLight = -1;
    // The suffix makes the keys lightcolorfloor and so on; a sector without keys keeps distance 0
    // and fails Valid().
    LightKeys floor = ReadLightKeys(sector.keys, "floor", false);
    if (floor.Valid()) sector.floorLight = AppendSurfaceLight(map, floor);
    LightKeys ceiling = ReadLightKeys(sector.keys, "ceiling", false);
    if (ceiling.Valid()) sector.ceilingLight = AppendSurfaceLight(map, ceiling);
  }
}

}  // namespace

void PrepareLighting(MapData& map) {
  for (Sector& sector : map.SectorList) sector.skyCeiling = IsSkyFlat(sector.ceilingpic);
  // Cleared ahead of the line loop, because Link3DFloor may flag any sector from any line.
  for (Sector& sector : map.SectorList) sector.controlSector3D = false;
  for (Sidedef& side : map.SideList) side.line = -1;
  for (size_t i = 0; i < map.LineList.size(); ++i) {
    const Linedef& line = map.LineList[i];
    // If several lines name the same side, the last one wins.
    if (ValidSide(map, line.sidefront)) map.SideList[size_t(line.sidefront)].line = int32_t(i);
    if (ValidSide(map, line.sideback)) map.SideList[size_t(line.sideback)].line = int32_t(i);
    Link3DFloor(map, line);
  }
  CollectLights(map);
}

void CollectLights(MapData& map) {
  CollectThingLights(map);
  CollectSideLights(map);
  CollectFlatLights(map);
  ConsolePrintf("Surface lights: %i\n", int(map.SurfaceLights.size()));
}

}  // namespace brennic
