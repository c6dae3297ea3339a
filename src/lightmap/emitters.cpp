// The area lights of glowing walls and flats: one emitter per lit surface,
// with sample points about 16 units apart spread over the surface.
#include <algorithm>
#include <cmath>
#include <optional>

#include "lightmap/light_model.h"
#include "lightmap/map_lookups.h"

namespace brennic {

namespace {

constexpr float kSampleSpacing = kEmitterSpacing;

// The first sample of a row of samples `spacing` apart over `length`: the
// remainder is split evenly between both ends.
float FirstSampleOffset(float length, float spacing) {
  return (length - spacing * std::floor(length / spacing)) / 2.0f + spacing / 2.0f;
}

// Samples along the line from bottom to top of one column of the wall.
void AddWallColumn(Vec3 bottom, Vec3 top, float spacing, std::vector<Vec3>& samples) {
  float h = FastLength(bottom - top);
  if (spacing > h) {
    samples.push_back((bottom + top) / 2.0f);
    return;
  }
  // The progress test stops a run away on a wall whose slope gives it an
  // absurd height, where adding the spacing no longer changes the offset;
  // the cap stops one that is merely very tall.
  for (float n = FirstSampleOffset(h, spacing);
       n < h && n + spacing != n && samples.size() <= kMaxEmitterSamples; n += spacing) {
    float g = n / h;
    samples.push_back((1.0f - g) * bottom + g * top);
  }
}

// Nothing when the samples would pass the cap at this spacing.
std::optional<std::vector<Vec3>> WallSamples(const Surface& wall, float spacing) {
  std::vector<Vec3> samples;
  if (wall.vertices.size() < 4) return samples;
  Vec3 c0 = wall.vertices[0], c1 = wall.vertices[1];
  Vec3 c2 = wall.vertices[2], c3 = wall.vertices[3];
  float len = FastLength(c0 - c1);
  if (spacing > len) {
    samples.push_back(((c0 + c1) / 2.0f + (c2 + c3) / 2.0f) / 2.0f);
    return samples;
  }
  for (float m = FirstSampleOffset(len, spacing); m < len && m + spacing != m; m += spacing) {
    float o = m / len;
    Vec3 bottom = (1.0f - o) * c0 + o * c1;
    Vec3 top = (1.0f - o) * c2 + o * c3;
    AddWallColumn(bottom, top, spacing, samples);
    if (samples.size() > kMaxEmitterSamples) return std::nullopt;
  }
  return samples;
}

float ExtentAlong(const std::vector<Vec3>& polygon, int axis) {
  float lo = polygon[0][axis], hi = lo;
  for (Vec3 p : polygon) {
    lo = std::min(lo, p[axis]);
    hi = std::max(hi, p[axis]);
  }
  return hi - lo;
}

Vec3 Average(const std::vector<Vec3>& points) {
  Vec3 sum;
  for (Vec3 p : points) sum += p;
  return sum / float(points.size());
}

std::optional<std::vector<Vec3>> FlatSamples(const Surface& flat, float spacing) {
  std::vector<Vec3> polygon(
      flat.vertices.begin(),
      flat.vertices.begin() + std::min<size_t>(flat.vertexCount, flat.vertices.size()));
  std::vector<std::vector<Vec3>> pieces;
  if (!SplitPiece(polygon, spacing, pieces, kMaxEmitterSamples)) pieces.push_back(polygon);
  if (pieces.size() > kMaxEmitterSamples) return std::nullopt;
  std::vector<Vec3> samples;
  samples.reserve(pieces.size());
  for (const std::vector<Vec3>& piece : pieces) samples.push_back(Average(piece));
  return samples;
}

// The SurfaceLights index that lights the surface, -1 none.
int32_t SurfaceLightOf(const MapData& map, const Surface& surface) {
  if (IsWall(surface.kind)) {
    if (surface.sourceIndex < 0 || size_t(surface.sourceIndex) >= map.SideList.size()) return -1;
    return map.SideList[surface.sourceIndex].surfaceLight;
  }
  int32_t sector = SubsectorSector(map, surface.sourceIndex);
  if (sector < 0 || surface.vertexCount <= 0) return -1;
  const Sector& s = map.SectorList[sector];
  if (s.floorLight != -1 && surface.kind == SurfaceKind::Floor) return s.floorLight;
  if (s.ceilingLight != -1 && surface.kind == SurfaceKind::Ceiling) return s.ceilingLight;
  return -1;
}

// A sample that is not finite has no place in a box: its distance test in
// Contribution fails or passes in ways no box can stand for.
void BoundSamples(SurfaceEmitter& emitter) {
  BBox box;
  for (Vec3 q : emitter.samples) {
    for (int axis = 0; axis < 3; ++axis) {
      if (!std::isfinite(q[axis])) return;
      box.min[axis] = std::min(box.min[axis], q[axis]);
      box.max[axis] = std::max(box.max[axis], q[axis]);
    }
  }
  emitter.sampleBox = box;
  emitter.bounded = !emitter.samples.empty();
}

}  // namespace

std::vector<Vec3> EmitterSamples(const Surface& surface) {
  for (float spacing = kSampleSpacing;; spacing *= 2.0f) {
    std::optional<std::vector<Vec3>> samples =
        IsWall(surface.kind) ? WallSamples(surface, spacing) : FlatSamples(surface, spacing);
    if (samples) return std::move(*samples);
  }
}

bool SplitPiece(const std::vector<Vec3>& polygon, float spacing,
                std::vector<std::vector<Vec3>>& pieces, size_t maxPieces) {
  if (pieces.size() > maxPieces) return true;
  BBox box;
  for (Vec3 p : polygon) {
    for (int axis = 0; axis < 3; ++axis) {
      box.min[axis] = std::min(box.min[axis], p[axis]);
      box.max[axis] = std::max(box.max[axis], p[axis]);
    }
  }
  int axis = 0;
  while (axis < 3 && !(box.max[axis] - box.min[axis] > spacing)) ++axis;
  if (axis == 3) return false;
  float middle = (box.min[axis] + box.max[axis]) / 2.0f;
  // A flat on a near-vertical plane can have infinite heights; a cut there
  // would put every vertex on one side and never end.
  if (!std::isfinite(middle) || !std::isfinite(box.max[axis] - box.min[axis])) return false;

  size_t n = polygon.size();
  std::vector<float> delta(n);
  for (size_t i = 0; i < n; ++i) delta[i] = polygon[i][axis] - middle;
  auto side = [&](size_t i) { return delta[i] > 0.1f ? 1 : delta[i] < -0.1f ? -1 : 0; };

  std::vector<Vec3> front, back;
  for (size_t i = 0; i < n; ++i) {
    size_t next = (i + 1) % n;
    int here = side(i);
    if (here == 0) {
      front.push_back(polygon[i]);
      back.push_back(polygon[i]);
      continue;
    }
    (here > 0 ? front : back).push_back(polygon[i]);
    int there = side(next);
    if (there != 0 && there != here) {
      Vec3 crossing =
          polygon[i] + (polygon[next] - polygon[i]) * delta[i] / (delta[i] - delta[next]);
      front.push_back(crossing);
      back.push_back(crossing);
    }
  }
  // Past 2^28 units a float step is 32: the middle can round onto a vertex
  // and one side get the whole polygon back. Such a cut would never end.
  const float width = box.max[axis] - box.min[axis];
  if (front.empty() || back.empty() || !(ExtentAlong(front, axis) < width) ||
      !(ExtentAlong(back, axis) < width))
    return false;
  if (!SplitPiece(front, spacing, pieces, maxPieces)) pieces.push_back(std::move(front));
  if (!SplitPiece(back, spacing, pieces, maxPieces)) pieces.push_back(std::move(back));
  return true;
}

std::vector<SurfaceEmitter> BuildEmitters(const MapData& map, const SceneMesh& scene) {
  std::vector<SurfaceEmitter> emitters;
  for (const std::unique_ptr<Surface>& surface : scene.surfaces) {
    int32_t light = SurfaceLightOf(map, *surface);
    if (light < 0 || size_t(light) >= map.SurfaceLights.size()) continue;
    const SurfaceLight& source = map.SurfaceLights[light];
    SurfaceEmitter emitter;
    emitter.distance = source.distance;
    emitter.intensity = source.intensity;
    emitter.red = source.red;
    emitter.green = source.green;
    emitter.blue = source.blue;
    emitter.surface = surface.get();
    emitter.samples = EmitterSamples(*surface);
    BoundSamples(emitter);
    emitters.push_back(std::move(emitter));
  }
  return emitters;
}

}  // namespace brennic
