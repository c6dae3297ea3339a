// Any bytes as the input archive: the header and directory checks, the
// walks that find maps, GL lump sets and map lumps, lump reads, and the
// program's whole directory walk over it, whose output must read back.
// The last byte picks the options (FuzzSettings).
#include <cstddef>
#include <cstdint>
#include <new>

#include "fuzz_support.h"
#include "wad/file_failure.h"
#include "wad/wad_format.h"
#include "wad/wad_reader.h"

using namespace brennic;
using namespace brennic::fuzz;

namespace {

void WalkNames(WadReader& reader) {
  const int count = reader.LumpCount();
  for (int i = -1; i <= count; ++i) {
    const bool inside = i >= 0 && i < count;
    Require(inside || reader.EntryName(i).empty(), "a name outside the directory");
    if (reader.StartsMap(i)) {
      const int end = reader.EndOfMap(i);
      Require(end > i && end <= count + 1, "a map ends inside itself or past the directory");
    }
    if (reader.StartsGLSet(i)) {
      const int end = reader.EndOfGLSet(i);
      Require(end >= i + 5 && end <= i + 6 && end <= count, "a GL set of the wrong length");
    }
    for (const MapLumpName& entry : MapMarkerNames) {
      const int at = reader.LocateMapLump(entry.name, i);
      Require(
          at == -1 || (at > i && at < count && LumpNamesEqual(reader.EntryName(at), entry.name)),
          "a map lump found outside the map or under another name");
    }
    if (!inside) continue;
    try {
      reader.ReadLump(i);
    } catch (const FileFailure&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    WadReader reader(data, size, "fuzz.wad");
    WalkNames(reader);
  } catch (const FileFailure&) {
    return 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
  if (BakeWithinBudget(data, size))
    RunArchive(data, size, FuzzSettings(size > 0 ? data[size - 1] : 0));
  ForgetKeyTexts();
  return 0;
}
