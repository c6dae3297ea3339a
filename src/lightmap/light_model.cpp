// The direct light at a point: point and spot lights from things, the sun
// through sky surfaces and the glowing surfaces' emitters, each one tested
// for occlusion. Runs on every worker thread; only the counter is written.
#include "lightmap/light_model.h"

#include <algorithm>
#include <cmath>

#include "lightmap/hq_light.h"
#include "lightmap/map_lookups.h"
#include "lightmap/prepare_lighting.h"

namespace brennic {

namespace {

constexpr float kPi = 3.1415927f;

void CountTraced(const LightContext& context) {
  context.tracedCount.fetch_add(1, std::memory_order_relaxed);
}

Vec3 ThingLightPosition(const MapData& map, const ThingLight& light) {
  const Sector& sector = map.SectorList[light.sector];
  float z = light.ceilingRelative
                ? PlaneHeight(sector.ceilingPlane, light.x, light.y) - light.height
                : PlaneHeight(sector.floorPlane, light.x, light.y) + light.height;
  return {light.x, light.y, z};
}

// The cone's smooth falloff toward `dir`, the unit vector from the point to
// the light; angle 0 and pitch 0 aim the axis at -y, so s = dir.y there.
float SpotFactor(const LightContext& context, const ThingLight& light, Vec3 dir) {
  const Thing& thing = context.map.ThingList[light.thing];
  float alpha = float(thing.angle) * kPi / 180.0f;
  float beta = float(thing.pitch) * kPi / 180.0f;
  float s = context.highQuality
                ? EditorSpotCosine(alpha, beta, dir)
                : std::cos(beta) * (std::sin(alpha) * dir.x + std::cos(alpha) * dir.y) +
                      std::sin(beta) * dir.z;
  float t;
  if (light.innerAngleCos == light.outerAngleCos) {
    // A hard edge: the general form would divide 0 by 0 on the edge itself.
    t = s > light.outerAngleCos ? 1.0f : 0.0f;
  } else {
    t = std::clamp((s - light.outerAngleCos) / (light.innerAngleCos - light.outerAngleCos), 0.0f,
                   1.0f);
  }
  double td = t;
  return float((3.0 - 2.0 * td) * (td * td));
}

Vec3 ThingLightAt(const LightContext& context, const ThingLight& light, Vec3 p,
                  const Surface* surface) {
  const Vec3 none;
  // A light outside every sector has no height to stand at.
  if (light.sector < 0 || size_t(light.sector) >= context.map.SectorList.size()) return none;
  Vec3 l = ThingLightPosition(context.map, light);
  if (surface && Dot(surface->Normal(), l) - surface->plane.d < 0) return none;

  float range = 2.0f * light.radius;
  Vec3 toLight = l - p;
  float lengthSquared = LengthSquared(toLight);
  if (lengthSquared > range * range) return none;
  float inverse = FastInvSqrt(lengthSquared);
  Vec3 dir = toLight * inverse;
  float dist = lengthSquared * inverse;
  // The traced point lies slightly off its surface, so a light standing on
  // the surface passes the plane test while shining on it from behind.
  if (surface && Dot(dir, surface->Normal()) < 0) return none;

  float spot = 1.0f;
  if (light.outerAngleCos > -1.0f) {
    spot = SpotFactor(context, light, dir);
    if (spot <= 0) return none;
  }
  if (context.scene.AnyHit(l, p)) return none;

  float f = (1.0f - dist / range) * spot;
  if (surface) f = f * Dot(dir, surface->Normal());
  f = f * light.intensity;
  CountTraced(context);
  return Vec3{light.red, light.green, light.blue} * f;
}

Vec3 SunAt(const LightContext& context, Vec3 p, const Surface* surface) {
  const Vec3 none;
  if (!SunMayReach(context, surface)) return none;
  if (context.sun && !context.sun->MayHitSky(p)) return none;
  float f = surface ? Dot(surface->Normal(), SunDirection) : 1.0f;
  RayHit hit = context.scene.TraceFirstHit(p, p + kSunReach * SunDirection);
  if (hit.fraction == 1.0f || !hit.surface || !hit.surface->isSky) return none;
  CountTraced(context);
  return f * SunColor;
}

// The squared distance from p to the box, rounded so that it is never more
// than the squared distance LightAt's loop computes for a point inside it:
// each gap is the difference to the box face, which rounds to no more than
// the difference to any point beyond that face, and the sum is formed in
// the same order as LengthSquared.
float BoxDistanceSquared(const BBox& box, Vec3 p) {
  Vec3 gap;
  for (int axis = 0; axis < 3; ++axis) {
    if (p[axis] < box.min[axis])
      gap[axis] = box.min[axis] - p[axis];
    else if (p[axis] > box.max[axis])
      gap[axis] = p[axis] - box.max[axis];
  }
  return LengthSquared(gap);
}

}  // namespace

// Most emitters of a map are far from the point: none of their samples is
// in range, so none is counted and the factor is 0.
bool OutOfReach(const SurfaceEmitter& emitter, Vec3 p) {
  float range = 2.0f * emitter.distance;
  return emitter.bounded && BoxDistanceSquared(emitter.sampleBox, p) > range * range;
}

bool SunMayReach(const LightContext& context, const Surface* surface) {
  if (!context.sunMayArrive) return false;
  if (!surface) return true;
  if (surface->kind == SurfaceKind::Ceiling) return false;
  return !(Dot(surface->Normal(), SunDirection) <= 0);
}

bool MayBeLit(const LightContext& context, const Surface* surface) {
  const bool emitters =
      context.emittersInReach ? !context.emittersInReach->empty() : !context.emitters.empty();
  return !context.map.ThingLights.empty() || emitters || SunMayReach(context, surface);
}

float Contribution(const LightContext& context, const SurfaceEmitter& emitter,
                   const Surface* surface, Vec3 p) {
  if (surface == emitter.surface) return 1.0f;
  const Surface& source = *emitter.surface;
  float range = 2.0f * emitter.distance;
  if (OutOfReach(emitter, p)) return 0;
  int32_t count = 0;
  float sum = 0;
  float nearest = range;
  // A wall glowing beside the point is tested at the point's own height, so
  // the floor and ceiling it stands between do not hide it.
  bool level = IsWall(source.kind) && source.vertices.size() > 2 && source.vertices[0].z <= p.z &&
               p.z <= source.vertices[2].z;
  Vec3 target = surface ? p + surface->Normal() : p;
  for (Vec3 q : emitter.samples) {
    Vec3 d = q - p;
    float lengthSquared = LengthSquared(d);
    if (lengthSquared > range * range) continue;
    ++count;
    float dist = std::sqrt(lengthSquared);
    float c = 1.0f;
    if (surface) {
      float facing = Dot(d, surface->Normal());
      if (facing <= 0) continue;
      c = facing / dist;
    }
    Vec3 from = level ? Vec3{q.x, q.y, p.z} : q;
    if (context.scene.AnyHit(from + source.Normal(), target)) continue;
    nearest = std::min(nearest, dist);
    sum += c;
  }
  if (count == 0) return 0;
  return (1.0f - nearest / range) * sum / float(count);
}

// The points' box is grown by far more than the rounding of the points
// computed inside it, and an emitter is left out only when the distance
// between the boxes exceeds its range by more than the rounding of the
// float test (a few units in the last place of the squares).
std::vector<int32_t> EmittersInReach(const std::vector<SurfaceEmitter>& emitters,
                                     const Surface* surface, const BBox& points) {
  std::vector<int32_t> reach;
  double lo[3], hi[3];
  bool finite = true;
  for (int axis = 0; axis < 3; ++axis) {
    lo[axis] = double(points.min[axis]) - 1 - std::fabs(double(points.min[axis])) * 1e-5;
    hi[axis] = double(points.max[axis]) + 1 + std::fabs(double(points.max[axis])) * 1e-5;
    finite = finite && std::isfinite(lo[axis]) && std::isfinite(hi[axis]) && lo[axis] <= hi[axis];
  }
  for (int32_t i = 0; i < int32_t(emitters.size()); ++i) {
    const SurfaceEmitter& emitter = emitters[size_t(i)];
    const float range = 2.0f * emitter.distance;
    const float rangeSquared = range * range;
    if (!finite || emitter.surface == surface || !emitter.bounded || !std::isfinite(rangeSquared)) {
      reach.push_back(i);
      continue;
    }
    double distanceSquared = 0;
    for (int axis = 0; axis < 3; ++axis) {
      double gap = std::max({0.0, double(emitter.sampleBox.min[axis]) - hi[axis],
                             lo[axis] - double(emitter.sampleBox.max[axis])});
      distanceSquared += gap * gap;
    }
    if (!(distanceSquared > double(rangeSquared) * (1 + 1e-5))) reach.push_back(i);
  }
  return reach;
}

Vec3 LightAt(const LightContext& context, Vec3 p, const Surface* surface) {
  Vec3 light;
  for (const ThingLight& thing : context.map.ThingLights)
    light += ThingLightAt(context, thing, p, surface);
  light += SunAt(context, p, surface);
  auto add = [&](const SurfaceEmitter& emitter) {
    float g = context.highQuality ? AreaContribution(context, emitter, surface, p)
                                  : Contribution(context, emitter, surface, p);
    if (g > 0) {
      light += Vec3{emitter.red, emitter.green, emitter.blue} * (g * emitter.intensity);
      CountTraced(context);
    }
  };
  if (context.emittersInReach) {
    for (int32_t i : *context.emittersInReach) add(context.emitters[size_t(i)]);
  } else {
    for (const SurfaceEmitter& emitter : context.emitters) add(emitter);
  }
  return light;
}

}  // namespace brennic
