// make_fuzz_seeds DIR: writes the seed corpus of every fuzz target, from
// the fixtures the tests build and a few small Freedoom maps, into
// DIR/wad, DIR/binary_map, DIR/udmf_map, DIR/script and DIR/bake.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "support/hostile_maps.h"
#include "support/map_builder.h"
#include "support/run_program.h"
#include "support/sample_maps.h"
#include "support/stress_maps.h"
#include "support/udmf_builder.h"
#include "support/wad_builder.h"

namespace brennic::test {
namespace {

namespace fs = std::filesystem;

// Copies the first map of that name: its marker, given no data, then the lumps up to EndOfMap. A
// lump that has the name but starts no map is passed over. If none is found it throws, and main
// ends with status 1.
std::vector<Lump> RealMap(const char* wad, const char* map) {
  WadReader reader(FreedoomWad(wad));
  for (int i = 0; i < reader.LumpCount(); ++i) {
    if (reader.EntryName(i) != map || !reader.StartsMap(i)) continue;
    std::vector<Lump> lumps{{map, {}}};
    for (int k = i + 1; k < reader.EndOfMap(i); ++k)
      lumps.push_back({reader.EntryName(k), reader.ReadLump(k)});
    return lumps;
  }
  throw std::runtime_error(std::string(map) + " is not in " + wad);
}

// Returns a pointer into the caller's vector, valid only while that vector is unchanged. Null
// means no such lump, while an empty lump gives a pointer to empty data.
const Bytes* Find(const std::vector<Lump>& lumps, const char* name) {
  for (const Lump& l : lumps)
    if (l.name == name) return &l.data;
  return nullptr;
}

// The binary map target's framing: options, layout, lumps split by "LUMP".
Bytes Framed(uint8_t mode, const std::vector<Lump>& lumps) {
  // BEHAVIOR is what marks the Hexen layout here; the flag becomes the second byte and adds the
  // seventh lump below.
  const bool hexen = Find(lumps, "BEHAVIOR") != nullptr;
  Bytes out{mode, uint8_t(hexen)};
  const char* names[] = {"THINGS",  "LINEDEFS", "SIDEDEFS", "VERTEXES",
                         "SECTORS", "REJECT",   "BEHAVIOR"};
  for (size_t k = 0; k < (hexen ? 7u : 6u); ++k) {
    // The separator is written even when the lump after it is missing, so each lump keeps its
    // place: a Doom seed is given five separators, a Hexen seed six.
    if (k > 0) out.insert(out.end(), {'L', 'U', 'M', 'P'});
    if (const Bytes* data = Find(lumps, names[k]))
      out.insert(out.end(), data->begin(), data->end());
  }
  return out;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The counter is shared by all folders, so numbers skip within a folder: the seven binary maps
// take seed-0 to seed-6, then the first UDMF text gets seed-7 and its bare script seed-8.
void Write(const fs::path& dir, int& n, const Bytes& bytes) {
  fs::create_directories(dir);
  WriteFile((dir / ("seed-" + std::to_string(n++))).string(), bytes);
}

void WriteSeeds(const fs::path& root) {
  int n = 0;
  const std::vector<Lump> small = RealMap("freedm.wad", "MAP12");
  const std::vector<Lump> smallDoom2 = RealMap("freedoom2.wad", "MAP30");
  const std::vector<std::vector<Lump>> binary = {ThreeRooms().DoomLumps(),
                                                 PolyobjectMap().HexenLumps(),
                                                 ThreeRooms().HexenLumps(),
                                                 OverlappingRoom(40, 512, 3).DoomLumps(),
                                                 RoomGrid(3, 4).DoomLumps(),
                                                 small,
                                                 smallDoom2};
  const uint8_t modes[] = {0, 1, 2, 3, 4, 0x19, 0x22, 0x40};
  for (size_t k = 0; k < binary.size(); ++k)
    Write(root / "binary_map", n, Framed(modes[k % 8], binary[k]));

  const std::vector<std::string> texts = {
      SampleUdmfMap("\"zdoom\"").Text(),
      SampleUdmfMap("\"Hexen\"").Text(true),
      UdmfFromMap(ThreeRooms()).Text(),
      UdmfFromMap(PolyobjectMap(), "\"zdoom\"").Text(true),
      [&] {
        // UdmfFromDoomMap takes a reader, so the map goes through a temporary file, which must
        // exist until the text is made.
        WadBuilder wad;
        wad.Add(small);
        const Bytes archive = wad.Build();
        TempDir dir;
        WriteFile(dir.File("small.wad"), archive);
        WadReader reader(dir.File("small.wad"));
        return UdmfFromDoomMap(reader, 0).Text();
      }(),
  };
  // Each text serves two targets: with an options byte in front for udmf_map, and bare for script.
  for (size_t k = 0; k < texts.size(); ++k) {
    Bytes seed{modes[k % 8]};
    const Bytes text = Text(texts[k]);
    seed.insert(seed.end(), text.begin(), text.end());
    Write(root / "udmf_map", n, seed);
    Write(root / "script", n, text);
  }
  for (const char* snippet :
       {"a;b // c\n/* d */ \"e\\\"f\" 12abc 1e10 0x1F -12.5 +16 1e+2 a/b {}|=",
        "namespace = \"zdoom\";\nthing { x = 1; y = 2; }\nplugin { k = v; }\nz = 1;"})
    Write(root / "script", n, Text(snippet));

  // The bake's: every map that once broke it, and the sample maps, at
  // several texel and page sizes.
  std::vector<UdmfBuilder> bakes = HostileBakeMaps();
  bakes.push_back(SampleUdmfMap("\"Hexen\""));
  bakes.push_back(UdmfFromMap(ThreeRooms()));
  for (size_t k = 0; k < bakes.size(); ++k) {
    // Steps of 5 modulo 32 give 32 different values before one repeats; k = 7 gets 35 - 32 = 3.
    Bytes seed{uint8_t(k * 5 % 32)};
    const Bytes text = Text(bakes[k].Text());
    seed.insert(seed.end(), text.begin(), text.end());
    Write(root / "bake", n, seed);
  }
  // One archive holds plain lumps, a Doom map with an empty GL set behind it, a Hexen map and a
  // UDMF map, so a single seed offers the walk all these kinds.
  WadBuilder archive;
  archive.Add("PLAYPAL", Bytes(768, 7))
      .Add(ThreeRooms().DoomLumps("MAP01"))
      .Add({{"GL_MAP01", {}}, {"GL_VERT", {}}, {"GL_SEGS", {}}, {"GL_SSECT", {}}, {"GL_NODES", {}}})
      .Add(PolyobjectMap().HexenLumps("MAP02"))
      .Add(UdmfFromMap(ThreeRooms()).Lumps("MAP03"))
      .Add("DEMO1", Text("demo"))
      .Add("ENDOOM", Bytes(80, 32));
  Bytes wad = archive.Build();
  wad.push_back(0);  // the options byte
  Write(root / "wad", n, wad);
  // The wad target reads its options from the last byte, so this gives the same archive under
  // value 3, the -Z -5 form.
  wad.back() = 3;
  Write(root / "wad", n, wad);
  // The header kind matters to the run: RunArchive hands it on to the writer.
  Bytes realWad = WadBuilder("IWAD").Add(small).Build();
  realWad.push_back(1);
  Write(root / "wad", n, realWad);
}

}  // namespace
}  // namespace brennic::test

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds DIR\n");
    return 2;
  }
  try {
    brennic::test::WriteSeeds(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_fuzz_seeds: %s\n", e.what());
    return 1;
  }
  return 0;
}
