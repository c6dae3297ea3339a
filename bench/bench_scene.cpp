// Scene building time (surfaces, triangle soup and collision mesh) on one
// map, default freedoom2.wad MAP12. The builder's console lines go to
// /dev/null while it is timed. Prints figures, the last line the result;
// never asserts.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "driver/map_processor.h"
#include "lightmap/prepare_lighting.h"
#include "lightmap/scene_mesh.h"
#include "map/settings.h"
#include "quiet_console.h"
#include "wad/wad_reader.h"

using namespace brennic;
using bench::Quiet;

// Loads and prepares the map once, then builds its scene again and again from the same unchanged
// map, so only BuildSceneMesh is measured.
int main(int argc, char** argv) {
  std::string wad = argc > 1 ? argv[1] : "/usr/share/games/doom/freedoom2.wad";
  std::string mapName = argc > 2 ? argv[2] : "MAP12";
  WadReader reader(wad);
  int marker = -1;
  for (int i = 0; i < reader.LumpCount() && marker < 0; ++i)
    if (reader.StartsMap(i) && reader.EntryName(i) == mapName) marker = i;
  if (marker < 0) {
    std::fprintf(stderr, "no map %s in %s\n", mapName.c_str(), wad.c_str());
    return 1;
  }
  Settings settings;
  MapProcessor processor(reader, marker);
  {
    // The block ends the redirection after the preparation, so the result line at the end reaches
    // the terminal.
    Quiet out(1), err(2);
    processor.LoadMap(settings);
    processor.RunNodeStep(settings);
    PrepareLighting(processor.Map);
  }
  const MapData& map = processor.Map;

  std::vector<double> seconds;
  size_t surfaces = 0, triangles = 0;
  auto start = std::chrono::steady_clock::now();
  // At least 10 runs, then on until 2 seconds have passed or 500 runs are done. A build of 50 ms
  // gets about 40 runs; one of 1 s still gets 10.
  while (seconds.size() < 10 ||
         (seconds.size() < 500 &&
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < 2.0)) {
    // Set up before the clock is read, so redirecting is not timed. The scene is freed after its
    // time is stored, so that is not timed either.
    Quiet out(1);
    auto t0 = std::chrono::steady_clock::now();
    std::unique_ptr<SceneMesh> scene = BuildSceneMesh(map);
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    surfaces = scene->surfaces.size();
    triangles = scene->triangleSurface.size();
  }
  // Sorted, the first is the minimum and the middle one the median; with 10 runs that is the sixth
  // smallest.
  std::sort(seconds.begin(), seconds.end());
  std::printf(
      "map=%s sides=%zu subsectors=%zu surfaces=%zu triangles=%zu runs=%zu min_ms=%.3f "
      "median_ms=%.3f\n",
      mapName.c_str(), map.SideList.size(), map.GLLeafList.size(), surfaces, triangles,
      seconds.size(), seconds.front() * 1e3, seconds[seconds.size() / 2] * 1e3);
}
