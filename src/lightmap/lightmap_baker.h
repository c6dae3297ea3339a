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

// Wall-clock seconds of the bake's stages, for the benchmarks.
struct BakeTimings {
  double scene = 0, emitters = 0, cells = 0, surfaces = 0, indirect = 0;
};

class LightmapBaker {
 public:
  // Needs the GL node set and PrepareLighting. The result depends only on
  // the map and the options, never on the thread count.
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
  int32_t multisample = 1;
  int32_t threadSetting = 0;
  BakeTimings timings;

 private:
  LightContext Context();
  void SetUpGrid();
  void TraceCell(int32_t index);
  void PlaceSurfaces();
  void TraceSurface(int32_t index);
  void TraceIndirect(int32_t index);
  void CombineIndirect();
  void ReportProgress(int32_t items, const char* what);

  // The generator state each surface starts from: where one thread tracing
  // the surfaces in order would be when it reaches it.
  std::vector<uint32_t> surfaceSeeds_;
};

}  // namespace brennic
