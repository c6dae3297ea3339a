// Serialises the bake into the LIGHTMAP content (header, cell table, cell
// samples, surface table, coordinates, pages; all little-endian) and writes
// it through the deflate stream.
#include "output/lightmap_lump.h"

#include <bit>
#include <stdexcept>
#include <string>
#include <vector>

#include "output/deflate_lump_writer.h"
#include "wad/bytes.h"

namespace brennic {
namespace {

// Packs a finished bake into one buffer and compresses it. WriteLightmapLump has CountContent
// check that the baker's arrays agree and total what the header states, then lets
// CheckLightmapLimits refuse what the fields cannot hold, and only then appends the sections to a
// single ByteSink. The surface table and the coordinates are written in separate passes that must
// visit the same surfaces in the same order, because the table's offsets are running totals over
// the coordinates that follow.
constexpr uint64_t kLargestField16 = 65535;
constexpr uint64_t kContentLimit = uint64_t(1) << 31;

// What the header counts: only placed surfaces are listed.
struct LumpCounts {
  // The totals are 64 bits wide so that they reach the limit check unwrapped; AppendHeader narrows
  // them afterwards.
  uint64_t surfaces = 0;
  // Counts (u, v) pairs, one per vertex, not single floats.
  uint64_t coordinates = 0;
  uint64_t samples = 0;
};

// Only -1 means unplaced. Another negative page counts as placed, so that CountContent reports it
// instead of dropping the surface.
bool IsPlaced(const Surface& s) { return s.lightmapPage != -1; }

const std::vector<std::unique_ptr<Surface>>& SurfacesOf(const LightmapBaker& baker) {
  // Static, because a reference to it is returned: a baker without a scene then looks like one
  // with no surfaces.
  static const std::vector<std::unique_ptr<Surface>> none;
  return baker.scene ? baker.scene->surfaces : none;
}

[[noreturn]] void Inconsistent(const std::string& what) {
  // A logic_error, unlike the runtime_error of the size limits, so a handler for runtime_error
  // does not catch it.
  throw std::logic_error("LIGHTMAP: the bake's result is inconsistent: " + what);
}

LumpCounts CountContent(const LightmapBaker& baker) {
  LumpCounts counts;
  if (baker.cells.size() != uint64_t(baker.gridWidth) * uint64_t(baker.gridHeight))
    Inconsistent("cell count differs from the grid");
  for (const LightCell& cell : baker.cells) {
    // The sign is tested first, since the cast would turn -1 into a huge unsigned count.
    if (cell.layerCount < 0 || cell.samples.size() != uint64_t(cell.layerCount) * 256)
      Inconsistent("cell samples differ from its layers");
    counts.samples += cell.samples.size();
  }
  for (const auto& s : SurfacesOf(baker)) {
    if (!IsPlaced(*s)) continue;
    if (s->lightmapPage < 0 || s->lightmapPage >= baker.atlas.pageCount)
      Inconsistent("surface page out of range");
    // Each vertex has two floats. Walls need exactly four vertices because AppendCoordinates
    // writes them through a fixed table of four indices.
    if (s->vertexCount < 0 || s->lightmapCoords.size() != 2 * uint64_t(s->vertexCount) ||
        (IsWall(s->kind) && s->vertexCount != 4))
      Inconsistent("surface coordinates differ from its vertices");
    counts.surfaces += 1;
    counts.coordinates += uint64_t(s->vertexCount);
  }
  if (baker.atlas.pages.size() != uint64_t(baker.atlas.pageCount)) Inconsistent("page count");
  // The header has a single page size field, filled from pageWidth, so a differing height could
  // not be expressed.
  if (baker.pageHeight != baker.pageWidth) Inconsistent("pages are not square");
  for (const LightmapPage& page : baker.atlas.pages)
    if (page.size() != uint64_t(baker.pageWidth) * uint64_t(baker.pageHeight) * 3)
      Inconsistent("page size");
  return counts;
}

void CheckField16(int64_t value, const std::string& what) {
  // Taking the value as int64_t lets a negative or oversized one be reported as it is: 65535
  // passes, 65536 and -1 raise.
  if (value < 0 || uint64_t(value) > kLargestField16)
    throw std::runtime_error("Lightmap too large: " + what + " " + std::to_string(value) +
                             ", the LIGHTMAP lump holds at most 65535");
}

// Fields narrower than the value keep its low bits (two's complement).
uint16_t Low16(int32_t v) { return uint16_t(uint32_t(v)); }

void AppendFloat(ByteSink& sink, float v) { sink.U32(std::bit_cast<uint32_t>(v)); }

void AppendHeader(ByteSink& sink, const LightmapBaker& baker, const LumpCounts& counts) {
  // DecodeLightmapContent refuses content whose first field is not 0.
  sink.U32(0);
  sink.U16(Low16(baker.pageWidth)).U16(Low16(baker.atlas.pageCount));
  sink.U32(uint32_t(counts.surfaces)).U32(uint32_t(counts.coordinates));
  // Origins may be negative: -1 is stored as 65535 and the decoder's int16_t cast makes it -1
  // again.
  sink.U16(Low16(baker.gridOriginX)).U16(Low16(baker.gridOriginY));
  sink.U16(Low16(baker.gridWidth)).U16(Low16(baker.gridHeight));
  sink.U32(uint32_t(counts.samples));
}

void AppendCells(ByteSink& sink, const std::vector<LightCell>& cells) {
  // The whole table precedes the first sample, so a reader knows every layer count before it
  // reaches the samples.
  for (const LightCell& cell : cells) sink.U16(Low16(cell.zStart)).U16(Low16(cell.layerCount));
  for (const LightCell& cell : cells)
    for (const Vec3& c : cell.samples) {
      AppendFloat(sink, c.x);
      AppendFloat(sink, c.y);
      AppendFloat(sink, c.z);
    }
}

void AppendSurfaceTable(ByteSink& sink, const std::vector<std::unique_ptr<Surface>>& surfaces) {
  // Counted in pairs: placed surfaces with 4, 5 and 4 vertices get 0, 4 and 9. Unplaced ones must
  // not advance it, as they write no coordinates.
  uint32_t firstCoordinate = 0;
  for (const auto& s : surfaces) {
    if (!IsPlaced(*s)) continue;
    sink.U32(uint32_t(s->kind)).U32(uint32_t(s->sourceIndex)).U32(uint32_t(s->controlSector));
    sink.U32(uint32_t(s->lightmapPage)).U32(firstCoordinate);
    firstCoordinate += uint32_t(s->vertexCount);
  }
}

void AppendVertexCoordinates(ByteSink& sink, const Surface& s, int32_t vertex) {
  // Vertex 3 has its u at index 6 and its v at index 7.
  AppendFloat(sink, s.lightmapCoords[size_t(2 * vertex)]);
  AppendFloat(sink, s.lightmapCoords[size_t(2 * vertex + 1)]);
}

// Floors are stored in reverse seg order, so both flat kinds come out in seg
// order; walls go bottom start, top start, top end, bottom end.
void AppendCoordinates(ByteSink& sink, const std::vector<std::unique_ptr<Surface>>& surfaces) {
  // The baker's order is thus bottom start, bottom end, top start, top end; these indices walk
  // around the outline instead of crossing it.
  static constexpr int32_t kWallOrder[4] = {0, 2, 3, 1};
  for (const auto& s : surfaces) {
    if (!IsPlaced(*s)) continue;
    if (s->kind == SurfaceKind::Floor) {
      // k must be signed for the loop to end: three vertices are written as 2, 1, 0, and none at
      // all when the count is 0.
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
    for (uint16_t half : page) sink.U16(half);
}

}  // namespace

uint64_t LightmapContentSize(uint64_t cells, uint64_t samples, uint64_t surfaces,
                             uint64_t coordinates, uint64_t pageSide, uint64_t pages) {
  // The header's fields add up to 28 bytes, a table row is five 32-bit fields, and a texel three
  // 16-bit halves. This must change together with the Append functions.
  return 28 + 4 * cells + 12 * samples + 20 * surfaces + 8 * coordinates +
         6 * pageSide * pageSide * pages;
}

void CheckLightmapLimits(uint64_t contentBytes, int64_t pageCount, int64_t pageSize,
                         int64_t gridWidth, int64_t gridHeight) {
  // The fields are tested before the total, so an oversized page count is named even when the
  // content is too large as well.
  CheckField16(pageCount, "page count");
  CheckField16(pageSize, "page size");
  CheckField16(gridWidth, "grid width");
  CheckField16(gridHeight, "grid height");
  if (contentBytes >= kContentLimit)
    throw std::runtime_error("Lightmap too large: the LIGHTMAP lump would hold " +
                             std::to_string(contentBytes) + " bytes, it must stay below 2^31");
}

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
  // The lump is opened only after the whole content has been built, so a bake refused above leaves
  // no started lump behind.
  out.StartLump("LIGHTMAP");
  deflater.Write(sink.bytes.data(), sink.bytes.size());
  deflater.Finish();
}

}  // namespace brennic
