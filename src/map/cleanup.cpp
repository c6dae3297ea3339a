// Map cleanup: drops zero-length lines, then sides no line uses, then
// sectors no side uses (so a sector used only by an unused side goes too),
// renumbering what refers to them, and records the sector renumbering for
// the REJECT carry-over.
#include "map/cleanup.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "base/console.h"

namespace brennic {
namespace {

// Rejects -1 ("none") and numbers past the end alike, so whatever passes is a valid subscript for
// a list of that count.
bool Names(int32_t index, size_t count) { return index >= 0 && size_t(index) < count; }

const char* Plural(size_t n) { return n > 1 ? "s" : ""; }

// Moves the records whose mark is set to the front, in order; returns the
// new index of every record (-1 for dropped ones) and resizes the list.
template <typename Record>
std::vector<int32_t> Compact(std::vector<Record>& list, const std::vector<bool>& keep) {
  // Works on any record type; keep must be as long as list. Marks 1, 0, 1, 1 give 0, -1, 1, 2, and
  // the list shrinks to three.
  std::vector<int32_t> newIndex(list.size(), -1);
  size_t k = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    if (!keep[i]) continue;
    // k never runs ahead of i, so a move only overwrites a record already moved away or dropped.
    // Skipping k == i avoids moving a record onto itself.
    if (k != i) list[k] = std::move(list[i]);
    newIndex[i] = int32_t(k++);
  }
  list.resize(k);
  return newIndex;
}

void Renumber(int32_t& index, const std::vector<int32_t>& newIndex) {
  // newIndex is as long as the list was before it shrank, so the range test is against old
  // numbers. Apply it once per index: a second pass would take a new number for an old one.
  if (Names(index, newIndex.size())) index = newIndex[size_t(index)];
}

}  // namespace

void RemoveZeroLengthLines(MapData& map) {
  const auto& vertices = map.VertexList;
  std::vector<bool> keep(map.LineList.size());
  for (size_t i = 0; i < keep.size(); ++i) {
    const Linedef& l = map.LineList[i];
    // A line with a missing vertex is not known to be zero-length; it stays.
    if (!Names(l.v1, vertices.size()) || !Names(l.v2, vertices.size())) {
      keep[i] = true;
      continue;
    }
    const Vertex& a = vertices[size_t(l.v1)];
    const Vertex& b = vertices[size_t(l.v2)];
    // Compares positions, not indices: two different vertices at the same point also make a
    // zero-length line.
    keep[i] = a.x != b.x || a.y != b.y;
  }
  size_t before = map.LineList.size();
  // The new line numbers are discarded, so a LineList index taken before this call may name
  // another line afterwards.
  Compact(map.LineList, keep);
  size_t dropped = before - map.LineList.size();
  if (dropped > 0)
    ConsolePrintf("   Removed %zu line%s with 0 length.\n", dropped, Plural(dropped));
}

void PruneSides(MapData& map) {
  std::vector<bool> used(map.SideList.size());
  for (size_t i = 0; i < map.LineList.size(); ++i) {
    const Linedef& l = map.LineList[i];
    if (l.sidefront == -1)
      ConsolePrintf("   Line %zu needs a front sidedef before it will run with Orvane.\n", i);
    else if (Names(l.sidefront, used.size()))
      used[size_t(l.sidefront)] = true;
    // No message here: a line without a back side is simply one-sided.
    if (Names(l.sideback, used.size())) used[size_t(l.sideback)] = true;
  }
  size_t before = map.SideList.size();
  std::vector<int32_t> newIndex = Compact(map.SideList, used);
  size_t dropped = before - map.SideList.size();
  // With nothing dropped, newIndex maps each side to itself and the lines are already right.
  if (dropped == 0) return;
  ConsolePrintf("   Removed %zu unused sidedef%s.\n", dropped, Plural(dropped));
  for (Linedef& l : map.LineList) {
    Renumber(l.sidefront, newIndex);
    Renumber(l.sideback, newIndex);
  }
}

void PruneSectors(MapData& map) {
  std::vector<bool> used(map.SectorList.size());
  for (size_t i = 0; i < map.SideList.size(); ++i) {
    int32_t sector = map.SideList[i].sector;
    if (sector == -1)
      ConsolePrintf("   Sidedef %zu needs a front sector before it will run with Orvane.\n", i);
    else if (Names(sector, used.size()))
      used[size_t(sector)] = true;
  }
  size_t before = map.SectorList.size();
  std::vector<int32_t> newIndex = Compact(map.SectorList, used);
  size_t dropped = before - map.SectorList.size();
  if (dropped == 0) return;
  ConsolePrintf("   Removed %zu unused sector%s.\n", dropped, Plural(dropped));
  for (Sidedef& s : map.SideList) Renumber(s.sector, newIndex);
  // Inverts newIndex, from new number to old: 0, -1, 1, 2 becomes 0, 2, 3. The early return above
  // leaves SectorOrigin untouched when no sector goes.
  map.SectorOrigin.assign(map.SectorList.size(), 0);
  for (size_t old = 0; old < newIndex.size(); ++old)
    if (newIndex[old] >= 0) map.SectorOrigin[size_t(newIndex[old])] = int32_t(old);
}

void CollectPolyobjects(MapData& map) {
  // A single thing of type 3000 switches the numbering for the whole map.
  bool hexenNumbering = std::any_of(map.ThingList.begin(), map.ThingList.end(),
                                    [](const Thing& t) { return t.type == 3000; });
  const int anchor = hexenNumbering ? 3000 : 9300;
  for (const Thing& t : map.ThingList) {
    // Spawn types are 3001 and 3002 or 9301 and 9302, by the anchor chosen; 9303 counts under both
    // numberings.
    bool spawn = t.type == anchor + 1 || t.type == anchor + 2 || t.type == 9303;
    if (t.type != anchor && !spawn) continue;
    PolySpot spot{int32_t(t.angle), t.x, t.y};
    (t.type == anchor ? map.PolyAnchorSpots : map.PolySpawnSpots).push_back(spot);
  }
}

void ComputeBoundingBox(MapData& map) {
  if (map.VertexList.empty()) return;
  // Starts from a real vertex, since starting from 0 would stretch the box of a map spanning 100
  // to 200 back to the origin.
  map.LowX = map.HighX = map.VertexList[0].x;
  map.LowY = map.HighY = map.VertexList[0].y;
  for (const Vertex& v : map.VertexList) {
    map.LowX = std::min(map.LowX, v.x);
    map.HighX = std::max(map.HighX, v.x);
    map.LowY = std::min(map.LowY, v.y);
    map.HighY = std::max(map.HighY, v.y);
  }
}

void CleanupMap(MapData& map, const Settings& settings) {
  // Must come before PruneSectors, which shrinks the list.
  map.LoadedSectorCount = int32_t(map.SectorList.size());
  // Goes first so that sides used only by zero-length lines are unused by the time PruneSides
  // looks. It runs even with noPrune.
  RemoveZeroLengthLines(map);
  if (!settings.noPrune) {
    PruneSides(map);
    PruneSectors(map);
  }
  if (map.HexenSpecials && settings.checkPolyobjects) CollectPolyobjects(map);
  ComputeBoundingBox(map);
}

}  // namespace brennic
