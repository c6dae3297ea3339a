// bench_nodes WAD: times the node step and, apart from it, the blockmap
// for every map of a WAD. One line per map; the last line sums them up.
// bench_nodes --sizes WAD: the GL tree sizes of every map of an already
// built archive (this program's or a peer's), decoded from the GL node
// stream in SSECTORS / ZNODES or from the GL_ lumps after the map.
// bench_nodes --digest WAD: a hash of every field the node step hands out,
// per map, to show that two builds of the node builder make the same trees
// without writing and baking whole archives.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "base/stopwatch.h"
#include "blockmap/blockmap_builder.h"
#include "driver/map_processor.h"
#include "map/binary_map.h"
#include "map/settings.h"
#include "output/gl_lumps_decoder.h"
#include "output/gl_node_stream_decoder.h"
#include "support/node_digest.h"
#include "udmf/text_map.h"
#include "wad/wad_reader.h"

namespace {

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
    brennic::Stopwatch clock;
    p.RunNodeStep(settings);
    double nodes = clock.Lap();
    std::vector<uint16_t> blockmap = brennic::BuildBlockmap(p.Map);
    double blockmapTime = clock.Lap();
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

// The lump named `name` in [first, end), -1 when none.
int FindLump(const brennic::WadReader& reader, const char* name, int first, int end) {
  for (int i = first; i < end; ++i)
    if (brennic::LumpNamesEqual(reader.EntryName(i), name)) return i;
  return -1;
}

brennic::DecodedGLTree DecodeTree(brennic::WadReader& reader, int marker, int end,
                                  const char** source) {
  *source = "none";
  const bool textMap = reader.StartsUdmfMap(marker);
  std::vector<brennic::Vertex> vertices;
  if (textMap) {
    brennic::MapData map;
    brennic::ReadTextMap(map, reader, marker);
    vertices = map.VertexList;
  } else {
    std::vector<uint8_t> lump = reader.ReadLump(reader.LocateMapLump("VERTEXES", marker));
    vertices = brennic::DecodeVertexes(lump.data(), lump.size());
  }
  // A SSECTORS lump of plain subsector records is no stream: its magic
  // starts with neither 'X' nor 'Z' followed by "GL".
  int stream = FindLump(reader, textMap ? "ZNODES" : "SSECTORS", marker + 1, end);
  if (stream >= 0) {
    std::vector<uint8_t> lump = reader.ReadLump(stream);
    if (lump.size() >= 4 && (lump[0] == 'X' || lump[0] == 'Z') &&
        std::memcmp(lump.data() + 1, "GL", 2) == 0) {
      *source = "stream";
      return brennic::DecodeGLNodeStream(lump, vertices);
    }
  }
  if (reader.StartsGLSet(end)) {
    *source = "GL lumps";
    std::vector<uint8_t> vert = reader.ReadLump(end + 1), segs = reader.ReadLump(end + 2),
                         ssect = reader.ReadLump(end + 3), nodes = reader.ReadLump(end + 4);
    return brennic::DecodeGLLumps({vert, segs, ssect, nodes}, vertices);
  }
  return {};
}

int Digests(const char* wadName) {
  brennic::WadReader reader(wadName);
  brennic::Settings settings;
  int maps = 0;
  for (int i = 0; i < reader.LumpCount();) {
    if (!reader.StartsMap(i)) {
      ++i;
      continue;
    }
    brennic::MapProcessor p(reader, i);
    p.LoadMap(settings);
    p.RunNodeStep(settings);
    const brennic::MapData& map = p.Map;
    std::printf("%s nodes=%zu digest=%016llx\n", reader.EntryName(i).c_str(), map.GLNodeList.size(),
                (unsigned long long)brennic::test::NodeStepDigest(map));
    ++maps;
    i = reader.EndOfMap(i);
  }
  std::printf("maps=%d\n", maps);
  return 0;
}

int Sizes(const char* wadName) {
  brennic::WadReader reader(wadName);
  int maps = 0;
  for (int i = 0; i < reader.LumpCount();) {
    if (!reader.StartsMap(i)) {
      ++i;
      continue;
    }
    const int end = reader.EndOfMap(i);
    const char* source = "";
    brennic::DecodedGLTree tree = DecodeTree(reader, i, end, &source);
    std::printf("%s source=%s format=%d segs=%zu subsectors=%zu nodes=%zu split_vertices=%zu\n",
                reader.EntryName(i).c_str(), source, tree.format, tree.segs.size(),
                tree.subsectors.size(), tree.nodes.size(),
                tree.vertices.size() - size_t(tree.mapVertexCount));
    ++maps;
    i = end;
  }
  std::printf("maps=%d\n", maps);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool sizes = argc == 3 && std::strcmp(argv[1], "--sizes") == 0;
  const bool digest = argc == 3 && std::strcmp(argv[1], "--digest") == 0;
  if (argc != 2 && !sizes && !digest) {
    std::fprintf(stderr,
                 "usage: bench_nodes WAD\n       bench_nodes --sizes BUILT.wad\n"
                 "       bench_nodes --digest WAD\n");
    return 2;
  }
  try {
    if (digest) return Digests(argv[2]);
    return sizes ? Sizes(argv[2]) : Run(argv[1]);
  } catch (const std::exception& e) {
    std::printf("%s\n", e.what());
    return 20;
  }
}
