// REJECT carry-over. A table that fits the sectors as loaded is kept; after
// pruning, each kept pair of sectors takes its bit from the old numbering.
#include "output/reject.h"

#include <cstdio>

#include "base/console.h"

namespace brennic {

uint64_t RejectSize(uint64_t sectors) { return (sectors * sectors + 7) / 8; }

bool RejectBit(const std::vector<uint8_t>& table, uint64_t bit) {
  return (table[bit / 8] >> (bit % 8)) & 1;
}

std::vector<uint8_t> RemapReject(const std::vector<uint8_t>& table, uint64_t oldSectors,
                                 const std::vector<int32_t>& origin) {
  // The loader's origins are below oldSectors; a bit past the old table
  // (a table and origins that do not belong together) reads as clear.
  const uint64_t n = origin.size();
  std::vector<uint8_t> result(RejectSize(n), 0);
  for (uint64_t i = 0; i < n; ++i) {
    for (uint64_t j = 0; j < n; ++j) {
      uint64_t oldBit = uint64_t(origin[i]) * oldSectors + uint64_t(origin[j]);
      if (oldBit / 8 < table.size() && RejectBit(table, oldBit))
        result[(i * n + j) / 8] |= uint8_t(1u << ((i * n + j) % 8));
    }
  }
  return result;
}

void PrepareReject(MapData& map, WadReader& reader, int markerIndex, const Settings& settings) {
  const uint64_t sectors = map.SectorList.size();
  map.RejectTable.clear();
  switch (settings.rejectMode) {
    case RejectMode::Zeroes:
      map.RejectTable.assign(RejectSize(sectors), 0);
      return;
    case RejectMode::Empty:
      return;
    case RejectMode::Rebuild:
      ConsolePrintf("   Rebuilding the reject is unsupported.\n");
      break;
    case RejectMode::KeepInput:
      break;
  }
  int lump = reader.LocateMapLump("REJECT", markerIndex);
  if (lump < 0) return;
  std::vector<uint8_t> table = reader.ReadLump(lump);
  const uint64_t loaded = uint64_t(map.LoadedSectorCount);
  if (table.size() != RejectSize(loaded)) {
    if (!table.empty()) ConsolePrintf("   REJECT is the wrong size, so it will be removed.\n");
    return;
  }
  map.RejectTable =
      loaded == sectors ? std::move(table) : RemapReject(table, loaded, map.SectorOrigin);
}

}  // namespace brennic
