// The vanilla node lumps (SEGS, SSECTORS, NODES) made from the GL tree, for
// ports that read no GL nodes: the GL leaves without their minisegs, over
// the same partitions. The split vertices the segs need go after the map's
// own in VERTEXES.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "map/map_data.h"

namespace brennic {

struct ClassicSeg {
  int32_t v1, v2;  // into VERTEXES: the map's vertices, then the added ones
  uint16_t angle;  // binary angle of v1 -> v2, from the exact split points
  int32_t linedef;
  int16_t side;
  int16_t offset;  // map units along the line from the start of its side
};

struct ClassicVertex {
  int16_t x, y;
};

struct ClassicNodes {
  // VERTEXES entries after the map's own, rounded to the nearest unit.
  std::vector<ClassicVertex> addedVertices;
  std::vector<ClassicSeg> segs;
  std::vector<Subsector> subsectors;  // index `segs`; nodes are the GL tree's
  // When a count is past what 16-bit indices hold: the one line that says
  // which, and every list above empty.
  std::string limitMessage;
};

ClassicNodes BuildClassicNodes(const MapData& map);

std::vector<uint8_t> EncodeClassicSegs(const std::vector<ClassicSeg>& segs);
std::vector<uint8_t> EncodeClassicVertices(const std::vector<ClassicVertex>& vertices);

}  // namespace brennic
