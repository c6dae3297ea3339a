// The bake of one map: the scene, the emitters, the light-probe cells, the
// direct light of every texel and one bounce of indirect light, packed into
// half-float pages for the LIGHTMAP lump.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "base/console.h"
#include "base/stopwatch.h"
#include "lightmap/atlas.h"
#include "lightmap/bake_limits.h"
#include "lightmap/light_model.h"
#include "lightmap/scene_mesh.h"
#include "lightmap/sun_candidates.h"
#include "map/baked_lightmap.h"
#include "map/map_data.h"
#include "map/settings.h"
#include "parallel/thread_budget.h"
#include "parallel/worker_pool.h"

namespace brennic {

// Wall-clock seconds of the bake's stages and what each pass traced, for
// the benchmarks.
struct BakeTimings {
  double scene = 0, emitters = 0, cells = 0, surfaces = 0, indirect = 0;
  int64_t cellsTraced = 0, texelsTraced = 0, indirectTraced = 0;
};

// The lump fields of surfaces placed on a page, in scene order: floors
// list their corners in reverse, so both flat kinds come out in seg order;
// walls go bottom start, top start, top end, bottom end.
std::vector<BakedSurface> PlacedSurfaces(const std::vector<std::unique_ptr<Surface>>& surfaces);

class LightmapBaker {
 public:
  // Needs the GL node set and PrepareLighting. The result depends only on
  // the map and the options, never on the thread count. With a `budget`,
  // the passes run on the calling thread's share of it plus the threads it
  // frees, instead of on the setting's thread count.
  void Bake(const MapData& map, const Settings& settings, ThreadBudget* budget = nullptr);

  // What the LIGHTMAP lump holds, once Bake has run.
  const BakedLightmap& Result() const { return result_; }
  const BakeTimings& Timings() const { return timings_; }
  // The bake's own state, read by the tests and the benchmarks.
  const SceneMesh& Scene() const { return *scene; }
  const std::vector<SurfaceEmitter>& Emitters() const { return emitters; }
  const std::vector<uint16_t>& Indirect() const { return indirect; }  // the bounce, page by page

  // Whether the result is kept for the LIGHTMAP lump; the driver clears it
  // for binary maps, which have no place for one. A dropped bake leaves only
  // its console lines, the same ones the full bake prints, and does only
  // the work those need: it stores no page, no texel and no cell sample,
  // and its indirect pass traces no ray.
  bool keepResult = true;
  // Cleared by tests: every sun ray is then traced and every emitter tried
  // at every point, as the bake did before it knew which of them may reach a
  // point; the result is the same.
  bool cullLights = true;

 private:
  // The size check reads the grid and the placed surfaces before tracing.
  friend BakeSize MeasureBake(const LightmapBaker& baker);
  friend void CheckBakeFits(const LightmapBaker& baker, uint64_t machineBytes);

  const MapData* map = nullptr;
  int32_t sampleSize = 0;
  int32_t pageWidth = 0, pageHeight = 0;
  std::unique_ptr<SceneMesh> scene;
  std::vector<SurfaceEmitter> emitters;
  LightmapAtlas atlas;  // pages, skylines, pageCount
  std::vector<uint16_t> indirect;
  std::atomic<int64_t> tracedCount{0};  // 64 bits: a big map traces more than 2^31
  int32_t gridOriginX = 0, gridOriginY = 0;
  int32_t gridWidth = 0, gridHeight = 0;
  std::vector<LightCell> cells;
  std::mutex lock;  // page allocation and the progress counter
  int32_t progressCount = 0;
  int32_t multisample = 1;
  int32_t threadSetting = 0;
  ThreadBudget* budget = nullptr;
  // Where the workers' progress lines go: the console of the thread that
  // called Bake.
  ConsoleBuffer* console = nullptr;
  BakeTimings timings_;
  BakedLightmap result_;

  // The opt-in bake of -H: its passes live in their own class.
  friend class HighQualityPasses;
  void BakeHighQuality(const Settings& settings);

  // A run of rows of one surface's texels: the unit of work of the surface
  // and indirect passes, so that the texels of a huge surface are shared
  // among the threads.
  struct TexelRows {
    int32_t surface;
    int32_t firstRow, rowCount;
  };

  // What LightAt reads, counting into `counted`: each job counts on its own
  // and adds its count to tracedCount once, so that the threads do not
  // contend for the shared counter on every ray.
  LightContext Context(std::atomic<int64_t>& counted);
  void SetUpGrid();
  void TraceCell(int32_t index);
  void PlaceSurfaces();
  void CutIntoRows(int32_t pieceTexels);
  void StartRowPass();
  void TraceSurfaceRows(int32_t piece);
  void TraceIndirectRows(int32_t piece);
  void FinishRows(int32_t surface);
  void CombineIndirect(const WorkerPool& pool);
  void CountIndirect();
  void ReportProgress(int32_t items, const char* what);
  void HandOverResult();
  template <typename Work>
  void RunPass(const char* heading, const char* tracedWhat, Stopwatch& clock, double& seconds,
               int64_t& traced, Work work);

  // The generator state each surface starts from: where one thread tracing
  // the surfaces in order would be when it reaches it.
  std::vector<uint32_t> surfaceSeeds_;
  std::vector<TexelRows> rows_;       // surface by surface, top row first
  std::vector<int32_t> pieceCounts_;  // per surface, its pieces in rows_
  // Per surface, its pieces not yet traced in the current pass; a surface is
  // done (and counted in the progress line) with its last piece.
  std::unique_ptr<std::atomic<int32_t>[]> piecesLeft_;
  bool skyInScene_ = false;                        // without a sky surface the sun reaches nothing
  std::unique_ptr<SunCandidates> sun_;             // over the scene, for the passes
  const HighQualityLight* highQuality_ = nullptr;  // what LightAt reads in -H
};

}  // namespace brennic
