// A written map made ready for the first-person view: its records and GL
// tree put back together, the scene rebuilt with the bake's own surface
// builder and collision mesh, and each scene surface matched to its record
// in the map's LIGHTMAP, so that a ray's hit can be shaded from the texels.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "lightmap/scene_mesh.h"
#include "map/map_data.h"
#include "output/lightmap_decoder.h"
#include "output/output_map_decoder.h"

namespace brennic {

struct ViewScene {
  MapData map;  // the records with the GL node set, prepared for lighting
  std::unique_ptr<SceneMesh> scene;
  // Scene surfaces to their records in the lightmap's surface table; a
  // surface the lightmap lists none for (or every one, without a lightmap)
  // is absent.
  std::unordered_map<const Surface*, int32_t> lightmapSurface;

  // The record of `surface`, -1 for none.
  int32_t RecordOf(const Surface* surface) const;
};

// Needs a map whose tree was decoded (its treeSource is not empty).
ViewScene BuildViewScene(const DecodedOutputMap& decoded);

// The lightmap coordinates (u, v, in page units) of a hit on a surface
// whose record is `record`: the lump's coordinates of the hit triangle's
// corners, weighted by the hit's barycentric weights.
struct PageCoords {
  float u = 0, v = 0;
};
PageCoords HitPageCoords(const DecodedLightmap& lightmap, const DecodedLightmapSurface& record,
                         const RayHit& hit);

// The page's linear colour at (u, v), filtered bilinearly between the four
// nearest texel centres (texel (x, y) has its centre at ((x + 0.5) / size,
// (y + 0.5) / size)); positions past the page's edge take the edge texels.
Vec3 SamplePage(const DecodedLightmap& lightmap, int32_t page, PageCoords at);

}  // namespace brennic
