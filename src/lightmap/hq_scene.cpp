// Upper walls between two sky ceilings, turned into sky.
#include "lightmap/hq_scene.h"

#include "lightmap/map_lookups.h"

namespace brennic {

// Flags upper walls as sky in place, judging by the sectors on both sides; a flag already set is
// never cleared.
void ShowSkyBehindUpperWalls(const MapData& map, SceneMesh& scene) {
  for (const std::unique_ptr<Surface>& owned : scene.surfaces) {
    Surface& s = *owned;
    if (s.kind != SurfaceKind::UpperWall || s.isSky) continue;
    int32_t front = FrontSector(map, s.sourceIndex), back = BackSector(map, s.sourceIndex);
    // A negative sector index would become a huge one in the casts below.
    if (front < 0 || back < 0) continue;
    if (map.SectorList[size_t(front)].skyCeiling && map.SectorList[size_t(back)].skyCeiling)
      s.isSky = true;
  }
}

}  // namespace brennic
