// What the lightmap needs from the map records before the bake: sky
// ceilings, side-to-line links, 3D floors and the light sources.
#pragma once

#include <string_view>

#include "map/map_data.h"
#include "map/vec3.h"

namespace brennic {

inline constexpr Vec3 SunColor{1.0f, 1.0f, 1.0f};
// Toward the sun; deliberately not of unit length.
inline constexpr Vec3 SunDirection{0.45f, 0.3f, 0.9f};

// `mapName` names the map in the line printed for a plane or light that the
// bake cannot use (and drops or flattens).
void PrepareLighting(MapData& map, std::string_view mapName = {});
void CollectLights(MapData& map, std::string_view mapName = {});

}  // namespace brennic
