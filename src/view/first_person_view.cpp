// The camera's placement and rays, and the picture drawn row by row on the
// worker pool (rows are independent, so the picture does not depend on the
// number of threads).
#include "view/first_person_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "lightmap/map_lookups.h"
#include "parallel/worker_pool.h"
#include "view/tone_map.h"

namespace brennic {
namespace {

// Chooses where the eye stands, from a thing record or from floor areas summed over the GL leaves,
// then turns each pixel into a ray, traces it and colours the hit from the lightmap. Both
// placements find the floor under the eye with the same subsector lookup, so the map's GL tree has
// to exist before a camera is asked for. Drawing takes any camera and only reads the scene and
// lightmap.
constexpr int16_t kPlayerOneStart = 1;
// Longer than any map's diagonal: map coordinates are 16-bit.
constexpr float kRayLength = 131072;

double Radians(double degrees) { return degrees * std::numbers::pi / 180; }

// The lookup takes whole map units, so the position is rounded to find the sector, but the plane
// is evaluated at the exact x and y, which matters on slopes. Without a sector the height is 0.
float FloorAt(const MapData& map, float x, float y) {
  const int32_t sector =
      SubsectorSector(map, FindSubsector(map, int32_t(std::lround(x)), int32_t(std::lround(y))));
  if (sector < 0) return 0;
  return PlaneHeight(map.SectorList[size_t(sector)].floorPlane, x, y);
}

struct Polygon {
  double area = 0, cx = 0, cy = 0;  // signed area and centroid
};

// Shoelace sums over the start vertex of each seg, the modulo closing the loop. The square (0,0),
// (0,64), (64,64), (64,0) gives twiceArea -8192 and sx -786432, so cx = -786432 / -24576 = 32: a
// clockwise loop has a negative area, but the sign cancels in the centroid.
Polygon SubsectorPolygon(const MapData& map, const Subsector& leaf) {
  Polygon p;
  double twiceArea = 0, sx = 0, sy = 0;
  for (int32_t k = 0; k < leaf.segCount; ++k) {
    const GLSeg& seg = map.GLSegList[size_t(leaf.firstSeg + k)];
    const GLSeg& next = map.GLSegList[size_t(leaf.firstSeg + (k + 1) % leaf.segCount)];
    const Vec2 a = VertexPosition(map, int32_t(seg.v1)), b = VertexPosition(map, int32_t(next.v1));
    const double cross = double(a.x) * b.y - double(b.x) * a.y;
    twiceArea += cross;
    sx += (double(a.x) + b.x) * cross;
    sy += (double(a.y) + b.y) * cross;
  }
  p.area = twiceArea / 2;
  // A degenerate leaf keeps the centroid (0, 0) instead of dividing by zero.
  if (twiceArea != 0) p.cx = sx / (3 * twiceArea), p.cy = sy / (3 * twiceArea);
  return p;
}

}  // namespace

std::optional<Camera> PlayerStartCamera(const MapData& map) {
  for (const Thing& thing : map.ThingList) {
    if (thing.type != kPlayerOneStart) continue;
    // Thing positions are fixed point with 16 fraction bits.
    const float x = float(thing.x) / 65536, y = float(thing.y) / 65536;
    return Camera{{x, y, FloorAt(map, x, y) + kEyeHeight}, float(thing.angle), 0};
  }
  return std::nullopt;
}

Camera LargestSectorCamera(const MapData& map) {
  std::vector<double> area(map.SectorList.size()), cx(area.size()), cy(area.size());
  std::vector<Polygon> largestLeaf(area.size());
  for (size_t i = 0; i < map.GLLeafList.size(); ++i) {
    const int32_t sector = SubsectorSector(map, int32_t(i));
    // Must come before the sums below, which use the sector as an index.
    if (sector < 0 || map.GLLeafList[i].segCount < 3) continue;
    const Polygon p = SubsectorPolygon(map, map.GLLeafList[i]);
    const double a = std::abs(p.area);
    area[size_t(sector)] += a;
    // Weighting by area makes the later division give the whole sector's centroid: leaves of 100
    // at x 10 and 300 at x 50 give 16000 / 400 = 40.
    cx[size_t(sector)] += a * p.cx;
    cy[size_t(sector)] += a * p.cy;
    if (a > std::abs(largestLeaf[size_t(sector)].area)) largestLeaf[size_t(sector)] = p;
  }
  const size_t best = size_t(std::max_element(area.begin(), area.end()) - area.begin());
  Camera camera;
  // The empty test has to come first, as best is 0 then and area[best] would not exist.
  if (area.empty() || !(area[best] > 0)) return camera;
  float x = float(cx[best] / area[best]), y = float(cy[best] / area[best]);
  // The centre of a bent sector may lie outside it; its largest piece's
  // centre never does, since every piece is convex.
  if (SubsectorSector(map, FindSubsector(map, int32_t(std::lround(x)), int32_t(std::lround(y)))) !=
      int32_t(best)) {
    x = float(largestLeaf[best].cx);
    y = float(largestLeaf[best].cy);
  }
  camera.eye = {x, y, FloorAt(map, x, y) + kEyeHeight};
  return camera;
}

Camera DefaultCamera(const MapData& map) {
  if (std::optional<Camera> start = PlayerStartCamera(map)) return *start;
  return LargestSectorCamera(map);
}

// Builds an orthonormal basis; at angle 0 and pitch 0, forward is +x, right is -y and up is +z.
Vec3 PixelRay(const Camera& camera, int x, int y, int width, int height) {
  const double a = Radians(camera.angle), p = Radians(camera.pitch);
  const double forward[3] = {std::cos(a) * std::cos(p), std::sin(a) * std::cos(p), std::sin(p)};
  const double right[3] = {std::sin(a), -std::cos(a), 0};
  const double up[3] = {-std::cos(a) * std::sin(p), -std::sin(a) * std::sin(p), std::cos(p)};
  // tan(45 degrees) = 1 across half the width; square pixels.
  const double sx = (2 * (x + 0.5) / width - 1);
  // Scaling by height / width keeps pixels square: in a 4 x 2 picture sx runs from -0.75 to 0.75
  // and sy from 0.25 to -0.25.
  const double sy = (1 - 2 * (y + 0.5) / height) * height / width;
  double d[3];
  for (int k = 0; k < 3; ++k) d[k] = forward[k] + sx * right[k] + sy * up[k];
  const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  return {float(d[0] / length), float(d[1] / length), float(d[2] / length)};
}

// Blends each channel linearly: dz 0.5 gives (112, 148, 208).
Rgb SkyColour(float dz) {
  const float t = std::clamp(dz, 0.0f, 1.0f);
  auto mix = [&](int horizon, int zenith) {
    return uint8_t(std::lround(horizon + (zenith - horizon) * t));
  };
  return {mix(176, 48), mix(200, 96), mix(232, 184)};
}

Image DrawFirstPersonView(const ViewScene& view, const DecodedLightmap& lightmap,
                          const Camera& camera, int width, int height, float exposure) {
  Image image(width, height);
  auto shade = [&](Vec3 direction) -> Rgb {
    const RayHit hit = view.scene->TraceFirstHit(camera.eye, camera.eye + direction * kRayLength);
    // A ray that hits nothing is coloured like one that hits a sky surface.
    if (!hit.surface || hit.surface->isSky) return SkyColour(direction.z);
    const int32_t record = view.RecordOf(hit.surface);
    if (record < 0) return kUnlitGrey;
    const DecodedLightmapSurface& entry = lightmap.surfaces[size_t(record)];
    // Guards the page index before sampling; a surface without a valid page looks the same as one
    // without a record.
    if (entry.page < 0 || size_t(entry.page) >= lightmap.pages.size()) return kUnlitGrey;
    const Vec3 c = SamplePage(lightmap, entry.page, HitPageCoords(lightmap, entry, hit));
    return {ToneMap(c.x, exposure), ToneMap(c.y, exposure), ToneMap(c.z, exposure)};
  };
  // The image has its full size already and each row sets only its own bytes, so the workers need
  // no lock.
  WorkerPool(0).Run(height, [&](int32_t y) {
    for (int x = 0; x < width; ++x) image.Set(x, y, shade(PixelRay(camera, x, y, width, height)));
  });
  return image;
}

}  // namespace brennic
