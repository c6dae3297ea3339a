// What the engine draws, for the high-quality bake: the scene as the
// surface builder makes it, with the sky where the game shows sky.
#pragma once

#include "lightmap/scene_mesh.h"
#include "map/map_data.h"

namespace brennic {

// The engine draws an upper wall between two sky ceilings as sky, whatever
// its texture: such a wall becomes a sky surface, which lets the sunlight
// through and holds no texels. Runs before anything reads `isSky`.
void ShowSkyBehindUpperWalls(const MapData& map, SceneMesh& scene);

}  // namespace brennic
