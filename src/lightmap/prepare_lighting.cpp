// The lighting preparation of a map: sky ceilings, side-to-line links, 3D
// floors, and the thing, side and flat lights read from the kept UDMF keys.
#include "lightmap/prepare_lighting.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "base/console.h"
#include "base/text.h"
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
  float innerCos = -1.0f;
  float outerCos = -1.0f;
  // False when a key read as infinity or NaN (or a distance whose doubled
  // reach overflows): such a light would fill the lightmap with NaN.
  bool finite = true;

  bool Valid() const { return finite && distance > 0 && intensity > 0 && colour != 0; }
  float Red() const { return float((colour >> 16) & 255) / 255.0f; }
  float Green() const { return float((colour >> 8) & 255) / 255.0f; }
  float Blue() const { return float(colour & 255) / 255.0f; }
};

// Later pairs override earlier ones, so the walk keeps the last of each key.
LightKeys ReadLightKeys(const std::vector<UdmfPair>& keys, std::string_view suffix, bool withCone) {
  LightKeys light;
  std::string colourKey = "lightcolor" + std::string(suffix);
  std::string intensityKey = "lightintensity" + std::string(suffix);
  std::string distanceKey = "lightdistance" + std::string(suffix);
  for (const UdmfPair& pair : keys) {
    if (EqualsNoCase(pair.key, colourKey)) {
      light.colour = ReadAtoi(pair.value);
    } else if (EqualsNoCase(pair.key, intensityKey)) {
      light.intensity = float(ReadAtof(pair.value));
    } else if (EqualsNoCase(pair.key, distanceKey)) {
      light.distance = float(ReadAtof(pair.value));
    } else if (withCone && EqualsNoCase(pair.key, "lightinnerangle")) {
      light.innerCos = AngleCosine(pair.value);
    } else if (withCone && EqualsNoCase(pair.key, "lightouterangle")) {
      light.outerCos = AngleCosine(pair.value);
    }
  }
  light.finite = std::isfinite(light.intensity) && std::isfinite(2.0f * light.distance) &&
                 std::isfinite(light.innerCos) && std::isfinite(light.outerCos);
  return light;
}

int32_t AppendSurfaceLight(MapData& map, const LightKeys& light) {
  map.SurfaceLights.push_back(
      {light.distance, light.intensity, light.Red(), light.Green(), light.Blue()});
  // The index of the record just added; the first light gets 0.
  return int32_t(map.SurfaceLights.size() - 1);
}

// One line on standard error for a key that the bake cannot use.
void Warn(std::string_view mapName, const std::string& what) {
  if (mapName.empty())
    ConsoleErrorPrintf("brennic: %s\n", what.c_str());
  else
    ConsoleErrorPrintf("brennic: %.*s: %s\n", int(mapName.size()), mapName.data(), what.c_str());
}

// A plane the bake can trust: finite, with a normal, rising at most
// kSteepestRise units per unit of run (|c| >= |n| / kSteepestRise), and
// passing within kFarthestPlane of the origin. Any plane through a point
// of the map's coordinate cube (+-32768 on each axis) has |d| <= 56756 |n|;
// with both bounds a height anywhere on the map stays within about 2^25,
// where a float still tells units apart. Steeper planes put heights far
// past that (a = 1e9, c = -1 makes walls 1e11 units tall).
constexpr double kSteepestRise = 256.0;
constexpr double kFarthestPlane = 65536.0;

bool UsablePlane(const Plane& p) {
  if (!std::isfinite(p.a) || !std::isfinite(p.b) || !std::isfinite(p.c) || !std::isfinite(p.d))
    return false;
  double a = p.a, b = p.b, c = p.c;
  double length = std::sqrt(a * a + b * b + c * c);
  if (!(length > 0)) return false;
  return std::fabs(c) * kSteepestRise >= length &&
         std::fabs(double(p.d)) <= kFarthestPlane * length;
}

// Every sector, 3D-floor control sectors included: an unusable plane is
// baked as the flat plane at the sector's height.
void FlattenUnusablePlanes(MapData& map, std::string_view mapName) {
  for (size_t i = 0; i < map.SectorList.size(); ++i) {
    Sector& sector = map.SectorList[i];
    if (!UsablePlane(sector.floorPlane)) {
      sector.floorPlane = {0, 0, 1, float(sector.floorheight)};
      Warn(mapName,
           "sector " + std::to_string(i) + " has an unusable floor plane; it is baked flat");
    }
    if (!UsablePlane(sector.ceilingPlane)) {
      sector.ceilingPlane = {0, 0, -1, -float(sector.ceilingheight)};
      Warn(mapName,
           "sector " + std::to_string(i) + " has an unusable ceiling plane; it is baked flat");
    }
  }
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

bool HasId(const Sector& sector, int32_t id) {
  return std::find(sector.ids.begin(), sector.ids.end(), id) != sector.ids.end();
}

// A 3D floor's line names its control sector by its front side; without one
// (or with a side of no sector) there is nothing to control. A control
// sector that carries the tag itself would hide its own room, so such a
// line makes no 3D floor. Many lines may name one control sector (a map
// had 3,000): each target links it once.
void Link3DFloor(MapData& map, const Linedef& line) {
  if (line.special != k3DFloorSpecial || line.args[3] <= 0) return;
  int32_t control = FrontSector(map, line.sidefront);
  if (control < 0) return;
  if (HasId(map.SectorList[size_t(control)], line.args[0])) return;
  map.SectorList[size_t(control)].controlSector3D = true;
  for (Sector& sector : map.SectorList) {
    if (HasId(sector, line.args[0]) &&
        std::find(sector.floors3D.begin(), sector.floors3D.end(), control) == sector.floors3D.end())
      sector.floors3D.push_back(control);
  }
}

void CollectThingLights(MapData& map, std::string_view mapName) {
  for (size_t i = 0; i < map.ThingList.size(); ++i) {
    const Thing& thing = map.ThingList[i];
    if (thing.keys.empty()) continue;
    LightKeys keys = ReadLightKeys(thing.keys, "", true);
    if (!keys.finite)
      Warn(mapName, "thing " + std::to_string(i) + " has an unusable light; it is dropped");
    if (!keys.Valid()) continue;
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

void CollectSideLights(MapData& map, std::string_view mapName) {
  for (const Linedef& line : map.LineList) {
    if (line.keys.empty() || ReadLightKeys(line.keys, "", false).finite) continue;
    Warn(mapName, "line " + std::to_string(&line - map.LineList.data()) +
                      " has an unusable light; it is dropped");
  }
  for (Sidedef& side : map.SideList) {
    side.surfaceLight = -1;
    if (side.line < 0) continue;
    const Linedef& line = map.LineList[size_t(side.line)];
    if (line.keys.empty()) continue;
    LightKeys keys = ReadLightKeys(line.keys, "", false);
    if (keys.Valid()) side.surfaceLight = AppendSurfaceLight(map, keys);
  }
}

void CollectFlatLights(MapData& map, std::string_view mapName) {
  for (size_t i = 0; i < map.SectorList.size(); ++i) {
    Sector& sector = map.SectorList[i];
    sector.floorLight = -1;
    sector.ceilingLight = -1;
    for (const char* flat : {"floor", "ceiling"}) {
      LightKeys keys = ReadLightKeys(sector.keys, flat, false);
      if (!keys.finite)
        Warn(mapName,
             "sector " + std::to_string(i) + " has an unusable " + flat + " light; it is dropped");
      if (!keys.Valid()) continue;
      (flat[0] == 'f' ? sector.floorLight : sector.ceilingLight) = AppendSurfaceLight(map, keys);
    }
  }
}

}  // namespace

void PrepareLighting(MapData& map, std::string_view mapName) {
  FlattenUnusablePlanes(map, mapName);
  for (Sector& sector : map.SectorList) sector.skyCeiling = IsSkyFlat(sector.ceilingpic);
  for (Sector& sector : map.SectorList) sector.controlSector3D = false;
  for (Sidedef& side : map.SideList) side.line = -1;
  for (size_t i = 0; i < map.LineList.size(); ++i) {
    const Linedef& line = map.LineList[i];
    if (ValidSide(map, line.sidefront)) map.SideList[size_t(line.sidefront)].line = int32_t(i);
    if (ValidSide(map, line.sideback)) map.SideList[size_t(line.sideback)].line = int32_t(i);
    Link3DFloor(map, line);
  }
  CollectLights(map, mapName);
}

void CollectLights(MapData& map, std::string_view mapName) {
  CollectThingLights(map, mapName);
  CollectSideLights(map, mapName);
  CollectFlatLights(map, mapName);
  ConsolePrintf("Surface lights: %i\n", int(map.SurfaceLights.size()));
}

}  // namespace brennic
