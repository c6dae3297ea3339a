// Vertex welding and the initial segs: one seg per existing side of every
// line, the two segs of a two-sided line paired as partners.
#include <cstdio>

#include "base/console.h"
#include "bsp/bsp_builder.h"
#include "bsp/geometry.h"

namespace brennic {

// Map vertices that no line uses are dropped, equal positions merge, and the
// numbering follows first use. A line naming a vertex that does not exist
// (only an incomplete map has one) keeps its numbers and makes no segs.
void BspBuilder::WeldVertices() {
  const std::vector<Vertex>& mapVertices = map_.VertexList;
  std::vector<int32_t> welded(mapVertices.size(), -1);
  lineUsable_.assign(map_.LineList.size(), 0);
  for (size_t i = 0; i < map_.LineList.size(); ++i) {
    Linedef& line = map_.LineList[i];
    if (line.v1 < 0 || size_t(line.v1) >= mapVertices.size() || line.v2 < 0 ||
        size_t(line.v2) >= mapVertices.size())
      continue;
    lineUsable_[i] = 1;
    for (int32_t* v : {&line.v1, &line.v2}) {
      int32_t& entry = welded[size_t(*v)];
      if (entry == -1) {
        const Vertex& mv = mapVertices[size_t(*v)];
        entry = grid_.FindVertexExact(mv.x, mv.y, mv.udmfIndex);
      }
      *v = entry;
    }
  }
  map_.MapVertexCount = int32_t(vertices_.size());
}

int32_t BspBuilder::SectorOfSide(int32_t side) const {
  if (side < 0 || size_t(side) >= map_.SideList.size()) return -1;
  int32_t sector = map_.SideList[size_t(side)].sector;
  if (sector < 0 || size_t(sector) >= map_.SectorList.size()) return -1;
  return sector;
}

void BspBuilder::MakeInitialSegs() {
  const int32_t sideCount = int32_t(map_.SideList.size());
  for (size_t i = 0; i < map_.LineList.size(); ++i) {
    if (!lineUsable_[i]) continue;
    const Linedef& line = map_.LineList[i];
    bool hasFront = line.sidefront >= 0 && line.sidefront < sideCount;
    bool hasBack = line.sideback >= 0 && line.sideback < sideCount;
    if (!hasFront) {
      ConsolePrintf("Linedef %d does not have a front side.\n", int(i));
    } else {
      MakeSeg(int32_t(i), 0);
    }
    if (hasBack) {
      MakeSeg(int32_t(i), 1);
      if (hasFront) {
        size_t back = segs_.size() - 1;
        segs_[back].partner = int32_t(back - 1);
        segs_[back - 1].partner = int32_t(back);
      }
    }
  }
}

void BspBuilder::MakeSeg(int32_t lineIndex, int side) {
  const Linedef& line = map_.LineList[size_t(lineIndex)];
  BuildSeg seg;
  seg.v1 = side == 0 ? line.v1 : line.v2;
  seg.v2 = side == 0 ? line.v2 : line.v1;
  seg.sidedef = side == 0 ? line.sidefront : line.sideback;
  seg.linedef = lineIndex;
  seg.frontSector = SectorOfSide(seg.sidedef);
  int32_t otherSide = side == 0 ? line.sideback : line.sidefront;
  seg.backSector =
      otherSide >= 0 && size_t(otherSide) < map_.SideList.size() ? SectorOfSide(otherSide) : -1;
  seg.angle = BinaryAngle(X(seg.v2) - X(seg.v1), Y(seg.v2) - Y(seg.v1));

  int32_t index = int32_t(segs_.size());
  BuildVertex& start = vertices_[size_t(seg.v1)];
  seg.nextStarting = start.firstStarting;
  start.firstStarting = index;
  BuildVertex& end = vertices_[size_t(seg.v2)];
  seg.nextEnding = end.firstEnding;
  end.firstEnding = index;
  segs_.push_back(seg);
}

}  // namespace brennic
