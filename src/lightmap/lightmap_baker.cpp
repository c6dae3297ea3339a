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

std::vector<BakedSurface> PlacedSurfaces(const std::vector<std::unique_ptr<Surface>>& surfaces) {
  static constexpr int32_t kWallOrder[4] = {0, 2, 3, 1};
  std::vector<BakedSurface> placed;
  for (const auto& s : surfaces) {
    if (s->lightmapPage == -1) continue;
    BakedSurface& b = placed.emplace_back();
    b.kind = int32_t(s->kind);
    b.sourceIndex = s->sourceIndex;
    b.controlSector = s->controlSector;
    b.page = s->lightmapPage;
    auto add = [&](int32_t vertex) {
      b.coordinates.push_back(s->lightmapCoords[size_t(2 * vertex)]);
      b.coordinates.push_back(s->lightmapCoords[size_t(2 * vertex + 1)]);
    };
    if (s->kind == SurfaceKind::Floor) {
      for (int32_t k = s->vertexCount - 1; k >= 0; --k) add(k);
    } else if (s->kind == SurfaceKind::Ceiling) {
      for (int32_t k = 0; k < s->vertexCount; ++k) add(k);
    } else {
      for (int32_t k : kWallOrder) add(k);
    }
  }
  return placed;
}

LightContext LightmapBaker::Context(std::atomic<int64_t>& counted) {
  LightContext context{*map,    *scene,      emitters,
                       counted, skyInScene_, cullLights ? sun_.get() : nullptr};
  context.highQuality = highQuality_;
  return context;
}

void LightmapBaker::Bake(const MapData& mapData, const Settings& settings,
                         ThreadBudget* threadBudget) {
  map = &mapData;
  sampleSize = settings.lightmapSampleSize;
  pageWidth = pageHeight = settings.lightmapSize;
  budget = threadBudget;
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
  timings_.scene = clock.Lap();
  emitters = BuildEmitters(mapData, *scene);
  skyInScene_ = std::any_of(scene->surfaces.begin(), scene->surfaces.end(),
                            [](const std::unique_ptr<Surface>& s) { return s->isSky; });
  sun_ = std::make_unique<SunCandidates>(*scene);
  timings_.emitters = clock.Lap();
  if (highQuality) {
    BakeHighQuality(settings);
    return HandOverResult();
  }
  WorkerPool pool(threadSetting, budget);

  RunPass("-------------- Tracing cells ---------------\n", "Cells", clock, timings_.cells,
          timings_.cellsTraced, [&] {
            SetUpGrid();
            // Placement needs no light, so with it the pages, the probes and
            // the lump's size are known before anything is traced.
            PlaceSurfaces();
            CheckBakeFits(*this);
            atlas.AllocatePages();
            pool.Run(gridWidth * gridHeight, [this](int32_t i) { TraceCell(i); });
          });
  RunPass("------------- Tracing surfaces -------------\n", "Texels", clock, timings_.surfaces,
          timings_.texelsTraced, [&] {
            CutIntoRows(kSurfacePieceTexels);
            StartRowPass();
            pool.Run(int32_t(rows_.size()), [this](int32_t i) { TraceSurfaceRows(i); });
          });
  RunPass("------------- Tracing indirect -------------\n", "Texels", clock, timings_.indirect,
          timings_.indirectTraced, [&] {
            if (!keepResult) return CountIndirect();
            indirect.assign(size_t(atlas.pageCount) * size_t(pageWidth) * size_t(pageHeight) * 3,
                            0);
            CutIntoRows(kIndirectPieceTexels);
            StartRowPass();
            pool.Run(int32_t(rows_.size()), [this](int32_t i) { TraceIndirectRows(i); });
            CombineIndirect(pool);
          });
  HandOverResult();
}

// The grid, the cells and the pages move into the record; the scene stays,
// for the tests and the benchmarks.
void LightmapBaker::HandOverResult() {
  result_ = BakedLightmap{};
  result_.pageSize = pageWidth;
  result_.gridOriginX = gridOriginX;
  result_.gridOriginY = gridOriginY;
  result_.gridWidth = gridWidth;
  result_.gridHeight = gridHeight;
  result_.cells = std::move(cells);
  result_.pages = std::move(atlas.pages);
  if (keepResult) result_.surfaces = PlacedSurfaces(scene->surfaces);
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
  constexpr float kSide = float(kCellSize);
  gridOriginX = int32_t(std::floor(box.min.x / kSide));
  gridOriginY = int32_t(std::floor(box.min.y / kSide));
  gridWidth = int32_t(std::ceil(box.max.x / kSide)) - gridOriginX;
  gridHeight = int32_t(std::ceil(box.max.y / kSide)) - gridOriginY;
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
    const uint16_t* bounce =
        indirect.data() + size_t(p) * pageValues + size_t(firstRow) * rowValues;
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
