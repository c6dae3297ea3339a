// The REJECT table a binary map is written with: carried over from the
// input (remapped when sectors were pruned), all zeroes, or empty.
#pragma once

#include <cstdint>
#include <vector>

#include "map/map_data.h"
#include "map/settings.h"
#include "wad/wad_reader.h"

namespace brennic {

// Bytes of a table for `sectors` sectors: one bit per ordered pair.
uint64_t RejectSize(uint64_t sectors);

// Bit b is bit (b mod 8), from the least significant, of byte b / 8.
bool RejectBit(const std::vector<uint8_t>& table, uint64_t bit);

// The table over the kept sectors: bit i*N+j of the result is bit
// origin[i]*oldSectors+origin[j] of `table`, N = origin.size().
std::vector<uint8_t> RemapReject(const std::vector<uint8_t>& table, uint64_t oldSectors,
                                 const std::vector<int32_t>& origin);

// Fills RejectTable by rejectMode, reading the input's REJECT when it is kept
// or its rebuilding asked for; prints the unsupported and wrong-size messages.
void PrepareReject(MapData& map, WadReader& reader, int markerIndex, const Settings& settings);

}  // namespace brennic
