// One UDMF map through the bake at small texels and pages, so that sloped
// planes, light keys and the atlas are all exercised: load, node step,
// lighting preparation, the bake, then the checks a reader of the LIGHTMAP
// relies on. Input: a byte of options (sample size in bits 0-1: 8, 16, 32
// or 64 units; page size in bits 2-3: 4, 8, 16 or 32 texels; bit 4 two
// samples per texel), then the TEXTMAP text.
//
// Traps on a NaN or infinity anywhere in the written lump, on a texel
// rectangle off its page or sharing a texel with another, and on any
// failure that is not one of the program's own.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "driver/map_processor.h"
#include "fuzz_support.h"
#include "lightmap/half_float.h"
#include "lightmap/light_model.h"
#include "lightmap/lightmap_baker.h"
#include "lightmap/prepare_lighting.h"
#include "output/lightmap_decoder.h"
#include "output/lightmap_lump.h"
#include "udmf/script_error.h"
#include "wad/file_failure.h"
#include "wad/wad_reader.h"
#include "wad/wad_writer.h"

using namespace brennic;
using namespace brennic::fuzz;

namespace {

Settings BakeSettings(uint8_t mode) {
  Settings s;
  s.noTiming = true;
  s.threadCount = 1;
  s.lightmapSampleSize = 8 << (mode & 3);
  s.lightmapSize = 4 << ((mode >> 2) & 3);
  s.multisample = mode & 0x10 ? 2 : 1;
  return s;
}

// Each probe and texel traces every light; a glowing surface may have up
// to kMaxEmitterSamples samples. Inputs that would trace for minutes are
// left out (the cost is the design's, not a fault).
constexpr double kWorkBudget = double(1 << 25);

// The heights a plane takes over the map's box: a plane's extremes over a
// rectangle lie at its corners, so the slopes count as they are.
void Widen(const Plane& p, double lowX, double lowY, double highX, double highY, double& lowest,
           double& highest) {
  for (double x : {lowX, highX})
    for (double y : {lowY, highY}) {
      const double z = (double(p.d) - double(p.a) * x - double(p.b) * y) / double(p.c);
      // The cell pass keeps its layers within these heights.
      const double clamped = std::isnan(z) ? 0 : std::fmin(32767, std::fmax(-32768, z));
      lowest = std::fmin(lowest, clamped);
      highest = std::fmax(highest, clamped);
    }
}

bool WithinBudget(const MapData& map, const Settings& settings) {
  if (map.GLVertexList.empty()) return true;
  double lowX = 1e30, lowY = 1e30, highX = -1e30, highY = -1e30;
  for (const auto& v : map.GLVertexList) {
    lowX = std::fmin(lowX, v.x / 65536.0), highX = std::fmax(highX, v.x / 65536.0);
    lowY = std::fmin(lowY, v.y / 65536.0), highY = std::fmax(highY, v.y / 65536.0);
  }
  double lowest = 1e30, highest = -1e30;
  for (const Sector& s : map.SectorList) {
    Widen(s.floorPlane, lowX, lowY, highX, highY, lowest, highest);
    Widen(s.ceilingPlane, lowX, lowY, highX, highY, lowest, highest);
  }
  // The grid as the bake sets it up, over the same box.
  const double cells = (std::ceil(highX / 1024) - std::floor(lowX / 1024) + 1) *
                       (std::ceil(highY / 1024) - std::floor(lowY / 1024) + 1);
  const double probes = cells * 256 * (std::fmax(0, highest - lowest) / 64 + 2);
  size_t floors3D = 0;
  for (const Sector& s : map.SectorList) floors3D = std::max(floors3D, s.floors3D.size());
  // At most three walls per side and two flats per subsector, and as many
  // again for each 3D floor.
  const double surfaces =
      (3.0 * double(map.SideList.size()) + 2.0 * double(map.GLLeafList.size())) *
      double(floors3D + 1);
  const double texels =
      surfaces * settings.lightmapSize * settings.lightmapSize * settings.multisample;
  // A glowing surface has a sample every 16 units over its area, at most
  // the cap; no surface is larger than the map's box along two axes.
  const double side = std::fmax(std::fmax(highX - lowX, highY - lowY), highest - lowest) + 16;
  const double samples = std::fmin(double(kMaxEmitterSamples), side * side / 256);
  const double lights =
      double(map.ThingLights.size()) + 1 + double(map.SurfaceLights.size()) * samples;
  // The bounce traces 128 rays per texel whatever the lights.
  return (probes + texels) * lights + texels * 128 <= kWorkBudget;
}

void CheckRectangles(const LightmapBaker& baker) {
  const BakedLightmap& result = baker.Result();
  const int32_t pageCount = int32_t(result.pages.size());
  const int32_t side = result.pageSize;
  std::vector<std::vector<bool>> taken(size_t(pageCount),
                                       std::vector<bool>(size_t(side) * size_t(side), false));
  for (const auto& owned : baker.Scene().surfaces) {
    const Surface& s = *owned;
    if (s.lightmapPage == -1) continue;
    Require(s.lightmapPage >= 0 && s.lightmapPage < pageCount, "page in range");
    Require(s.texelWidth >= 1 && s.texelHeight >= 1 && s.atlasX >= 0 && s.atlasY >= 0 &&
                s.atlasX + s.texelWidth <= side && s.atlasY + s.texelHeight <= side,
            "rectangle on its page");
    std::vector<bool>& page = taken[size_t(s.lightmapPage)];
    for (int32_t y = s.atlasY; y < s.atlasY + s.texelHeight; ++y)
      for (int32_t x = s.atlasX; x < s.atlasX + s.texelWidth; ++x) {
        const size_t at = size_t(y) * size_t(side) + size_t(x);
        Require(!page[at], "no two rectangles share a texel");
        page[at] = true;
      }
  }
}

void CheckLump(const LightmapBaker& baker) {
  MemoryFile file;
  {
    WadWriter writer(OpenMemory(file), "out.wad", false);
    WriteLightmapLump(baker.Result(), writer);
    writer.Finish();
  }
  WadReader reader(file.bytes.data(), file.bytes.size(), "out.wad");
  Require(reader.LumpCount() == 1, "one lump written");
  const DecodedLightmap d = DecodeLightmap(reader.ReadLump(0));
  for (const DecodedLightCell& cell : d.cells)
    for (const Vec3& c : cell.samples)
      Require(std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z), "finite probes");
  for (const std::vector<uint16_t>& page : d.pages)
    for (uint16_t h : page) Require(std::isfinite(HalfToFloat(h)), "finite texels");
  for (float c : d.coordinates) Require(std::isfinite(c), "finite coordinates");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const Bytes archive =
      BuildArchive({{"MAP01", {}}, {"TEXTMAP", Bytes(data + 1, data + size)}, {"ENDMAP", {}}});
  Settings settings = BakeSettings(data[0]);
  try {
    WadReader reader(archive.data(), archive.size(), "fuzz.wad");
    MapProcessor processor(reader, 0);
    processor.LoadMap(settings);
    if (processor.Map.CopiedThrough()) {
      ForgetKeyTexts();
      return 0;
    }
    processor.RunNodeStep(settings);
    PrepareLighting(processor.Map, "MAP01");
    if (WithinBudget(processor.Map, settings)) {
      LightmapBaker baker;
      baker.Bake(processor.Map, settings);
      CheckRectangles(baker);
      CheckLump(baker);
    }
  } catch (const ScriptError&) {
  } catch (const FileFailure&) {
  } catch (const std::bad_alloc&) {
  } catch (const std::runtime_error& e) {
    // A rectangle that no fresh page takes is a fault of the layout.
    Require(IsOwnFailure(e.what()) && std::string_view(e.what()) != "Lightmap allocation failed",
            e.what());
  }
  ForgetKeyTexts();
  return 0;
}
