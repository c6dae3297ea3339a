// Blockmap builder. Every line is walked over the blocks its segment passes
// through, with exact integer arithmetic; the lists are gathered per block
// in line order, then packed behind the offset table with identical lists
// shared through 4096 hash buckets.
#include "blockmap/blockmap_builder.h"

#include <algorithm>
#include <cstdlib>
#include <span>

namespace brennic {
namespace {

constexpr int32_t kBlockShift = 7;  // 128 map units
constexpr uint16_t kListEnd = 0xFFFF;

int32_t MapUnits(Fixed f) { return int16_t(f >> 16); }

int64_t FloorDiv(int64_t num, int64_t den) {
  if (den < 0) num = -num, den = -den;
  return num >= 0 ? num / den : -((-num + den - 1) / den);
}

int64_t CeilDiv(int64_t num, int64_t den) { return -FloorDiv(-num, den); }

struct Grid {
  int32_t originX, originY, columns, rows;
};

// The (block, line) pairs in the order they are found; lines are walked in
// increasing order, so each block's lines come out increasing.
class BlockLists {
 public:
  explicit BlockLists(const Grid& grid) : grid_(grid) {}

  // Blocks off the grid (vertices outside the bounds) are skipped.
  void Add(int32_t column, int32_t row, uint16_t line) {
    if (column < 0 || row < 0 || column >= grid_.columns || row >= grid_.rows) return;
    pairs_.push_back({uint32_t(row) * uint32_t(grid_.columns) + uint32_t(column), line});
  }

  // Per block the start of its lines in `lines`; block i owns
  // lines[start[i] .. start[i + 1]).
  void Gather(std::vector<uint32_t>& start, std::vector<uint16_t>& lines) const {
    size_t blocks = size_t(grid_.columns) * size_t(grid_.rows);
    start.assign(blocks + 1, 0);
    for (const Pair& p : pairs_) ++start[p.block + 1];
    for (size_t i = 0; i < blocks; ++i) start[i + 1] += start[i];
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
    lines.resize(pairs_.size());
    for (const Pair& p : pairs_) lines[fill[p.block]++] = p.line;
  }

 private:
  struct Pair {
    uint32_t block;
    uint16_t line;
  };
  Grid grid_;
  std::vector<Pair> pairs_;
};

// Walks a line row by row from its first end's row to its last's, and in
// each row over the columns from where the line enters to where it leaves.
// The column where it leaves a row is that of the exact crossing with the
// row border when going up, and that of the line just past the border when
// going down; a point on a column border counts to the column on its
// right. So a line through a block corner also gets one of the two blocks
// it only touches there: going up and right, or down, the one it reaches by
// stepping a column first; going up and left, the one above. `add(column,
// row)` receives each block once, in walking order.
template <typename AddBlock>
void WalkRows(int32_t x1, int32_t y1, int32_t x2, int32_t y2, AddBlock add) {
  const int64_t dx = x2 - x1, dy = y2 - y1;
  const int32_t xs = dx < 0 ? -1 : 1, ys = dy < 0 ? -1 : 1;
  const int32_t lastColumn = x2 >> kBlockShift, lastRow = y2 >> kBlockShift;
  int32_t column = x1 >> kBlockShift, row = y1 >> kBlockShift;
  auto walkTo = [&](int32_t target) {
    while ((target - column) * xs > 0) {
      add(column, row);
      column += xs;
    }
    add(column, row);
  };
  do {
    const int64_t border = int64_t(ys > 0 ? row + 1 : row) << kBlockShift;
    // The crossing's x is x1 + (border - y1) * dx / dy; in blocks:
    const int64_t num = int64_t(x1) * dy + (border - y1) * dx, den = dy << kBlockShift;
    const bool justPastToTheLeft = ys < 0 && xs < 0;
    walkTo(int32_t(justPastToTheLeft ? CeilDiv(num, den) - 1 : FloorDiv(num, den)));
    row += ys;
  } while (row != lastRow);
  walkTo(lastColumn);
}

void AddLine(BlockLists& lists, uint16_t line, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  auto add = [&](int32_t column, int32_t row) { lists.Add(column, row, line); };
  const int32_t bx1 = x1 >> kBlockShift, by1 = y1 >> kBlockShift;
  const int32_t bx2 = x2 >> kBlockShift, by2 = y2 >> kBlockShift;
  if (by1 == by2) {
    for (int32_t bx = std::min(bx1, bx2); bx <= std::max(bx1, bx2); ++bx) add(bx, by1);
    return;
  }
  if (bx1 == bx2) {
    for (int32_t by = std::min(by1, by2); by <= std::max(by1, by2); ++by) add(bx1, by);
    return;
  }
  // Which way a line steps only matters at a block corner it passes
  // through. Exact diagonals step by columns, which is what their tie rule
  // (first block border across against up) comes to with exact crossings: a
  // diagonal through corners going up-right or down-left starts as far from
  // both borders, and one going up-left or down-right gets the same blocks
  // either way.
  if (std::abs(x2 - x1) >= std::abs(y2 - y1))
    WalkRows(x1, y1, x2, y2, add);
  else
    WalkRows(y1, x1, y2, x2, [&](int32_t row, int32_t column) { add(column, row); });
}

// Writes the lists behind the offset table; a list equal to one stored
// before is not stored again. Block numbers in the chains are full width,
// so a grid of more than 65535 blocks keeps its chains intact.
void PackLists(std::vector<uint16_t>& words, size_t blocks, const std::vector<uint32_t>& start,
               const std::vector<uint16_t>& lines) {
  constexpr size_t kHeader = 4;
  auto listOf = [&](size_t block) {
    return std::span<const uint16_t>(lines.data() + start[block], start[block + 1] - start[block]);
  };
  std::vector<int32_t> bucketHead(4096, -1);
  std::vector<int32_t> previous(blocks, -1);
  for (size_t i = 0; i < blocks; ++i) {
    std::span<const uint16_t> list = listOf(i);
    uint32_t h = 0;
    for (uint16_t v : list) h = h * 12235u + v;
    int32_t& head = bucketHead[h & 4095];
    int32_t j = head;
    while (j != -1 && !std::ranges::equal(listOf(size_t(j)), list)) j = previous[size_t(j)];
    if (j != -1) {
      words[kHeader + i] = words[kHeader + size_t(j)];
      continue;
    }
    previous[i] = head;
    head = int32_t(i);
    // Offsets are 16-bit; past 65535 words they wrap, and the map writer warns.
    words[kHeader + i] = uint16_t(words.size());
    words.push_back(0);
    words.insert(words.end(), list.begin(), list.end());
    words.push_back(kListEnd);
  }
}

}  // namespace

std::vector<uint16_t> BuildBlockmap(const MapData& map) {
  const auto& vertices = map.VertexList;
  if (vertices.empty() || map.LineList.size() > kMaxBlockmapLines) return {};
  Grid grid;
  grid.originX = MapUnits(map.LowX);
  grid.originY = MapUnits(map.LowY);
  grid.columns = ((MapUnits(map.HighX) - grid.originX) >> kBlockShift) + 1;
  grid.rows = ((MapUnits(map.HighY) - grid.originY) >> kBlockShift) + 1;
  if (grid.columns < 1 || grid.rows < 1) return {};

  BlockLists lists(grid);
  for (size_t l = 0; l < map.LineList.size(); ++l) {
    const Linedef& line = map.LineList[l];
    if (line.v1 < 0 || line.v2 < 0 || size_t(line.v1) >= vertices.size() ||
        size_t(line.v2) >= vertices.size())
      continue;
    const Vertex& a = vertices[size_t(line.v1)];
    const Vertex& b = vertices[size_t(line.v2)];
    AddLine(lists, uint16_t(l), MapUnits(a.x) - grid.originX, MapUnits(a.y) - grid.originY,
            MapUnits(b.x) - grid.originX, MapUnits(b.y) - grid.originY);
  }
  std::vector<uint32_t> start;
  std::vector<uint16_t> lines;
  lists.Gather(start, lines);

  size_t blocks = size_t(grid.columns) * size_t(grid.rows);
  std::vector<uint16_t> words(4 + blocks);
  words[0] = uint16_t(grid.originX);
  words[1] = uint16_t(grid.originY);
  words[2] = uint16_t(grid.columns);
  words[3] = uint16_t(grid.rows);
  PackLists(words, blocks, start, lines);
  return words;
}

}  // namespace brennic
