// bench_nodes WAD: times the node step and, apart from it, the blockmap
// for every map of a WAD. One line per map; the last line sums them up.
#include <chrono>
#include <cstdio>
#include <exception>

#include "blockmap/blockmap_builder.h"
#include "driver/map_processor.h"
#include "map/settings.h"
#include "wad/wad_reader.h"

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int Run(const char* wadName) {
  brennic::WadReader reader(wadName);
  brennic::Settings settings;
  int maps = 0;
  double nodeSeconds = 0, blockmapSeconds = 0;
  for (int i = 0; i < reader.LumpCount();) {
    if (!reader.StartsMap(i)) {
      ++i;
      continue;
    }
    brennic::MapProcessor p(reader, i);
    p.LoadMap(settings);
    auto start = std::chrono::steady_clock::now();
    p.RunNodeStep(settings);
    double nodes = SecondsSince(start);
    start = std::chrono::steady_clock::now();
    std::vector<uint16_t> blockmap = brennic::BuildBlockmap(p.Map);
    double blockmapTime = SecondsSince(start);
    const brennic::MapData& map = p.Map;
    std::printf(
        "%s lines=%zu segs=%zu subsectors=%zu nodes=%zu split_vertices=%zu blockmap_words=%zu "
        "node_seconds=%.4f blockmap_seconds=%.4f\n",
        reader.EntryName(i).c_str(), map.LineList.size(), map.GLSegList.size(),
        map.GLLeafList.size(), map.GLNodeList.size(),
        map.GLVertexList.size() > size_t(map.MapVertexCount)
            ? map.GLVertexList.size() - size_t(map.MapVertexCount)
            : size_t(0),
        blockmap.size(), nodes, blockmapTime);
    ++maps;
    nodeSeconds += nodes;
    blockmapSeconds += blockmapTime;
    i = reader.EndOfMap(i);
  }
  std::printf("maps=%d node_seconds=%.3f blockmap_seconds=%.3f\n", maps, nodeSeconds,
              blockmapSeconds);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_nodes WAD\n");
    return 2;
  }
  try {
    return Run(argv[1]);
  } catch (const std::exception& e) {
    std::printf("%s\n", e.what());
    return 20;
  }
}
