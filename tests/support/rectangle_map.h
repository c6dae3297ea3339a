// Small maps made of axis-aligned rectangles, for the bake's fixtures and
// pictures. Each rectangle is its own sector; edges that two rectangles
// share become two-sided lines (textured above and below, so that height
// steps make walls), every other edge a one-sided wall facing inward.
#pragma once

#include <vector>

#include "support/map_builder.h"

namespace brennic::test {

struct Rect {
  int x1, y1, x2, y2;
  FixtureSector sector;
};

MapBuilder RectangleMap(const std::vector<Rect>& rects);

}  // namespace brennic::test
