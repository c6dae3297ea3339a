// Serialises the bake into the LIGHTMAP content (header, cell table, cell
// samples, surface table, coordinates, pages; all little-endian) and writes
// it through the deflate stream.
#include "output/lightmap_lump.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "output/deflate_lump_writer.h"
#include "wad/bytes.h"

namespace brennic {
namespace {

// What the header counts besides the record's own sizes.
struct LumpCounts {
  uint64_t coordinates = 0;  // (u, v) pairs
  uint64_t samples = 0;      // every column's, stored or black
};

LumpCounts CountContent(const BakedLightmap& lightmap) {
  LumpCounts counts;
  for (const LightCell& cell : lightmap.cells)
    counts.samples += uint64_t(cell.layerCount) * kCellLayerSamples;
  for (const BakedSurface& s : lightmap.surfaces) counts.coordinates += s.coordinates.size() / 2;
  return counts;
}

// A value no lump may hold: the bake went wrong.
[[noreturn]] void NotANumber(const std::string& what) {
  // A logic_error, unlike the runtime_error of the size limits, so a handler for runtime_error
  // does not catch it.
  throw std::logic_error("LIGHTMAP: the bake's result is inconsistent: " + what);
}

// Fields narrower than the value keep its low bits (two's complement).
uint16_t Low16(int32_t v) { return uint16_t(uint32_t(v)); }

void AppendFloat(ByteSink& sink, float v) { sink.U32(std::bit_cast<uint32_t>(v)); }

// Light past the largest finite half (a light of intensity 1e9) is written
// as that half, in the probes as in the pages, so that no reader meets an
// infinity. NaN has no value to clamp to: it is a fault of the bake.
constexpr float kLargestHalf = 65504.0f;
constexpr uint16_t kHalfExponent = 0x7C00, kHalfMantissa = 0x03FF, kHalfSign = 0x8000;

float ClampedLight(float v, const char* what) {
  if (std::isnan(v)) NotANumber(std::string(what) + " is not a number");
  return std::clamp(v, -kLargestHalf, kLargestHalf);
}

uint16_t ClampedHalf(uint16_t half) {
  if ((half & kHalfExponent) != kHalfExponent) return half;
  if (half & kHalfMantissa) NotANumber("a page texel is not a number");
  return uint16_t((half & kHalfSign) | (kHalfExponent - 1));  // 0x7BFF: 65504
}

void AppendCoordinate(ByteSink& sink, float v) {
  if (!std::isfinite(v)) NotANumber("a lightmap coordinate is not finite");
  AppendFloat(sink, v);
}

void AppendHeader(ByteSink& sink, const BakedLightmap& lightmap, const LumpCounts& counts) {
  sink.U32(0);
  sink.U16(Low16(lightmap.pageSize)).U16(Low16(int32_t(lightmap.pages.size())));
  sink.U32(uint32_t(lightmap.surfaces.size())).U32(uint32_t(counts.coordinates));
  sink.U16(Low16(lightmap.gridOriginX)).U16(Low16(lightmap.gridOriginY));
  sink.U16(Low16(lightmap.gridWidth)).U16(Low16(lightmap.gridHeight));
  sink.U32(uint32_t(counts.samples));
}

void AppendCells(ByteSink& sink, const std::vector<LightCell>& cells) {
  for (const LightCell& cell : cells) sink.U16(Low16(cell.zStart)).U16(Low16(cell.layerCount));
  // The columns that hold no probe were not stored: their probes are black.
  for (const LightCell& cell : cells) {
    const size_t stored = cell.columns.size();
    for (int32_t l = 0; l < cell.layerCount; ++l) {
      size_t k = 0;
      for (int column = 0; column < kCellLayerSamples; ++column) {
        Vec3 c;
        if (k < stored && cell.columns[k] == column) c = cell.samples[size_t(l) * stored + k++];
        AppendFloat(sink, ClampedLight(c.x, "a probe"));
        AppendFloat(sink, ClampedLight(c.y, "a probe"));
        AppendFloat(sink, ClampedLight(c.z, "a probe"));
      }
    }
  }
}

void AppendSurfaceTable(ByteSink& sink, const std::vector<BakedSurface>& surfaces) {
  uint32_t firstCoordinate = 0;
  for (const BakedSurface& s : surfaces) {
    sink.U32(uint32_t(s.kind)).U32(uint32_t(s.sourceIndex)).U32(uint32_t(s.controlSector));
    sink.U32(uint32_t(s.page)).U32(firstCoordinate);
    firstCoordinate += uint32_t(s.coordinates.size() / 2);
  }
}

void AppendCoordinates(ByteSink& sink, const std::vector<BakedSurface>& surfaces) {
  for (const BakedSurface& s : surfaces)
    for (float c : s.coordinates) AppendCoordinate(sink, c);
}

void AppendPages(ByteSink& sink, const std::vector<LightmapPage>& pages) {
  for (const LightmapPage& page : pages)
    for (uint16_t half : page) sink.U16(ClampedHalf(half));
}

}  // namespace

void WriteLightmapLump(const BakedLightmap& lightmap, WadWriter& out) {
  const LumpCounts counts = CountContent(lightmap);
  const uint64_t size =
      LightmapContentSize(lightmap.cells.size(), counts.samples, lightmap.surfaces.size(),
                          counts.coordinates, uint64_t(lightmap.pageSize), lightmap.pages.size());
  CheckLightmapLimits(size, int64_t(lightmap.pages.size()), lightmap.pageSize, lightmap.gridWidth,
                      lightmap.gridHeight);

  ByteSink sink;
  sink.bytes.reserve(size_t(size));
  AppendHeader(sink, lightmap, counts);
  AppendCells(sink, lightmap.cells);
  AppendSurfaceTable(sink, lightmap.surfaces);
  AppendCoordinates(sink, lightmap.surfaces);
  AppendPages(sink, lightmap.pages);

  DeflateLumpWriter deflater(out);
  out.StartLump("LIGHTMAP");
  deflater.Write(sink.bytes.data(), sink.bytes.size());
  deflater.Finish();
}

}  // namespace brennic
