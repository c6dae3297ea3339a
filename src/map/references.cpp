// A map whose lines or sides point past their lists cannot be rebuilt
// safely; LoadMap reports the first such record and the map is copied
// through unchanged, so nothing of the user's map is lost.
#include "map/references.h"

#include <cstdio>
#include <vector>

namespace brennic {
namespace {

bool Names(int32_t index, size_t count) { return index >= 0 && size_t(index) < count; }
bool NamesOrNone(int32_t index, size_t count) { return index == -1 || Names(index, count); }

std::string Message(const char* what, size_t record, const char* target, int32_t index) {
  char text[160];
  std::snprintf(text, sizeof text,
                "   %s %zu uses %s %d, which does not exist, so the map is copied unchanged.\n",
                what, record, target, index);
  return text;
}

}  // namespace

std::string FindBadReference(const MapData& map) {
  for (size_t i = 0; i < map.LineList.size(); ++i) {
    const Linedef& l = map.LineList[i];
    for (int32_t v : {l.v1, l.v2})
      if (!Names(v, map.VertexList.size())) return Message("Line", i, "vertex", v);
    for (int32_t s : {l.sidefront, l.sideback})
      if (!NamesOrNone(s, map.SideList.size())) return Message("Line", i, "sidedef", s);
  }
  // A side no line uses is pruned, or with --no-prune written as read: its
  // sector index reaches nothing that reads it.
  std::vector<bool> used(map.SideList.size());
  for (const Linedef& l : map.LineList)
    for (int32_t s : {l.sidefront, l.sideback})
      if (s != -1) used[size_t(s)] = true;
  for (size_t i = 0; i < map.SideList.size(); ++i) {
    int32_t s = map.SideList[i].sector;
    if (used[i] && !NamesOrNone(s, map.SectorList.size()))
      return Message("Sidedef", i, "sector", s);
  }
  return {};
}

}  // namespace brennic
