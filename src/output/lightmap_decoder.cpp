// The LIGHTMAP decoder: header, cells, samples, surface table, coordinates
// and pages, each count checked before anything is allocated for it.
#include "output/lightmap_decoder.h"

#include <bit>

#include "output/deflate_decoder.h"
#include "output/gl_tree_decoder.h"

namespace brennic {
namespace {

// Parses the inflated bytes front to back through one DecoderInput whose position every reader
// advances, so the readers must run in the order DecodeLightmapContent calls them. ReadHeader
// stores the counts in the DecodedLightmap, and the later readers size their tables from them. A
// failed check throws out of the whole decode, so a caller gets a complete record or none.
float ReadFloat(DecoderInput& in) { return std::bit_cast<float>(in.U32()); }

void ReadHeader(DecoderInput& in, DecodedLightmap& lump) {
  if (in.U32() != 0) in.Fail("first field is not 0");
  lump.pageSize = in.U16();
  lump.pageCount = in.U16();
  lump.surfaceCount = in.U32();
  lump.coordinateCount = in.U32();
  lump.gridOriginX = int16_t(in.U16());
  lump.gridOriginY = int16_t(in.U16());
  lump.gridWidth = in.U16();
  lump.gridHeight = in.U16();
  lump.sampleCount = in.U32();
}

void ReadCells(DecoderInput& in, DecodedLightmap& lump) {
  // Widened first: two 16-bit factors would multiply as int, and 65535 * 65535 does not fit one.
  uint64_t cellCount = uint64_t(lump.gridWidth) * lump.gridHeight;
  in.NeedEntries(cellCount, 4);
  lump.cells.resize(size_t(cellCount));
  uint64_t layers = 0;
  for (DecodedLightCell& cell : lump.cells) {
    cell.zStart = int16_t(in.U16());
    cell.layerCount = in.U16();
    layers += cell.layerCount;
  }
  // The resizes below go by each cell's layerCount, so the total must equal sampleCount for the
  // one check of 12 bytes a sample to cover them all.
  if (layers * kCellLayerSamples != lump.sampleCount)
    in.Fail("sample count differs from the cells' layers");
  in.NeedEntries(lump.sampleCount, 12);
  for (DecodedLightCell& cell : lump.cells) {
    cell.samples.resize(size_t(cell.layerCount) * kCellLayerSamples);
    for (Vec3& c : cell.samples) {
      c.x = ReadFloat(in);
      c.y = ReadFloat(in);
      c.z = ReadFloat(in);
    }
  }
}

void ReadSurfaces(DecoderInput& in, DecodedLightmap& lump) {
  in.NeedEntries(lump.surfaceCount, 20);
  lump.surfaces.resize(lump.surfaceCount);
  for (DecodedLightmapSurface& s : lump.surfaces) {
    s.kind = int32_t(in.U32());
    s.sourceIndex = int32_t(in.U32());
    s.controlSector = int32_t(in.U32());
    s.page = int32_t(in.U32());
    s.firstCoordinate = in.U32();
    if (s.kind < 1 || s.kind > 5) in.Fail("unknown surface kind");
    if (s.page < 0 || s.page >= lump.pageCount) in.Fail("surface page out of range");
    if (s.controlSector < -1) in.Fail("control sector out of range");
  }
  // Each surface's coordinates run up to the next one's first.
  uint32_t expectedFirst = 0;
  // Firsts of 0, 4 and 10 with coordinateCount 15 give vertex counts of 4, 6 and 5.
  for (size_t i = 0; i < lump.surfaces.size(); ++i) {
    DecodedLightmapSurface& s = lump.surfaces[i];
    uint32_t end =
        i + 1 < lump.surfaces.size() ? lump.surfaces[i + 1].firstCoordinate : lump.coordinateCount;
    // From the second surface on, expectedFirst already equals firstCoordinate, so that test only
    // makes the first surface start at 0. The `end` tests keep the subtraction below from
    // wrapping.
    if (s.firstCoordinate != expectedFirst || end < s.firstCoordinate || end > lump.coordinateCount)
      in.Fail("surface coordinates out of order");
    s.vertexCount = end - s.firstCoordinate;
    if (s.kind <= 3 && s.vertexCount != 4) in.Fail("wall without four coordinates");
    expectedFirst = end;
  }
  // Without surfaces the loop never runs, so stray coordinates need their own check.
  if (lump.surfaces.empty() && lump.coordinateCount != 0) in.Fail("coordinates without surfaces");
}

void ReadCoordinates(DecoderInput& in, DecodedLightmap& lump) {
  in.NeedEntries(lump.coordinateCount, 8);
  lump.coordinates.resize(size_t(lump.coordinateCount) * 2);
  for (float& value : lump.coordinates) value = ReadFloat(in);
}

void ReadPages(DecoderInput& in, DecodedLightmap& lump) {
  uint64_t halves = uint64_t(lump.pageSize) * lump.pageSize * 3;
  // Pages of size 0 take no bytes, so the size check could not bound their count.
  if (lump.pageCount != 0 && halves == 0) in.Fail("pages of size 0");
  // A half takes two bytes: pageSize 128 gives 49152 halves, 98304 bytes a page.
  if (lump.pageCount != 0) in.NeedEntries(lump.pageCount, halves * 2);
  lump.pages.resize(lump.pageCount);
  for (std::vector<uint16_t>& page : lump.pages) {
    page.resize(size_t(halves));
    for (uint16_t& half : page) half = in.U16();
  }
}

}  // namespace

DecodedLightmap DecodeLightmapContent(std::span<const uint8_t> content) {
  DecoderInput in(content, "LIGHTMAP");
  DecodedLightmap lump;
  lump.contentSize = content.size();
  ReadHeader(in, lump);
  ReadCells(in, lump);
  ReadSurfaces(in, lump);
  ReadCoordinates(in, lump);
  ReadPages(in, lump);
  in.ExpectEnd();
  return lump;
}

DecodedLightmap DecodeLightmap(std::span<const uint8_t> lump) {
  // The decoder reads through a span over this local vector, while the tables it returns hold
  // their own values.
  std::vector<uint8_t> content = InflateLumpStream(lump);
  return DecodeLightmapContent(content);
}

}  // namespace brennic
