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

// What the header counts: only placed surfaces are listed.
struct LumpCounts {
  uint64_t surfaces = 0;
  uint64_t coordinates = 0;
  uint64_t samples = 0;
};

bool IsPlaced(const Surface& s) { return s.lightmapPage != -1; }

const std::vector<std::unique_ptr<Surface>>& SurfacesOf(const LightmapBaker& baker) {
  static const std::vector<std::unique_ptr<Surface>> none;
  return baker.scene ? baker.scene->surfaces : none;
}

[[noreturn]] void Inconsistent(const std::string& what) {
  throw std::logic_error("LIGHTMAP: the bake's result is inconsistent: " + what);
}

LumpCounts CountContent(const LightmapBaker& baker) {
  LumpCounts counts;
  if (baker.cells.size() != uint64_t(baker.gridWidth) * uint64_t(baker.gridHeight))
    Inconsistent("cell count differs from the grid");
  for (const LightCell& cell : baker.cells) {
    if (cell.layerCount < 0 || cell.columns.size() > 256 ||
        !std::is_sorted(cell.columns.begin(), cell.columns.end()) ||
        std::adjacent_find(cell.columns.begin(), cell.columns.end()) != cell.columns.end() ||
        cell.samples.size() != uint64_t(cell.layerCount) * cell.columns.size())
      Inconsistent("cell samples differ from its layers and columns");
    counts.samples += uint64_t(cell.layerCount) * 256;
  }
  for (const auto& s : SurfacesOf(baker)) {
    if (!IsPlaced(*s)) continue;
    if (s->lightmapPage < 0 || s->lightmapPage >= baker.atlas.pageCount)
      Inconsistent("surface page out of range");
    if (s->vertexCount < 0 || s->lightmapCoords.size() != 2 * uint64_t(s->vertexCount) ||
        (IsWall(s->kind) && s->vertexCount != 4))
      Inconsistent("surface coordinates differ from its vertices");
    counts.surfaces += 1;
    counts.coordinates += uint64_t(s->vertexCount);
  }
  if (baker.atlas.pages.size() != uint64_t(baker.atlas.pageCount)) Inconsistent("page count");
  if (baker.pageHeight != baker.pageWidth) Inconsistent("pages are not square");
  for (const LightmapPage& page : baker.atlas.pages)
    if (page.size() != uint64_t(baker.pageWidth) * uint64_t(baker.pageHeight) * 3)
      Inconsistent("page size");
  return counts;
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
  if (std::isnan(v)) Inconsistent(std::string(what) + " is not a number");
  return std::clamp(v, -kLargestHalf, kLargestHalf);
}

uint16_t ClampedHalf(uint16_t half) {
  if ((half & kHalfExponent) != kHalfExponent) return half;
  if (half & kHalfMantissa) Inconsistent("a page texel is not a number");
  return uint16_t((half & kHalfSign) | (kHalfExponent - 1));  // 0x7BFF: 65504
}

void AppendCoordinate(ByteSink& sink, float v) {
  if (!std::isfinite(v)) Inconsistent("a lightmap coordinate is not finite");
  AppendFloat(sink, v);
}

void AppendHeader(ByteSink& sink, const LightmapBaker& baker, const LumpCounts& counts) {
  sink.U32(0);
  sink.U16(Low16(baker.pageWidth)).U16(Low16(baker.atlas.pageCount));
  sink.U32(uint32_t(counts.surfaces)).U32(uint32_t(counts.coordinates));
  sink.U16(Low16(baker.gridOriginX)).U16(Low16(baker.gridOriginY));
  sink.U16(Low16(baker.gridWidth)).U16(Low16(baker.gridHeight));
  sink.U32(uint32_t(counts.samples));
}

void AppendCells(ByteSink& sink, const std::vector<LightCell>& cells) {
  for (const LightCell& cell : cells) sink.U16(Low16(cell.zStart)).U16(Low16(cell.layerCount));
  // The columns that hold no probe were not stored: their probes are black.
  for (const LightCell& cell : cells) {
    const size_t stored = cell.columns.size();
    for (int32_t l = 0; l < cell.layerCount; ++l) {
      size_t k = 0;
      for (int column = 0; column < 256; ++column) {
        Vec3 c;
        if (k < stored && cell.columns[k] == column) c = cell.samples[size_t(l) * stored + k++];
        AppendFloat(sink, ClampedLight(c.x, "a probe"));
        AppendFloat(sink, ClampedLight(c.y, "a probe"));
        AppendFloat(sink, ClampedLight(c.z, "a probe"));
      }
    }
  }
}

void AppendSurfaceTable(ByteSink& sink, const std::vector<std::unique_ptr<Surface>>& surfaces) {
  uint32_t firstCoordinate = 0;
  for (const auto& s : surfaces) {
    if (!IsPlaced(*s)) continue;
    sink.U32(uint32_t(s->kind)).U32(uint32_t(s->sourceIndex)).U32(uint32_t(s->controlSector));
    sink.U32(uint32_t(s->lightmapPage)).U32(firstCoordinate);
    firstCoordinate += uint32_t(s->vertexCount);
  }
}

void AppendVertexCoordinates(ByteSink& sink, const Surface& s, int32_t vertex) {
  AppendCoordinate(sink, s.lightmapCoords[size_t(2 * vertex)]);
  AppendCoordinate(sink, s.lightmapCoords[size_t(2 * vertex + 1)]);
}

// Floors are stored in reverse seg order, so both flat kinds come out in seg
// order; walls go bottom start, top start, top end, bottom end.
void AppendCoordinates(ByteSink& sink, const std::vector<std::unique_ptr<Surface>>& surfaces) {
  static constexpr int32_t kWallOrder[4] = {0, 2, 3, 1};
  for (const auto& s : surfaces) {
    if (!IsPlaced(*s)) continue;
    if (s->kind == SurfaceKind::Floor) {
      for (int32_t k = s->vertexCount - 1; k >= 0; --k) AppendVertexCoordinates(sink, *s, k);
    } else if (s->kind == SurfaceKind::Ceiling) {
      for (int32_t k = 0; k < s->vertexCount; ++k) AppendVertexCoordinates(sink, *s, k);
    } else {
      for (int32_t k : kWallOrder) AppendVertexCoordinates(sink, *s, k);
    }
  }
}

void AppendPages(ByteSink& sink, const std::vector<LightmapPage>& pages) {
  for (const LightmapPage& page : pages)
    for (uint16_t half : page) sink.U16(ClampedHalf(half));
}

}  // namespace

void WriteLightmapLump(const LightmapBaker& baker, WadWriter& out) {
  const auto& surfaces = SurfacesOf(baker);
  LumpCounts counts = CountContent(baker);
  CheckLightmapLimits(LightmapContentSize(baker.cells.size(), counts.samples, counts.surfaces,
                                          counts.coordinates, uint64_t(baker.pageWidth),
                                          uint64_t(baker.atlas.pageCount)),
                      baker.atlas.pageCount, baker.pageWidth, baker.gridWidth, baker.gridHeight);

  ByteSink sink;
  sink.bytes.reserve(size_t(LightmapContentSize(baker.cells.size(), counts.samples,
                                                surfaces.size(), counts.coordinates,
                                                uint64_t(baker.pageWidth),
                                                uint64_t(baker.atlas.pageCount))));
  AppendHeader(sink, baker, counts);
  AppendCells(sink, baker.cells);
  AppendSurfaceTable(sink, surfaces);
  AppendCoordinates(sink, surfaces);
  AppendPages(sink, baker.atlas.pages);

  DeflateLumpWriter deflater(out);
  out.StartLump("LIGHTMAP");
  deflater.Write(sink.bytes.data(), sink.bytes.size());
  deflater.Finish();
}

}  // namespace brennic
