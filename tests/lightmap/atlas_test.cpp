// The skyline atlas: placement cases on hand-made pages, and random
// rectangles checked against an independent lowest-then-leftmost search and
// an occupancy grid.
#include "lightmap/atlas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace brennic {
namespace {

struct Placed {
  int32_t x = -9, y = -9, page = -9;
  bool operator==(const Placed&) const = default;
};

LightmapAtlas MakeAtlas(int32_t side, int32_t pages) {
  LightmapAtlas atlas;
  atlas.pageWidth = atlas.pageHeight = side;
  for (int32_t p = 0; p < pages; ++p) atlas.AddPage();
  return atlas;
}

Placed Allocate(LightmapAtlas& atlas, int32_t w, int32_t h) {
  Placed at;
  EXPECT_TRUE(atlas.AllocateRect(w, h, at.x, at.y, at.page)) << w << "x" << h;
  return at;
}

TEST(Atlas, AddPageAppendsZeroPageAndSkyline) {
  LightmapAtlas atlas = MakeAtlas(8, 0);
  Placed at;
  EXPECT_FALSE(atlas.AllocateRect(1, 1, at.x, at.y, at.page)) << "no page at all";
  EXPECT_EQ(at.page, -1);
  atlas.AddPage();
  atlas.AddPage();
  EXPECT_EQ(atlas.pageCount, 2);
  ASSERT_EQ(atlas.pages.size(), 2u);
  ASSERT_EQ(atlas.skylines.size(), 2u);
  EXPECT_EQ(atlas.pages[1], LightmapPage(8 * 8 * 3, 0));
  EXPECT_EQ(atlas.skylines[1], PageSkyline(8, 0));
}

TEST(Atlas, PlacesLowestThenLeftmost) {
  LightmapAtlas atlas = MakeAtlas(16, 1);
  EXPECT_EQ(Allocate(atlas, 4, 8), (Placed{0, 0, 0}));  // empty page: the corner
  EXPECT_EQ(Allocate(atlas, 4, 2), (Placed{4, 0, 0}));  // to its right on row 0
  EXPECT_EQ(Allocate(atlas, 8, 4), (Placed{8, 0, 0}));  // fills row 0
  EXPECT_EQ(Allocate(atlas, 4, 1), (Placed{4, 2, 0}));  // the lowest gap
  // Skyline now 8 8 8 8 3 3 3 3 4 4 4 4 4 4 4 4: a 6-wide rectangle sits at
  // height 4 at best, and x = 4 is the leftmost place that low.
  EXPECT_EQ(Allocate(atlas, 6, 1), (Placed{4, 4, 0}));
  EXPECT_EQ(atlas.skylines[0], (PageSkyline{8, 8, 8, 8, 5, 5, 5, 5, 5, 5, 4, 4, 4, 4, 4, 4}));
  EXPECT_EQ(Allocate(atlas, 3, 1), (Placed{10, 4, 0}));
}

TEST(Atlas, SecondRectangleGoesOnTopWhenTheRowIsFull) {
  LightmapAtlas atlas = MakeAtlas(8, 1);
  EXPECT_EQ(Allocate(atlas, 5, 3), (Placed{0, 0, 0}));
  EXPECT_EQ(Allocate(atlas, 4, 2), (Placed{0, 3, 0}));
  // A rectangle as wide as the page has only x = 0.
  EXPECT_EQ(Allocate(atlas, 8, 3), (Placed{0, 5, 0}));
  EXPECT_EQ(atlas.skylines[0], PageSkyline(8, 8));
}

TEST(Atlas, FirstPageWithRoomWins) {
  LightmapAtlas atlas = MakeAtlas(8, 2);
  EXPECT_EQ(Allocate(atlas, 8, 6), (Placed{0, 0, 0}));
  EXPECT_EQ(Allocate(atlas, 8, 3), (Placed{0, 0, 1}));  // no room left on page 0
  EXPECT_EQ(Allocate(atlas, 2, 2), (Placed{0, 6, 0}));  // a small one fits back on page 0
  Placed at;
  EXPECT_FALSE(atlas.AllocateRect(8, 6, at.x, at.y, at.page));
  EXPECT_EQ(at.page, -1);
  atlas.AddPage();
  EXPECT_EQ(Allocate(atlas, 8, 6), (Placed{0, 0, 2}));
}

// The placement rule written out plainly: on the first page where some x
// gives room, the lowest resting height over all x, leftmost among ties.
Placed ReferencePlace(std::vector<std::vector<int32_t>>& skylines, int32_t side, int32_t w,
                      int32_t h) {
  for (size_t p = 0; p < skylines.size(); ++p) {
    std::vector<int32_t>& s = skylines[p];
    int32_t bestX = -1, bestY = side + 1;
    for (int32_t x = 0; x + w <= side; ++x) {
      int32_t y = *std::max_element(s.begin() + x, s.begin() + x + w);
      if (y < bestY) bestX = x, bestY = y;
    }
    if (bestX >= 0 && bestY + h <= side) {
      std::fill(s.begin() + bestX, s.begin() + bestX + w, bestY + h);
      return {bestX, bestY, int32_t(p)};
    }
  }
  return {-1, -1, -1};
}

TEST(Atlas, RandomRectanglesStayOnTheirPagesAndNeverOverlap) {
  std::mt19937 random(2024);
  for (int32_t side : {16, 64, 128}) {
    SCOPED_TRACE(side);
    LightmapAtlas atlas = MakeAtlas(side, 0);
    std::vector<std::vector<int32_t>> reference;
    std::vector<std::vector<int>> owner;  // per page, side x side cells: rectangle number + 1
    std::uniform_int_distribution<int32_t> small(1, side / 4), any(1, side);
    for (int n = 0; n < 600; ++n) {
      bool large = n % 10 == 0;
      int32_t w = large ? any(random) : small(random), h = large ? any(random) : small(random);
      Placed at;
      if (!atlas.AllocateRect(w, h, at.x, at.y, at.page)) {
        ASSERT_EQ(at.page, -1);
        atlas.AddPage();
        reference.emplace_back(size_t(side), 0);
        owner.emplace_back(size_t(side * side), 0);
        ASSERT_TRUE(atlas.AllocateRect(w, h, at.x, at.y, at.page)) << "a fresh page takes it";
      }
      Placed expected = ReferencePlace(reference, side, w, h);
      ASSERT_EQ(at, expected) << "rectangle " << n << ": " << w << "x" << h;
      ASSERT_GE(at.x, 0);
      ASSERT_GE(at.y, 0);
      ASSERT_LE(at.x + w, side);
      ASSERT_LE(at.y + h, side);
      for (int32_t y = at.y; y < at.y + h; ++y)
        for (int32_t x = at.x; x < at.x + w; ++x) {
          int& cell = owner[size_t(at.page)][size_t(y * side + x)];
          ASSERT_EQ(cell, 0) << "rectangle " << n << " overlaps rectangle " << cell - 1;
          cell = n + 1;
        }
    }
    EXPECT_EQ(atlas.pageCount, int32_t(atlas.pages.size()));
    EXPECT_GT(atlas.pageCount, 2);
  }
}

}  // namespace
}  // namespace brennic
