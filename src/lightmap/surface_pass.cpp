// The surface pass: every surface gets its texel grid and its place on a
// page, then every texel the direct light at its centre (or the average of
// jittered samples around it).
//
// Placement depends only on the rectangles' sizes, so it is done for all
// surfaces in surface order before any texel is traced: pages and places are
// then what one thread would give, whatever the number of threads, and the
// page storage never moves while workers write into it.
#include <algorithm>
#include <stdexcept>

#include "lightmap/half_float.h"
#include "lightmap/lightmap_baker.h"
#include "lightmap/texel_layout.h"
#include "lightmap/texel_random.h"
#include "lightmap/worker_pool.h"

namespace brennic {

void LightmapBaker::PlaceSurfaces() {
  surfaceSeeds_.clear();
  uint32_t seed = 1;
  for (const std::unique_ptr<Surface>& owned : scene->surfaces) {
    Surface& s = *owned;
    LayoutSurface(s, sampleSize, pageWidth, pageHeight);
    if (!atlas.AllocateRect(s.texelWidth, s.texelHeight, s.atlasX, s.atlasY, s.lightmapPage)) {
      atlas.AddPage();
      if (!atlas.AllocateRect(s.texelWidth, s.texelHeight, s.atlasX, s.atlasY, s.lightmapPage))
        throw std::runtime_error("Lightmap allocation failed");
    }
    ComputeLightmapCoords(s, pageWidth, pageHeight);
    surfaceSeeds_.push_back(seed);
    uint64_t draws = 2 * uint64_t(multisample - 1) * uint64_t(s.texelWidth) *
                     uint64_t(s.texelHeight);
    seed = TexelRandom::Advance(seed, draws);
  }
}

void LightmapBaker::TraceSurface(int32_t index) {
  Surface& s = *scene->surfaces[index];
  LightContext context = Context();
  TexelRandom random(surfaceSeeds_[index]);
  Vec3* scratch = ScratchBuffer();
  Vec3 normal = s.Normal();
  float width = float(s.texelWidth), height = float(s.texelHeight);
  for (int32_t i = 0; i < s.texelHeight; ++i) {
    for (int32_t j = 0; j < s.texelWidth; ++j) {
      Vec3 sum;
      for (int32_t k = 0; k < multisample; ++k) {
        float u = float(j), v = float(i);
        if (k > 0) {
          float r1 = float(random.Next()), r2 = float(random.Next());
          u = std::min(width, std::max(0.0f, float(j) + r1 / 32767.0f - 0.5f));
          v = std::min(height, std::max(0.0f, float(i) + r2 / 32767.0f - 0.5f));
        }
        Vec3 p = normal + s.worldOrigin + u * s.stepU + v * s.stepV;
        sum += LightAt(context, p, &s);
      }
      scratch[i * kScratchSide + j] = sum / float(multisample);
    }
  }
  LightmapPage& page = atlas.pages[s.lightmapPage];
  for (int32_t i = 0; i < s.texelHeight; ++i) {
    for (int32_t j = 0; j < s.texelWidth; ++j) {
      const Vec3& texel = scratch[i * kScratchSide + j];
      size_t at = (size_t(s.atlasY + i) * size_t(pageWidth) + size_t(s.atlasX + j)) * 3;
      page[at] = FloatToHalf(texel.x);
      page[at + 1] = FloatToHalf(texel.y);
      page[at + 2] = FloatToHalf(texel.z);
    }
  }
  ReportProgress(int32_t(scene->surfaces.size()), "surfaces");
}

}  // namespace brennic
