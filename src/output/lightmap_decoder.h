// Reads a LIGHTMAP lump back: inflates it and parses every table, checking
// each count against the bytes that are left and the references between the
// tables, so that a damaged or hostile file raises an error instead of being
// read past its end.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "map/baked_lightmap.h"
#include "map/vec3.h"

namespace brennic {

struct DecodedLightCell {
  int16_t zStart = 0;
  uint16_t layerCount = 0;
  std::vector<Vec3> samples;  // layer * kCellLayerSamples + iy * kCellColumns + ix
};

struct DecodedLightmapSurface {
  int32_t kind = 0;  // 1..5, as SurfaceKind
  int32_t sourceIndex = 0;
  int32_t controlSector = -1;
  int32_t page = 0;
  uint32_t firstCoordinate = 0;  // in (u, v) pairs
  uint32_t vertexCount = 0;      // up to the next surface's first coordinate
};

struct DecodedLightmap {
  uint16_t pageSize = 0;
  uint16_t pageCount = 0;
  uint32_t surfaceCount = 0;
  uint32_t coordinateCount = 0;
  int16_t gridOriginX = 0, gridOriginY = 0;
  uint16_t gridWidth = 0, gridHeight = 0;
  uint32_t sampleCount = 0;
  std::vector<DecodedLightCell> cells;  // y * gridWidth + x
  std::vector<DecodedLightmapSurface> surfaces;
  std::vector<float> coordinates;            // u, v per vertex, in the lump's vertex order
  std::vector<std::vector<uint16_t>> pages;  // pageSize * pageSize * 3 halves each
  uint64_t contentSize = 0;                  // inflated bytes
};

// The lump as stored (a zlib stream). Raises "LIGHTMAP: <reason>" (or the
// inflater's "zlib stream: <reason>") as a runtime error.
DecodedLightmap DecodeLightmap(std::span<const uint8_t> lump);
// The inflated content.
DecodedLightmap DecodeLightmapContent(std::span<const uint8_t> content);

}  // namespace brennic
