// The bake sequence of one map: scene, emitters, then the cell, surface and
// indirect passes on the worker pool, and the sum of direct and indirect
// light in the pages.
#include "lightmap/lightmap_baker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/console.h"
#include "base/stopwatch.h"
#include "lightmap/bake_limits.h"
#include "lightmap/half_float.h"
#include "lightmap/hq_scene.h"
#include "parallel/worker_pool.h"

namespace brennic {

namespace {

// A bounce texel traces 128 rays, a direct one a few: the indirect pass cuts
// finer, so that the last pieces of a pass end close together.
constexpr int32_t kSurfacePieceTexels = 2048, kIndirectPieceTexels = 256;

}  // namespace

LightContext LightmapBaker::Context(std::atomic<int64_t>& counted) {
  LightContext context{*map, *scene, emitters, counted, skyInScene_,
                       cullLights ? sun_.get() : nullptr};
  context.highQuality = highQuality_;
  return context;
}

void LightmapBaker::Bake(const MapData& mapData, int32_t samples, int32_t pageSize,
                         const Settings& settings) {
  map = &mapData;
  sampleSize = samples;
  pageWidth = pageHeight = pageSize;
  multisample = settings.multisample;
  threadSetting = settings.threadCount;
  console = CurrentConsole();
  atlas = LightmapAtlas{};
  atlas.pageWidth = pageWidth;
  atlas.pageHeight = pageHeight;
  Stopwatch clock;
  scene = BuildSceneMesh(mapData);
  // A dropped bake only prints its lines: the default's serve.
  const bool highQuality = settings.highQuality && keepResult;
  if (highQuality) ShowSkyBehindUpperWalls(mapData, *scene);
  timings.scene = clock.Lap();
  emitters = BuildEmitters(mapData, *scene);
  skyInScene_ = std::any_of(scene->surfaces.begin(), scene->surfaces.end(),
                            [](const std::unique_ptr<Surface>& s) { return s->isSky; });
  sun_ = std::make_unique<SunCandidates>(*scene);
  timings.emitters = clock.Lap();
  if (highQuality) return BakeHighQuality(settings);
  WorkerPool pool(threadSetting, budget);

  RunPass("-------------- Tracing cells ---------------\n", "Cells", clock, timings.cells,
          timings.cellsTraced, [&] {
            SetUpGrid();
            // Placement needs no light, so with it the pages, the probes and
            // the lump's size are known before anything is traced.
            PlaceSurfaces();
            CheckBakeFits(*this);
            atlas.AllocatePages();
            pool.Run(gridWidth * gridHeight, [this](int32_t i) { TraceCell(i); });
          });
  RunPass("------------- Tracing surfaces -------------\n", "Texels", clock, timings.surfaces,
          timings.texelsTraced, [&] {
            CutIntoRows(kSurfacePieceTexels);
            StartRowPass();
            pool.Run(int32_t(rows_.size()), [this](int32_t i) { TraceSurfaceRows(i); });
          });
  RunPass("------------- Tracing indirect -------------\n", "Texels", clock, timings.indirect,
          timings.indirectTraced, [&] {
            if (!keepResult) return CountIndirect();
            indirect.assign(size_t(atlas.pageCount) * size_t(pageWidth) * size_t(pageHeight) * 3,
                            0);
            CutIntoRows(kIndirectPieceTexels);
            StartRowPass();
            pool.Run(int32_t(rows_.size()), [this](int32_t i) { TraceIndirectRows(i); });
            CombineIndirect(pool);
          });
}

// A pass prints its heading, does its work, and reports its time and what
// it traced; the progress line and the traced count start from zero.
template <typename Work>
void LightmapBaker::RunPass(const char* heading, const char* tracedWhat, Stopwatch& clock,
                            double& seconds, int64_t& traced, Work work) {
  ConsolePuts(heading);
  progressCount = 0;
  tracedCount = 0;
  work();
  seconds = clock.Lap();
  traced = tracedCount;
  ConsolePrintf("%s traced: %lld \n\n", tracedWhat, static_cast<long long>(tracedCount));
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

// Bands of rows, so that every thread shares the sum over the pages.
void LightmapBaker::CombineIndirect(const WorkerPool& pool) {
  constexpr int32_t kBandRows = 32;
  const int32_t bandsPerPage = (pageHeight + kBandRows - 1) / kBandRows;
  const size_t rowValues = size_t(pageWidth) * 3;
  const size_t pageValues = rowValues * size_t(pageHeight);
  pool.Run(atlas.pageCount * bandsPerPage, [&](int32_t band) {
    const int32_t p = band / bandsPerPage;
    const int32_t firstRow = (band % bandsPerPage) * kBandRows;
    const int32_t rows = std::min(kBandRows, pageHeight - firstRow);
    uint16_t* values = atlas.pages[p].data() + size_t(firstRow) * rowValues;
    const uint16_t* bounce = indirect.data() + size_t(p) * pageValues + size_t(firstRow) * rowValues;
    for (size_t k = 0; k < size_t(rows) * rowValues; ++k)
      values[k] = FloatToHalf(HalfToFloat(values[k]) + HalfToFloat(bounce[k]));
  });
}

// Pieces of about `pieceTexels` texels (whole rows, at least one) keep every
// thread busy to the end of a pass: a surface can have a million texels.
void LightmapBaker::CutIntoRows(int32_t pieceTexels) {
  rows_.clear();
  pieceCounts_.clear();
  for (size_t n = 0; n < scene->surfaces.size(); ++n) {
    const Surface& s = *scene->surfaces[n];
    const int32_t step = std::max(1, pieceTexels / std::max(1, s.texelWidth));
    int32_t pieces = 0;
    int32_t row = 0;
    do {  // a surface without texels still has its piece, for the progress line
      rows_.push_back({int32_t(n), row, std::max(0, std::min(step, s.texelHeight - row))});
      row += step;
      ++pieces;
    } while (row < s.texelHeight);
    pieceCounts_.push_back(pieces);
  }
}

void LightmapBaker::StartRowPass() {
  piecesLeft_ = std::make_unique<std::atomic<int32_t>[]>(pieceCounts_.size());
  for (size_t n = 0; n < pieceCounts_.size(); ++n) piecesLeft_[n] = pieceCounts_[n];
}

void LightmapBaker::FinishRows(int32_t surface) {
  if (piecesLeft_[surface].fetch_sub(1, std::memory_order_acq_rel) == 1)
    ReportProgress(int32_t(scene->surfaces.size()), "surfaces");
}

void LightmapBaker::ReportProgress(int32_t items, const char* what) {
  std::lock_guard<std::mutex> guard(lock);
  int32_t k = progressCount + 1;
  progressCount = k;
  ConsoleCapture route(console);
  if ((100 * int64_t(k - 1)) / items != (100 * int64_t(k)) / items || k == 1)
    ConsolePrintf("%i%c %s done\r", int(float(k) / float(items) * 100.0f), '%', what);
}

}  // namespace brennic
