// The surface pass: every surface gets its texel grid and its place on a
// page, then every texel the direct light at its centre (or the average of
// jittered samples around it).
//
// Placement depends only on the rectangles' sizes, so it is done for all
// surfaces in surface order before any texel is traced: pages and places are
// then what one thread would give, whatever the number of threads, and the
// page storage never moves while workers write into it.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "base/console.h"
#include "lightmap/half_float.h"
#include "lightmap/lightmap_baker.h"
#include "lightmap/texel_layout.h"
#include "lightmap/texel_random.h"

namespace brennic {

namespace {

// Whether a fresh page takes a rectangle: then some page does, since a page
// with rectangles on it has less room, and the atlas fails only when the
// fresh page it adds fails too.
bool FitsOnAPage(const Surface& s, int32_t pageWidth, int32_t pageHeight) {
  return s.texelWidth >= 1 && s.texelWidth <= pageWidth && s.texelHeight >= 1 &&
         s.texelHeight <= pageHeight;
}

// A surface that cannot be laid out stays off the pages and out of the lump.
void NoPlace(Surface& s, int32_t index) {
  s.lightmapPage = -1;
  ConsolePrintf("   Surface %i (%s %i) is too large to lay out; it gets no texels\n", int(index),
                IsWall(s.kind) ? "side" : "subsector", int(s.sourceIndex));
}

// The box of the points a run of rows samples: jittered samples lie up to
// half a texel beyond the rows' centres, and as far as the grid's far edge.
BBox SampleBox(const Surface& s, int32_t firstRow, int32_t rowCount) {
  const float top = std::max(0.0f, float(firstRow) - 0.5f);
  const float bottom = std::min(float(s.texelHeight), float(firstRow + rowCount - 1) + 0.5f);
  BBox box;
  for (float u : {0.0f, float(s.texelWidth)}) {
    for (float v : {top, bottom}) {
      const Vec3 p = s.TexelPoint(u, v);
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
        // No bound: every sky triangle stays a candidate.
        box.min = box.max = {NAN, NAN, NAN};
        return box;
      }
      for (int axis = 0; axis < 3; ++axis) {
        box.min[axis] = std::min(box.min[axis], p[axis]);
        box.max[axis] = std::max(box.max[axis], p[axis]);
      }
    }
  }
  return box;
}

}  // namespace

// A dropped bake lays out every surface (its texel grid gives the counts)
// but places none: it only fails where placing would.
void LightmapBaker::PlaceSurfaces() {
  surfaceSeeds_.clear();
  atlas.storePages = false;  // the texels come once the bake is known to fit
  uint32_t seed = 1;
  for (const std::unique_ptr<Surface>& owned : scene->surfaces) {
    Surface& s = *owned;
    if (!LayoutSurface(s, sampleSize, pageWidth, pageHeight)) {
      NoPlace(s, int32_t(&owned - scene->surfaces.data()));
      surfaceSeeds_.push_back(seed);
      continue;
    }
    if (!keepResult) {
      if (!FitsOnAPage(s, pageWidth, pageHeight))
        throw std::runtime_error("Lightmap allocation failed");
    } else {
      if (!atlas.AllocateRect(s.texelWidth, s.texelHeight, s.atlasX, s.atlasY, s.lightmapPage)) {
        atlas.AddPage();
        if (!atlas.AllocateRect(s.texelWidth, s.texelHeight, s.atlasX, s.atlasY, s.lightmapPage))
          throw std::runtime_error("Lightmap allocation failed");
      }
      ComputeLightmapCoords(s, pageWidth, pageHeight);
    }
    surfaceSeeds_.push_back(seed);
    uint64_t draws =
        2 * uint64_t(multisample - 1) * uint64_t(s.texelWidth) * uint64_t(s.texelHeight);
    seed = TexelRandom::Advance(seed, draws);
  }
}

void LightmapBaker::TraceSurfaceRows(int32_t piece) {
  const TexelRows& rows = rows_[piece];
  Surface& s = *scene->surfaces[rows.surface];
  if (s.lightmapPage == -1) return FinishRows(rows.surface);
  std::atomic<int64_t> counted{0};
  LightContext context = Context(counted);
  const BBox samples = SampleBox(s, rows.firstRow, rows.rowCount);
  context.sunMayArrive = context.sunMayArrive && (!context.sun || context.sun->AnyNear(samples));
  const std::vector<int32_t> inReach = EmittersInReach(emitters, &s, samples);
  if (cullLights) context.emittersInReach = &inReach;
  // A texel that no light can reach stays black, as the zeroed page
  // already holds it.
  if (!MayBeLit(context, &s)) {
    FinishRows(rows.surface);
    return;
  }
  // Each texel draws two numbers per extra sample, row by row.
  uint64_t drawsBefore =
      2 * uint64_t(multisample - 1) * uint64_t(rows.firstRow) * uint64_t(s.texelWidth);
  TexelRandom random(TexelRandom::Advance(surfaceSeeds_[rows.surface], drawsBefore));
  uint16_t* page = keepResult ? atlas.pages[s.lightmapPage].data() : nullptr;
  float width = float(s.texelWidth), height = float(s.texelHeight);
  for (int32_t i = rows.firstRow; i < rows.firstRow + rows.rowCount; ++i) {
    for (int32_t j = 0; j < s.texelWidth; ++j) {
      Vec3 sum;
      for (int32_t k = 0; k < multisample; ++k) {
        float u = float(j), v = float(i);
        if (k > 0) {
          float r1 = float(random.Next()), r2 = float(random.Next());
          u = std::min(width, std::max(0.0f, float(j) + r1 / 32767.0f - 0.5f));
          v = std::min(height, std::max(0.0f, float(i) + r2 / 32767.0f - 0.5f));
        }
        sum += LightAt(context, s.TexelPoint(u, v), &s);
      }
      // The surface already has its place, so the texel goes straight to
      // its page.
      if (!page) continue;
      Vec3 texel = sum / float(multisample);
      size_t at = TexelIndex(pageWidth, s.atlasX + j, s.atlasY + i);
      page[at] = FloatToHalf(texel.x);
      page[at + 1] = FloatToHalf(texel.y);
      page[at + 2] = FloatToHalf(texel.z);
    }
  }
  tracedCount.fetch_add(counted.load(std::memory_order_relaxed), std::memory_order_relaxed);
  FinishRows(rows.surface);
}

}  // namespace brennic
