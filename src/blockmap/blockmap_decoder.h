// Reads a BLOCKMAP lump back into its grid and per-block line lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace brennic {

struct DecodedBlockmap {
  int16_t originX = 0, originY = 0;
  int32_t columns = 0, rows = 0;
  std::vector<uint16_t> offsets;             // per block, row by row from the bottom
  std::vector<std::vector<uint16_t>> lines;  // per block, without the 0 and 0xFFFF
};

// Checks the layout as it decodes: the offset table fits, and every offset
// points at a list 0, lines..., 0xFFFF inside the lump. Any other layout
// throws std::runtime_error naming the block. An empty lump decodes to an
// empty grid.
DecodedBlockmap DecodeBlockmap(const uint8_t* data, size_t size);
DecodedBlockmap DecodeBlockmap(const std::vector<uint16_t>& words);

}  // namespace brennic
