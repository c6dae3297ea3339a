// BLOCKMAP decoder for tests and tools: never reads outside the lump.
#include "blockmap/blockmap_decoder.h"

#include <stdexcept>
#include <string>

#include "wad/bytes.h"

namespace brennic {

// The byte overload assembles 16-bit words and passes them here, where the header is read first,
// then one offset per block, then the list each offset leads to. Offsets count words from the
// start of the lump, and blocks sharing an offset each get their own copy of the list.
DecodedBlockmap DecodeBlockmap(const std::vector<uint16_t>& words) {
  DecodedBlockmap result;
  if (words.empty()) return result;
  if (words.size() < 4) throw std::runtime_error("BLOCKMAP has no complete header");
  result.originX = int16_t(words[0]);
  result.originY = int16_t(words[1]);
  result.columns = words[2];
  result.rows = words[3];
  // Both factors are at most 65535, so the product plus 4 stays below 2^32.
  size_t blocks = size_t(result.columns) * size_t(result.rows);
  if (words.size() < 4 + blocks) throw std::runtime_error("BLOCKMAP offset table is cut short");
  result.offsets.assign(words.begin() + 4, words.begin() + 4 + std::ptrdiff_t(blocks));
  result.lines.resize(blocks);
  for (size_t b = 0; b < blocks; ++b) {
    size_t at = result.offsets[b];
    auto fail = [&](const char* what) {
      throw std::runtime_error("BLOCKMAP block " + std::to_string(b) + ": " + what);
    };
    // In a 2 x 1 grid the table fills words 4 and 5, so 6 is the lowest offset accepted.
    if (at < 4 + blocks || at >= words.size()) fail("offset outside the lists");
    if (words[at] != 0) fail("list does not start with 0");
    size_t end = at + 1;
    while (end < words.size() && words[end] != 0xFFFF) ++end;
    if (end == words.size()) fail("list has no 0xFFFF end");
    result.lines[b].assign(words.begin() + std::ptrdiff_t(at + 1),
                           words.begin() + std::ptrdiff_t(end));
  }
  return result;
}

DecodedBlockmap DecodeBlockmap(const uint8_t* data, size_t size) {
  // An odd last byte is dropped: 9 bytes give 4 words.
  std::vector<uint16_t> words(size / 2);
  for (size_t i = 0; i < words.size(); ++i) words[i] = ReadU16(data + 2 * i);
  return DecodeBlockmap(words);
}

}  // namespace brennic
