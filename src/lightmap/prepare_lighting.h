// What the lightmap needs from the map records before the bake: sky
// ceilings, side-to-line links, 3D floors and the light sources.
#pragma once

#include "lightmap/vec3.h"
#include "map/map_data.h"

namespace brennic {

inline constexpr Vec3 SunColor{1.0f, 1.0f, 1.0f};
// Toward the sun; deliberately not of unit length.
inline constexpr Vec3 SunDirection{0.45f, 0.3f, 0.9f};

void PrepareLighting(MapData& map);
void CollectLights(MapData& map);

}  // namespace brennic
