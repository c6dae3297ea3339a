// The bake of one map: the scene, the emitters, the light-probe cells, the
// direct light of every texel and one bounce of indirect light, packed into
// half-float pages for the LIGHTMAP lump.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "lightmap/atlas.h"
#include "lightmap/light_model.h"
#include "lightmap/scene_mesh.h"
#include "map/map_data.h"
#include "map/settings.h"

namespace brennic {

struct LightCell {
  int32_t zStart = 0;      // lowest layer, in units of 64 map units
  int32_t layerCount = 0;  // 0 for a cell with no sector
  std::vector<Vec3> samples;  // layer * 256 + iy * 16 + ix
};

class LightmapBaker {
 public:
  void Bake(const MapData& map, int32_t sampleSize, int32_t pageSize, const Settings& settings);

  const MapData* map = nullptr;
  int32_t sampleSize = 0;
  int32_t pageWidth = 0, pageHeight = 0;
  std::unique_ptr<SceneMesh> scene;
  std::vector<SurfaceEmitter> emitters;
  LightmapAtlas atlas;  // pages, skylines, pageCount
  std::vector<uint16_t> indirect;
  std::atomic<int32_t> tracedCount{0};
  int32_t gridOriginX = 0, gridOriginY = 0;
  int32_t gridWidth = 0, gridHeight = 0;
  std::vector<LightCell> cells;
  std::mutex lock;  // page allocation and the progress counter
  int32_t progressCount = 0;
};

}  // namespace brennic
