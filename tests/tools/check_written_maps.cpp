// check_written_maps OUT.wad: decodes every map of an archive that brennic
// wrote and runs the node checks on its tree (and decodes its BLOCKMAP);
// one line per map. Exits 1 when a map fails. For the manual stress runs of
// scripts/stress.sh, whose outputs are too big for the test suite.
#include <cstdio>
#include <exception>

#include "blockmap/blockmap_decoder.h"
#include "support/pipeline.h"

int main(int argc, char** argv) {
  using namespace brennic;
  using namespace brennic::test;
  if (argc != 2) {
    std::fprintf(stderr, "usage: check_written_maps OUT.wad\n");
    return 2;
  }
  int status = 0;
  try {
    for (const OutputMap& map : DecodeOutputMaps(argv[1])) {
      if (!map.decodeError.empty()) {
        std::printf("%s: %s\n", map.name.c_str(), map.decodeError.c_str());
        status = 1;
        continue;
      }
      const NodeCheckResult checks = CheckWrittenNodes(map, 3000);
      std::string blockmap = "none";
      // Past 65535 words the 16-bit offsets wrap, as the size warning says.
      if (map.blockmap.size() >= 2 * 65536) {
        blockmap = std::to_string(map.blockmap.size() / 2) + " words, offsets wrapped";
      } else if (!map.blockmap.empty()) {
        const DecodedBlockmap decoded = DecodeBlockmap(map.blockmap.data(), map.blockmap.size());
        blockmap = std::to_string(decoded.columns) + "x" + std::to_string(decoded.rows);
      }
      std::printf("%s: lines=%zu tree from %s, %s; blockmap %s\n", map.name.c_str(),
                  map.records.LineList.size(), map.treeSource.c_str(), checks.Summary().c_str(),
                  blockmap.c_str());
      if (!checks.Passed()) status = 1;
    }
  } catch (const std::exception& e) {
    std::printf("check_written_maps: %s\n", e.what());
    return 1;
  }
  return status;
}
