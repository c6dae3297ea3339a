// What a player sees: a pinhole camera with a 90-degree horizontal field
// of view, one ray per pixel through the rebuilt scene, each hit shaded
// with its lightmap texels and tone-mapped as the other pictures are.
#pragma once

#include <optional>

#include "map/vec3.h"
#include "view/image.h"
#include "view/view_scene.h"

namespace brennic {

// Height of a player's eyes above the floor they stand on.
inline constexpr float kEyeHeight = 41;

struct Camera {
  Vec3 eye;
  float angle = 0;  // degrees, counter-clockwise from east, as a thing's
  float pitch = 0;  // degrees, up from the horizon
};

// At the first player-1 start (thing type 1), its eyes above the floor
// there; none when the map has no such thing.
std::optional<Camera> PlayerStartCamera(const MapData& map);
// At the centre of the sector with the largest floor area, looking east.
Camera LargestSectorCamera(const MapData& map);
// The player start's view, else the largest sector's.
Camera DefaultCamera(const MapData& map);

// The unit direction of the ray through the centre of pixel (x, y) of a
// width x height picture: +x to the camera's right, +y down.
Vec3 PixelRay(const Camera& camera, int x, int y, int width, int height);

// The sky: a plain gradient from the horizon to the zenith by the ray's
// height `dz` (of a unit direction). Below the horizon it keeps the
// horizon's colour.
Rgb SkyColour(float dz);
// A surface the lightmap does not cover.
inline constexpr Rgb kUnlitGrey{128, 128, 128};

Image DrawFirstPersonView(const ViewScene& view, const DecodedLightmap& lightmap,
                          const Camera& camera, int width, int height, float exposure);

}  // namespace brennic
