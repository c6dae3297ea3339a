// One UDMF map through the whole program in memory: the TEXTMAP read,
// cleanup, node step, lightmap step and write, then the written TEXTMAP
// read again and the ZNODES stream decoded. Input: a byte of options
// (FuzzSettings), then the TEXTMAP text.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "fuzz_support.h"

using namespace brennic::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const Bytes archive =
      BuildArchive({{"MAP01", {}}, {"TEXTMAP", Bytes(data + 1, data + size)}, {"ENDMAP", {}}});
  if (!BakeWithinBudget(archive.data(), archive.size())) {
    ForgetKeyTexts();
    return 0;
  }
  if (std::optional<Bytes> out = RunArchive(archive.data(), archive.size(), FuzzSettings(data[0])))
    CheckWrittenMaps(*out);
  ForgetKeyTexts();
  return 0;
}
