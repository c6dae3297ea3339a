// One binary map through the whole program in memory: load, cleanup, node
// step, lightmap step and write, in the Doom or the Hexen layout, and the
// written tree and blockmap decoded again. Input: a byte of options
// (FuzzSettings), a byte whose bit 0 asks for the Hexen layout, then the
// lumps THINGS, LINEDEFS, SIDEDEFS, VERTEXES, SECTORS, REJECT and (Hexen)
// BEHAVIOR, separated by the four bytes "LUMP"; missing lumps are empty.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "fuzz_support.h"

using namespace brennic::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t mode = data[0];
  const bool hexen = data[1] & 1;
  std::vector<NamedLump> lumps = {{"MAP01", {}},    {"THINGS", {}},   {"LINEDEFS", {}},
                                  {"SIDEDEFS", {}}, {"VERTEXES", {}}, {"SECTORS", {}},
                                  {"REJECT", {}}};
  if (hexen) lumps.push_back({"BEHAVIOR", {}});
  size_t lump = 1;
  for (size_t i = 2; i < size && lump < lumps.size(); ++i) {
    if (i + 4 <= size && std::memcmp(data + i, "LUMP", 4) == 0) {
      ++lump;
      i += 3;
      continue;
    }
    lumps[lump].second.push_back(data[i]);
  }
  const Bytes archive = BuildArchive(lumps);
  if (!BakeWithinBudget(archive.data(), archive.size())) return 0;
  if (std::optional<Bytes> out = RunArchive(archive.data(), archive.size(), FuzzSettings(mode)))
    CheckWrittenMaps(*out);
  return 0;
}
