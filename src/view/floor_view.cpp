// Floors matched to their subsectors, the affine lightmap map fitted to the
// vertices, and the pixels painted from it.
#include "view/floor_view.h"

#include <algorithm>
#include <cmath>

#include "view/subsector_drawing.h"
#include "view/tone_map.h"

namespace brennic {
namespace {

constexpr int32_t kFloorKind = 5;

// Least squares over all vertices, about their centre: the coordinates are
// affine in the position, so this is exact up to their float rounding, and
// no three vertices that happen to lie almost in line spoil it.
bool FitAffine(const std::vector<Point2>& xy, const float* uv, LitFloor& floor) {
  // Here xy and uv run in step, two floats in uv for each point. FindLitFloors passes at least
  // three points, so the divisions by n are sound.
  const double n = double(xy.size());
  double cx = 0, cy = 0, cu = 0, cv = 0;
  for (size_t k = 0; k < xy.size(); ++k) {
    cx += xy[k].x;
    cy += xy[k].y;
    cu += uv[2 * k];
    cv += uv[2 * k + 1];
  }
  cx /= n, cy /= n, cu /= n, cv /= n;
  double sxx = 0, sxy = 0, syy = 0, sxu = 0, syu = 0, sxv = 0, syv = 0;
  for (size_t k = 0; k < xy.size(); ++k) {
    double dx = xy[k].x - cx, dy = xy[k].y - cy;
    double du = uv[2 * k] - cu, dv = uv[2 * k + 1] - cv;
    sxx += dx * dx, sxy += dx * dy, syy += dy * dy;
    sxu += dx * du, syu += dy * du, sxv += dx * dv, syv += dy * dv;
  }
  // The determinant is compared with sxx * syy, so the test does not depend on the floor's size.
  // The corners of a 64 unit square give sxx = syy = 4096, sxy = 0 and pass; points on the line x
  // = y give det = 0 and fail. The negated comparison also turns NaN away before the divisions.
  const double det = sxx * syy - sxy * sxy;
  if (!(det > 1e-9 * sxx * syy)) return false;
  const double a = (sxu * syy - syu * sxy) / det, b = (syu * sxx - sxu * sxy) / det;
  const double c = (sxv * syy - syv * sxy) / det, d = (syv * sxx - sxv * sxy) / det;
  // The offsets make the vertices' centre map to the mean coordinates.
  floor.uFromXY[0] = a, floor.uFromXY[1] = b, floor.uFromXY[2] = cu - a * cx - b * cy;
  floor.vFromXY[0] = c, floor.vFromXY[1] = d, floor.vFromXY[2] = cv - c * cx - d * cy;
  // The determinant saw only positions; a NaN or infinite coordinate shows up here, through cu or
  // cv.
  return std::isfinite(floor.uFromXY[2]) && std::isfinite(floor.vFromXY[2]);
}

int TexelIndex(double coordinate, int pageSize) {
  // Clamped while still a double, so no out-of-range value reaches the int cast. With 1024 texels
  // a side, 0.5 gives 512, 1.0 gives 1023 and NaN gives 0.
  double t = std::floor(coordinate * pageSize);
  if (!(t > 0)) return 0;
  return t >= pageSize - 1 ? pageSize - 1 : int(t);
}

}  // namespace

FloorTexel LitFloor::TexelAt(double x, double y, int pageSize) const {
  double u = uFromXY[0] * x + uFromXY[1] * y + uFromXY[2];
  double v = vFromXY[0] * x + vFromXY[1] * y + vFromXY[2];
  return {page, TexelIndex(u, pageSize), TexelIndex(v, pageSize)};
}

std::vector<LitFloor> FindLitFloors(const DecodedGLTree& tree, const DecodedLightmap& lightmap) {
  std::vector<LitFloor> floors;
  for (size_t i = 0; i < lightmap.surfaces.size(); ++i) {
    const DecodedLightmapSurface& s = lightmap.surfaces[i];
    if (s.kind != kFloorKind || s.controlSector != -1 || s.sourceIndex < 0 ||
        size_t(s.sourceIndex) >= tree.subsectors.size())
      continue;
    const Subsector& leaf = tree.subsectors[size_t(s.sourceIndex)];
    // A count below 3, negative ones included, is dropped first, which keeps the unsigned cast
    // honest.
    if (leaf.segCount < 3 || uint32_t(leaf.segCount) != s.vertexCount) continue;
    // The lump lists a floor's coordinates in the seg order of its subsector.
    LitFloor floor;
    floor.surface = i;
    floor.subsector = size_t(s.sourceIndex);
    floor.page = size_t(s.page);
    // SubsectorLoop starts at each seg's v1, which pairs point k with coordinate k.
    // firstCoordinate counts u, v pairs, hence the doubling.
    if (FitAffine(SubsectorLoop(tree, floor.subsector),
                  lightmap.coordinates.data() + size_t(s.firstCoordinate) * 2, floor))
      floors.push_back(floor);
  }
  return floors;
}

std::optional<FloorTexel> FloorTexelAt(const DecodedGLTree& tree, const DecodedLightmap& lightmap,
                                       const std::vector<LitFloor>& floors, double x, double y) {
  // The first floor that contains the point wins. The test runs in map units, on the loop the fit
  // was made from.
  for (const LitFloor& floor : floors)
    if (PolygonContains(SubsectorLoop(tree, floor.subsector), {x, y}))
      return floor.TexelAt(x, y, lightmap.pageSize);
  return std::nullopt;
}

Image DrawFloors(const DecodedOutputMap& map, const MapFrame& frame, float exposure) {
  Image image(frame.width, frame.height, kBackground);
  // Dereferenced unchecked, so the caller must have made sure of a lightmap.
  const DecodedLightmap& lightmap = *map.lightmap;
  for (const LitFloor& floor : FindLitFloors(map.tree, lightmap)) {
    const std::vector<uint16_t>& page = lightmap.pages[floor.page];
    ForEachPixelInside(image.width, image.height,
                       SubsectorOutline(map.tree, floor.subsector, frame), [&](int px, int py) {
                         double x = 0, y = 0;
                         // Back from pixels to map units, because the fitted map takes map
                         // positions.
                         frame.PixelCentre(px, py, x, y);
                         FloorTexel t = floor.TexelAt(x, y, lightmap.pageSize);
                         // Texels are numbered row by row within a page.
                         size_t texel = size_t(t.y) * lightmap.pageSize + size_t(t.x);
                         image.Set(px, py, TexelColour(page, texel, exposure));
                       });
  }
  // Drawn last, or the floors would cover the lines.
  DrawMapLines(image, map.records, frame, {128, 128, 128}, 1, {72, 72, 72}, 1);
  return image;
}

}  // namespace brennic
