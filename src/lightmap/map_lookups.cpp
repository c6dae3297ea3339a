// Sector, subsector and vertex lookups over the map records and the GL node
// set, shared by the scene, the lights and the passes.
#include "lightmap/map_lookups.h"

#include <cmath>

namespace brennic {

namespace {

// Rejects -1, the mark for no record, as well as indices past the end of a list.
bool ValidIndex(int32_t index, size_t size) { return index >= 0 && size_t(index) < size; }

}  // namespace

int32_t FrontSector(const MapData& map, int32_t side) {
  if (!ValidIndex(side, map.SideList.size())) return -1;
  int32_t sector = map.SideList[side].sector;
  return ValidIndex(sector, map.SectorList.size()) ? sector : -1;
}

int32_t BackSector(const MapData& map, int32_t side) {
  if (!ValidIndex(side, map.SideList.size())) return -1;
  int32_t line = map.SideList[side].line;
  if (!ValidIndex(line, map.LineList.size())) return -1;
  const Linedef& l = map.LineList[line];
  // Without this flag the line has no far side here, even if sideback holds a valid index.
  if (!(l.flags & 0x4)) return -1;
  // With sidefront 6 and sideback 7, side 7 yields 6 and side 6 yields 7.
  int32_t other = l.sidefront == side ? l.sideback : l.sidefront;
  return FrontSector(map, other);
}

int32_t SubsectorSector(const MapData& map, int32_t subsector) {
  if (!ValidIndex(subsector, map.GLLeafList.size())) return -1;
  const Subsector& leaf = map.GLLeafList[subsector];
  if (leaf.segCount <= 0 || !ValidIndex(leaf.firstSeg, map.GLSegList.size())) return -1;
  const GLSeg& seg = map.GLSegList[leaf.firstSeg];
  if (!ValidIndex(seg.linedef, map.LineList.size())) return -1;
  const Linedef& line = map.LineList[seg.linedef];
  // The seg's side tells which of the line's two sides borders the subsector.
  return FrontSector(map, seg.side == 0 ? line.sidefront : line.sideback);
}

// Walks down from the last node, the root of the tree, until a child is marked as a subsector. An
// empty node list gives subsector 0, and so does a child index past the list.
int32_t FindSubsector(const MapData& map, int32_t x, int32_t y) {
  if (map.GLNodeList.empty()) return 0;
  float px = float(x), py = float(y);
  uint32_t child = uint32_t(map.GLNodeList.size() - 1);
  for (;;) {
    const Node& node = map.GLNodeList[child];
    float x0 = float(node.x) / 65536.0f, y0 = float(node.y) / 65536.0f;
    float dx = float(node.dx) / 65536.0f, dy = float(node.dy) / 65536.0f;
    // Tells the side of the partition line by a cross product. For a node at (0, 0) with dx 0 and
    // dy 64, the point (10, 0) gives -640 and takes child 0, while (-10, 0) gives 640 and takes
    // child 1.
    float e = (y0 + dy - py) * (x0 - px) - (x0 + dx - px) * (y0 - py);
    // The sign bit decides, so -0.0 goes to the first child.
    child = node.children[std::signbit(e) ? 0 : 1];
    // The mark comes before the range check, since a marked child is not a node index.
    if (child & kSubsectorBit) return int32_t(child & ~kSubsectorBit);
    if (child >= map.GLNodeList.size()) return 0;
  }
}

// Coordinates are 16.16 fixed point, so 98304 becomes 1.5. The index is not checked; callers must
// pass a valid one.
Vec2 VertexPosition(const MapData& map, int32_t index) {
  const Vertex& v = map.GLVertexList[index];
  return {float(v.x) / 65536.0f, float(v.y) / 65536.0f};
}

// The plane must not be vertical, as c would then be 0.
float PlaneHeight(const Plane& plane, float x, float y) {
  return (plane.d - plane.a * x - plane.b * y) / plane.c;
}

// Needs at least three vertices; d is measured at the first.
void PlaneFromPoints(Surface& surface) {
  const std::vector<Vec3>& p = surface.vertices;
  surface.plane = PlaneFromPoints(p[0], p[1], p[2], p[0]);
}

Plane PlaneFromPoints(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 origin) {
  // The order of the points picks the normal's direction: (0,0,0), (1,0,0), (1,1,0) gives +z, the
  // reverse order -z.
  Vec3 n = Cross(p1 - p0, p2 - p1);
  float s = Dot(n, n);
  Vec3 normal = n * FastInvSqrt(s);
  return {normal.x, normal.y, normal.z, Dot(normal, origin)};
}

}  // namespace brennic
