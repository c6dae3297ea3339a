// The square lightmap pages and their skylines: texel rectangles are placed
// lowest first, then leftmost, on the first page with room.
#pragma once

#include <cstdint>
#include <vector>

#include "map/baked_lightmap.h"

namespace brennic {

// The lowest free row of every column of a page.
using PageSkyline = std::vector<int32_t>;

struct LightmapAtlas {
  int32_t pageWidth = 0, pageHeight = 0;
  std::vector<LightmapPage> pages;
  std::vector<PageSkyline> skylines;
  // Per page, the columns where its skyline changes height, 0 first: the
  // only places worth trying.
  std::vector<std::vector<int32_t>> runStarts;
  // Per page, the height of its lowest column; pages before firstOpenPage
  // are full to the top. Both let a search pass over pages without room.
  std::vector<int32_t> lowestColumns;
  int32_t firstOpenPage = 0;
  int32_t pageCount = 0;
  // When clear, AddPage counts a page without its texels, so that a bake
  // learns how many pages it needs before it spends their memory.
  bool storePages = true;

  bool AllocateRect(int32_t w, int32_t h, int32_t& x, int32_t& y, int32_t& page);
  void AddPage();
  // Gives every counted page its zero texels.
  void AllocatePages();
};

}  // namespace brennic
