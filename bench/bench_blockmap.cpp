// Blockmap building time on the largest map (by line count) of the WADs
// given, default the three Freedoom WADs. Prints figures, the last line
// the result; never asserts.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "blockmap/blockmap_builder.h"
#include "driver/map_processor.h"
#include "map/settings.h"
#include "wad/wad_reader.h"

using namespace brennic;

// Loads every map of the WADs given and keeps the one with the most lines, then builds its
// blockmap over and over, timing each build alone. The sorted times yield the minimum and the
// median.
int main(int argc, char** argv) {
  std::vector<std::string> wads(argv + 1, argv + argc);
  if (wads.empty())
    for (const char* name : {"freedoom1.wad", "freedoom2.wad", "freedm.wad"})
      wads.push_back(std::string("/usr/share/games/doom/") + name);

  MapData largest;
  std::string largestName;
  for (const std::string& wad : wads) {
    WadReader reader(wad);
    for (int i = 0; i < reader.LumpCount(); ++i) {
      if (!reader.StartsMap(i)) continue;
      MapProcessor processor(reader, i);
      processor.LoadMap(Settings{});  // prints the map's name
      // Of maps with equal line counts the first stays. The processor ends with this pass, so its
      // map can be moved out.
      if (processor.Map.LineList.size() > largest.LineList.size()) {
        largest = std::move(processor.Map);
        largestName = wad + " " + reader.EntryName(i);
      }
    }
  }
  std::vector<double> seconds;
  size_t words = 0;
  auto start = std::chrono::steady_clock::now();
  // At least 20 runs, then more until 2 seconds or 2000 runs: a 200 ms build stops after 20 runs,
  // at about 4 seconds.
  while (seconds.size() < 20 ||
         (seconds.size() < 2000 &&
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < 2.0)) {
    auto t0 = std::chrono::steady_clock::now();
    words = BuildBlockmap(largest).size();
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(seconds.begin(), seconds.end());
  // With an even count the median is the upper middle value: of 20 runs, the 11th smallest.
  std::printf("map=%s lines=%zu words=%zu runs=%zu min_ms=%.3f median_ms=%.3f\n",
              largestName.c_str(), largest.LineList.size(), words, seconds.size(),
              seconds.front() * 1e3, seconds[seconds.size() / 2] * 1e3);
}
