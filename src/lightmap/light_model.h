// The direct light at a point: thing lights, the sun through sky surfaces
// and the area lights of glowing surfaces, each tested for occlusion.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "lightmap/scene_mesh.h"
#include "lightmap/sun_candidates.h"
#include "map/map_data.h"

namespace brennic {

// The length of a sun ray: from the traced point toward the sun, this many
// times SunDirection.
inline constexpr float kSunReach = 32768.0f;
// How far apart the samples of a glowing surface lie.
inline constexpr float kEmitterSpacing = 16.0f;

struct SurfaceEmitter {
  float distance = 0;
  float intensity = 0;
  float red = 0, green = 0, blue = 0;
  std::vector<Vec3> samples;  // 16 units apart on the surface
  const Surface* surface = nullptr;
  // The box of the samples, when all of them are finite: a point farther
  // from it than the emitter's range is out of range of every sample.
  bool bounded = false;
  BBox sampleBox;
};

std::vector<SurfaceEmitter> BuildEmitters(const MapData& map, const SceneMesh& scene);

// The most samples one emitter gets. A surface that would have more at 16
// units is sampled at 32, 64 ... until it fits: a glowing wall on a steep
// slope asked for 16.7 M per column. 65,536 samples cover a 4096 x 4096
// flat or wall, far beyond any surface of a real map.
inline constexpr size_t kMaxEmitterSamples = 65536;

// The sample points of a glowing surface: 16 units apart, or wider where
// that passes the cap.
std::vector<Vec3> EmitterSamples(const Surface& surface);

// Cuts a flat's polygon into pieces no wider than `spacing` along any axis;
// false when it needed no cut (it is then its own only piece). A cut that
// would leave a piece as wide as the polygon is not made. Stops adding
// pieces once there are more than `maxPieces`.
bool SplitPiece(const std::vector<Vec3>& polygon, float spacing,
                std::vector<std::vector<Vec3>>& pieces, size_t maxPieces = SIZE_MAX);

struct HighQualityLight;

// What LightAt reads; all of it is read-only during a pass except the counter.
struct LightContext {
  const MapData& map;
  const SceneMesh& scene;
  const std::vector<SurfaceEmitter>& emitters;
  std::atomic<int64_t>& tracedCount;
  // Cleared when the sun reaches none of the points being lit (the scene
  // has no sky surface, or none near them): no sun ray is then traced.
  bool sunMayArrive = true;
  // When set, a sun ray is traced only where it may first hit the sky.
  const SunCandidates* sun = nullptr;
  // When set, the emitters (indices in list order) that may reach the points
  // being lit; every other one gives them nothing.
  const std::vector<int32_t>* emittersInReach = nullptr;
  // Set in the high-quality bake: spots aim the way editors draw them and
  // glowing surfaces light by the area of their samples.
  const HighQualityLight* highQuality = nullptr;
};

// Whether every sample of the emitter lies beyond its reach from p.
bool OutOfReach(const SurfaceEmitter& emitter, Vec3 p);

// The emitters that may reach some point of `points` (lit as `surface`, null
// for probes): the others have no sample within reach of any such point, as
// the test in Contribution finds it.
std::vector<int32_t> EmittersInReach(const std::vector<SurfaceEmitter>& emitters,
                                     const Surface* surface, const BBox& points);

// Whether the sun may light `surface` (null: a probe in the air); when not,
// LightAt traces no sun ray for it.
bool SunMayReach(const LightContext& context, const Surface* surface);
// Whether LightAt may give `surface` anything but black. Binary maps have
// neither thing lights nor glowing surfaces, so there every ceiling, every
// surface turned away from the sun and, in a map without sky, every
// surface is black without a ray.
bool MayBeLit(const LightContext& context, const Surface* surface);

// Direct light at p; `surface` null for a probe in the air.
Vec3 LightAt(const LightContext& context, Vec3 p, const Surface* surface);
float Contribution(const LightContext& context, const SurfaceEmitter& emitter,
                   const Surface* surface, Vec3 p);

}  // namespace brennic
