// The bake sequence of one map: scene, emitters, then the cell, surface and
// indirect passes on the worker pool, and the sum of direct and indirect
// light in the pages.
#include "lightmap/lightmap_baker.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "lightmap/half_float.h"
#include "lightmap/worker_pool.h"

namespace brennic {

namespace {

double SecondsSince(std::chrono::steady_clock::time_point& start) {
  auto now = std::chrono::steady_clock::now();
  double seconds = std::chrono::duration<double>(now - start).count();
  start = now;
  return seconds;
}

}  // namespace

LightContext LightmapBaker::Context() { return {*map, *scene, emitters, tracedCount}; }

void LightmapBaker::Bake(const MapData& mapData, int32_t samples, int32_t pageSize,
                         const Settings& settings) {
  map = &mapData;
  sampleSize = samples;
  pageWidth = pageHeight = pageSize;
  multisample = settings.multisample;
  threadSetting = settings.threadCount;
  atlas = LightmapAtlas{};
  atlas.pageWidth = pageWidth;
  atlas.pageHeight = pageHeight;
  auto clock = std::chrono::steady_clock::now();
  scene = BuildSceneMesh(mapData);
  timings.scene = SecondsSince(clock);
  emitters = BuildEmitters(mapData, *scene);
  timings.emitters = SecondsSince(clock);
  WorkerPool pool(threadSetting);
  int32_t surfaceCount = int32_t(scene->surfaces.size());

  std::printf("-------------- Tracing cells ---------------\n");
  SetUpGrid();
  progressCount = 0;
  tracedCount = 0;
  pool.Run(gridWidth * gridHeight, [this](int32_t i) { TraceCell(i); });
  timings.cells = SecondsSince(clock);
  std::printf("Cells traced: %i \n\n", int(tracedCount));

  std::printf("------------- Tracing surfaces -------------\n");
  progressCount = 0;
  tracedCount = 0;
  PlaceSurfaces();
  pool.Run(surfaceCount, [this](int32_t i) { TraceSurface(i); });
  timings.surfaces = SecondsSince(clock);
  std::printf("Texels traced: %i \n\n", int(tracedCount));

  std::printf("------------- Tracing indirect -------------\n");
  indirect.assign(size_t(atlas.pageCount) * size_t(pageWidth) * size_t(pageHeight) * 3, 0);
  progressCount = 0;
  tracedCount = 0;
  pool.Run(surfaceCount, [this](int32_t i) { TraceIndirect(i); });
  CombineIndirect();
  timings.indirect = SecondsSince(clock);
  std::printf("Texels traced: %i \n\n", int(tracedCount));
}

// A scene without triangles has no box to cover: its grid is empty.
void LightmapBaker::SetUpGrid() {
  gridOriginX = gridOriginY = gridWidth = gridHeight = 0;
  cells.clear();
  const CollisionMesh& mesh = *scene->collision;
  if (mesh.root < 0) return;
  const CollisionNode& box = mesh.nodes[mesh.root];
  gridOriginX = int32_t(std::floor(box.min.x / 1024.0f));
  gridOriginY = int32_t(std::floor(box.min.y / 1024.0f));
  gridWidth = int32_t(std::ceil(box.max.x / 1024.0f)) - gridOriginX;
  gridHeight = int32_t(std::ceil(box.max.y / 1024.0f)) - gridOriginY;
  cells.resize(size_t(gridWidth) * size_t(gridHeight));
}

void LightmapBaker::CombineIndirect() {
  size_t pageValues = size_t(pageWidth) * size_t(pageHeight) * 3;
  for (int32_t p = 0; p < atlas.pageCount; ++p) {
    LightmapPage& page = atlas.pages[p];
    const uint16_t* bounce = indirect.data() + size_t(p) * pageValues;
    for (size_t k = 0; k < pageValues; ++k)
      page[k] = FloatToHalf(HalfToFloat(page[k]) + HalfToFloat(bounce[k]));
  }
}

void LightmapBaker::ReportProgress(int32_t items, const char* what) {
  std::lock_guard<std::mutex> guard(lock);
  int32_t k = progressCount + 1;
  progressCount = k;
  if ((100 * int64_t(k - 1)) / items != (100 * int64_t(k)) / items || k == 1)
    std::printf("%i%c %s done\r", int(float(k) / float(items) * 100.0f), '%', what);
}

}  // namespace brennic
