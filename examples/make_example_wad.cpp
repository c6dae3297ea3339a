// Writes example.wad for a first run of brennic: MAP01, a small lit UDMF
// map (coloured point and spot lights, a glowing wall and floor, two skies,
// a slope, a 3D floor), and MAP02, a small Doom-format map. Node lumps are
// absent, as a map editor leaves them before the nodes are built.
//
//   make_example_wad [FILE [NAMESPACE]]   (default: example.wad, Orvane)
//
// NAMESPACE writes MAP01 as an editor for another port would, such as zdoom.
#include <cstdio>
#include <exception>
#include <string>

#include "doom_example_map.h"
#include "udmf_example_map.h"
#include "wad/wad_writer.h"

namespace {

void StoreText(brennic::WadWriter& wad, const char* name, const std::string& text) {
  wad.StoreLump(name, text.data(), text.size());
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : "example.wad";
  const std::string nameSpace = argc > 2 ? argv[2] : "Orvane";
  try {
    brennic::WadWriter wad(path, false);
    wad.StoreLump("MAP01", nullptr, 0);
    StoreText(wad, "TEXTMAP", UdmfExampleTextMap(nameSpace));
    wad.StoreLump("ENDMAP", nullptr, 0);
    WriteDoomExampleMap(wad, "MAP02");
    StoreText(wad, "MAPINFO", "map MAP01 \"Lit Courtyards\"\nmap MAP02 \"Two Rooms\"\n");
    wad.Finish();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), e.what());
    return 1;
  }
  std::printf("wrote %s\n", path.c_str());
  return 0;
}
