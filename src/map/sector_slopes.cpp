// Sloped sector planes from vertex heights and Plane_Align lines. Both give
// three points of a plane, stored facing into the sector.
#include "map/sector_slopes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "map/unit_plane.h"

namespace brennic {
namespace {

constexpr int32_t kPlaneAlignSpecial = 181;
constexpr double kNoVertexHeight = 100000;  // UdmfVertex's "not given"

struct Point3 {
  double x = 0, y = 0, z = 0;
};

double MapUnits(Fixed v) { return double(v) / 65536.0; }

bool ValidIndex(int32_t index, size_t size) { return index >= 0 && size_t(index) < size; }

// Whether the sector's kept pairs hold all four keys <prefix>a to <prefix>d.
bool PlaneKeysGiven(const Sector& s, std::string_view prefix) {
  bool given[4] = {};
  for (const UdmfPair& p : s.keys) {
    if (p.key.size() != prefix.size() + 1 || !EqualsNoCase(p.key.substr(0, prefix.size()), prefix))
      continue;
    char c = char(p.key.back() | 0x20);
    if (c >= 'a' && c <= 'd') given[c - 'a'] = true;
  }
  return given[0] && given[1] && given[2] && given[3];
}

// The plane through three points, facing up for a floor and down for a
// ceiling; none when the points lie on one line of the map.
std::optional<Plane> PlaneThrough(Point3 p0, Point3 p1, Point3 p2, bool floor) {
  double ux = p1.x - p0.x, uy = p1.y - p0.y, uz = p1.z - p0.z;
  double vx = p2.x - p0.x, vy = p2.y - p0.y, vz = p2.z - p0.z;
  double a = uy * vz - uz * vy, b = uz * vx - ux * vz, c = ux * vy - uy * vx;
  if (c == 0) return std::nullopt;
  if ((c > 0) != floor) a = -a, b = -b, c = -c;
  double length = std::sqrt(a * a + b * b + c * c);
  a /= length, b /= length, c /= length;
  // Worked out in double, then stored in float as a plane given by keys is.
  return UnitPlane(float(a), float(b), float(c), float(a * p0.x + b * p0.y + c * p0.z));
}

Point3 At(const Vertex& v, double z) { return {MapUnits(v.x), MapUnits(v.y), z}; }

double OwnHeight(const Sector& s, bool floor) {
  return floor ? double(s.floorheight) : double(s.ceilingheight);
}

Plane& PlaneOf(Sector& s, bool floor) { return floor ? s.floorPlane : s.ceilingPlane; }

// The planes that no later rule may change, one flag per sector.
struct Settled {
  std::vector<bool> floor, ceiling;
  std::vector<bool>::reference operator()(size_t sector, bool isFloor) {
    return isFloor ? floor[sector] : ceiling[sector];
  }
};

int32_t SideSector(const MapData& map, int32_t side) {
  if (!ValidIndex(side, map.SideList.size())) return -1;
  int32_t sector = map.SideList[size_t(side)].sector;
  return ValidIndex(sector, map.SectorList.size()) ? sector : -1;
}

// The lines with a side in each sector, in line order, each line once.
std::vector<std::vector<int32_t>> SectorLines(const MapData& map) {
  std::vector<std::vector<int32_t>> lines(map.SectorList.size());
  for (size_t i = 0; i < map.LineList.size(); ++i) {
    const Linedef& l = map.LineList[i];
    int32_t front = SideSector(map, l.sidefront), back = SideSector(map, l.sideback);
    if (front >= 0) lines[size_t(front)].push_back(int32_t(i));
    if (back >= 0 && back != front) lines[size_t(back)].push_back(int32_t(i));
  }
  return lines;
}

// The three distinct vertices of a sector bounded by three lines; none for
// any other shape.
std::optional<std::array<int32_t, 3>> TriangleVertices(const MapData& map,
                                                       const std::vector<int32_t>& lines) {
  if (lines.size() != 3) return std::nullopt;
  std::array<int32_t, 3> corners{};
  size_t count = 0;
  for (int32_t i : lines) {
    for (int32_t v : {map.LineList[size_t(i)].v1, map.LineList[size_t(i)].v2}) {
      if (!ValidIndex(v, map.VertexList.size())) return std::nullopt;
      if (std::find(corners.begin(), corners.begin() + count, v) != corners.begin() + count)
        continue;
      if (count == 3) return std::nullopt;
      corners[count++] = v;
    }
  }
  if (count != 3) return std::nullopt;
  return corners;
}

double GivenHeight(const MapData& map, const Vertex& v, bool floor) {
  if (!ValidIndex(v.udmfIndex - 1, map.UdmfVertices.size())) return kNoVertexHeight;
  const UdmfVertex& u = map.UdmfVertices[size_t(v.udmfIndex - 1)];
  return floor ? u.zfloor : u.zceiling;
}

// A triangle's plane passes through its corners, each at its vertex height
// or, where none is given, at the sector's own height.
void ApplyVertexHeights(MapData& map, const std::vector<std::vector<int32_t>>& sectorLines,
                        Settled& settled) {
  for (size_t s = 0; s < map.SectorList.size(); ++s) {
    std::optional<std::array<int32_t, 3>> corners = TriangleVertices(map, sectorLines[s]);
    if (!corners) continue;
    Sector& sector = map.SectorList[s];
    for (bool floor : {true, false}) {
      if (settled(s, floor)) continue;
      Point3 p[3];
      bool any = false;
      for (int k = 0; k < 3; ++k) {
        const Vertex& v = map.VertexList[size_t((*corners)[k])];
        double given = GivenHeight(map, v, floor);
        any |= given != kNoVertexHeight;
        p[k] = At(v, given != kNoVertexHeight ? given / 65536.0 : OwnHeight(sector, floor));
      }
      if (!any) continue;
      std::optional<Plane> plane = PlaneThrough(p[0], p[1], p[2], floor);
      if (!plane) continue;
      PlaneOf(sector, floor) = *plane;
      settled(s, floor) = true;
    }
  }
}

// The sector's vertex farthest from the line through a and b; none when
// every vertex lies on that line.
std::optional<Vertex> FarthestVertex(const MapData& map, const std::vector<int32_t>& lines,
                                     const Vertex& a, const Vertex& b) {
  double dx = MapUnits(b.x) - MapUnits(a.x), dy = MapUnits(b.y) - MapUnits(a.y);
  double best = 0;
  std::optional<Vertex> farthest;
  for (int32_t i : lines) {
    for (int32_t v : {map.LineList[size_t(i)].v1, map.LineList[size_t(i)].v2}) {
      if (!ValidIndex(v, map.VertexList.size())) continue;
      const Vertex& p = map.VertexList[size_t(v)];
      double distance =
          std::fabs((MapUnits(p.x) - MapUnits(a.x)) * dy - (MapUnits(p.y) - MapUnits(a.y)) * dx);
      if (distance > best) best = distance, farthest = p;
    }
  }
  return farthest;
}

// Argument 1 slopes the front sector's plane, 2 the back sector's: the plane
// holds the line at the other sector's height and the sloped sector's
// farthest vertex at its own.
void AlignPlane(MapData& map, const Linedef& line, int32_t sloped, int32_t other, bool floor,
                const std::vector<int32_t>& slopedLines) {
  if (!ValidIndex(line.v1, map.VertexList.size()) || !ValidIndex(line.v2, map.VertexList.size()))
    return;
  const Vertex& a = map.VertexList[size_t(line.v1)];
  const Vertex& b = map.VertexList[size_t(line.v2)];
  std::optional<Vertex> far = FarthestVertex(map, slopedLines, a, b);
  if (!far) return;
  Sector& sector = map.SectorList[size_t(sloped)];
  double lineHeight = OwnHeight(map.SectorList[size_t(other)], floor);
  std::optional<Plane> plane =
      PlaneThrough(At(a, lineHeight), At(b, lineHeight), At(*far, OwnHeight(sector, floor)), floor);
  if (plane) PlaneOf(sector, floor) = *plane;
}

void ApplyPlaneAlign(MapData& map, const std::vector<std::vector<int32_t>>& sectorLines,
                     Settled& settled) {
  for (const Linedef& line : map.LineList) {
    if (line.special != kPlaneAlignSpecial) continue;
    int32_t front = SideSector(map, line.sidefront), back = SideSector(map, line.sideback);
    if (front < 0 || back < 0) continue;  // one-sided: no other sector to align to
    for (bool floor : {true, false}) {
      int32_t which = line.args[floor ? 0 : 1];
      if (which != 1 && which != 2) continue;
      int32_t sloped = which == 1 ? front : back, other = which == 1 ? back : front;
      if (settled(size_t(sloped), floor)) continue;
      AlignPlane(map, line, sloped, other, floor, sectorLines[size_t(sloped)]);
    }
  }
}

}  // namespace

void ApplySectorSlopes(MapData& map) {
  Settled settled{std::vector<bool>(map.SectorList.size()),
                  std::vector<bool>(map.SectorList.size())};
  for (size_t s = 0; s < map.SectorList.size(); ++s) {
    settled.floor[s] = PlaneKeysGiven(map.SectorList[s], "floorplane_");
    settled.ceiling[s] = PlaneKeysGiven(map.SectorList[s], "ceilingplane_");
  }
  std::vector<std::vector<int32_t>> sectorLines = SectorLines(map);
  ApplyVertexHeights(map, sectorLines, settled);
  if (map.HexenSpecials) ApplyPlaneAlign(map, sectorLines, settled);
}

}  // namespace brennic
