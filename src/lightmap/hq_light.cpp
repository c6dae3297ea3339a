// Spot aim and area-weighted glow for the high-quality bake.
#include "lightmap/hq_light.h"

#include <algorithm>
#include <cmath>

namespace brennic {

namespace {

constexpr float kPi = 3.14159265f;

// Half the length of the summed edge cross products: the area of a planar
// polygon whose corners are given in order.
float PolygonArea(const std::vector<Vec3>& corners) {
  Vec3 sum;
  for (size_t k = 0; k < corners.size(); ++k)
    sum += Cross(corners[k], corners[(k + 1) % corners.size()]);
  return 0.5f * std::sqrt(LengthSquared(sum));
}

// The samples of a wall lie on an even grid, so each stands for an equal share.
std::vector<float> WallSampleAreas(const SurfaceEmitter& emitter) {
  const std::vector<Vec3>& v = emitter.surface->vertices;
  float area = v.size() >= 4 ? PolygonArea({v[0], v[1], v[3], v[2]}) : 0.0f;
  size_t count = std::max<size_t>(1, emitter.samples.size());
  return std::vector<float>(emitter.samples.size(), area / float(count));
}

// A flat's samples are the centres of the pieces its polygon is cut into, in
// the order the cut makes them.
std::vector<float> FlatSampleAreas(const SurfaceEmitter& emitter) {
  const Surface& flat = *emitter.surface;
  std::vector<Vec3> polygon(
      flat.vertices.begin(),
      flat.vertices.begin() + std::min<size_t>(size_t(flat.vertexCount), flat.vertices.size()));
  std::vector<std::vector<Vec3>> pieces;
  if (!SplitPiece(polygon, kEmitterSpacing, pieces)) pieces.push_back(polygon);
  std::vector<float> areas;
  for (const std::vector<Vec3>& piece : pieces) areas.push_back(PolygonArea(piece));
  areas.resize(emitter.samples.size(), 0.0f);
  return areas;
}

}  // namespace

HighQualityLight BuildHighQualityLight(const std::vector<SurfaceEmitter>& emitters) {
  HighQualityLight light;
  for (const SurfaceEmitter& emitter : emitters)
    light.sampleAreas.push_back(IsWall(emitter.surface->kind) ? WallSampleAreas(emitter)
                                                              : FlatSampleAreas(emitter));
  return light;
}

float EditorSpotCosine(float alpha, float beta, Vec3 dir) {
  // The spot shines along (cos a cos b, sin a cos b, -sin b); dir points back
  // from the lit point to the light.
  return -(std::cos(beta) * (std::cos(alpha) * dir.x + std::sin(alpha) * dir.y)) +
         std::sin(beta) * dir.z;
}

float AreaContribution(const LightContext& context, const SurfaceEmitter& emitter,
                       const Surface* surface, Vec3 p) {
  if (surface == emitter.surface) return 1.0f;
  if (OutOfReach(emitter, p)) return 0;
  const Surface& source = *emitter.surface;
  const std::vector<float>& areas =
      context.highQuality->sampleAreas[size_t(&emitter - context.emitters.data())];
  const Vec3 emitterNormal = source.Normal();
  float range = 2.0f * emitter.distance;
  bool level = IsWall(source.kind) && source.vertices.size() > 2 && source.vertices[0].z <= p.z &&
               p.z <= source.vertices[2].z;
  Vec3 target = surface ? p + surface->Normal() : p;
  float sum = 0;
  for (size_t k = 0; k < emitter.samples.size(); ++k) {
    Vec3 q = emitter.samples[k];
    Vec3 d = q - p;
    float lengthSquared = LengthSquared(d);
    if (lengthSquared > range * range || !(lengthSquared > 0)) continue;
    float dist = std::sqrt(lengthSquared);
    float receiving = 1.0f;
    if (surface) {
      receiving = Dot(d, surface->Normal()) / dist;
      if (receiving <= 0) continue;
    }
    float emitting = -Dot(d, emitterNormal) / dist;
    if (emitting <= 0) continue;
    Vec3 from = level ? Vec3{q.x, q.y, p.z} : q;
    if (context.scene.AnyHit(from + emitterNormal, target)) continue;
    float area = areas[k];
    sum += receiving * emitting * (1.0f - dist / range) * area / (kPi * lengthSquared + area);
  }
  return sum;
}

}  // namespace brennic
