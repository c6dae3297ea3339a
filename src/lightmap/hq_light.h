// The direct light of the high-quality bake where it differs from the
// default: spot lights aimed as editors draw them, and glowing surfaces that
// light by the area their samples stand for.
#pragma once

#include <vector>

#include "lightmap/light_model.h"

namespace brennic {

struct HighQualityLight {
  // Per emitter, per sample: the area of the surface the sample stands for.
  std::vector<std::vector<float>> sampleAreas;
};

HighQualityLight BuildHighQualityLight(const std::vector<SurfaceEmitter>& emitters);

// How much `dir` (unit, from the lit point to the light) lies on the axis of
// a spot turned by `alpha` counter-clockwise from +x and pitched down by
// `beta` (radians).
float EditorSpotCosine(float alpha, float beta, Vec3 dir);

// The factor of a glowing surface at p: for every visible sample, the form
// factor of a disc of the sample's area, both cosines and the fall-off to
// twice the light's distance. Cutting a surface into pieces leaves it
// unchanged; a smaller surface gives proportionally less.
float AreaContribution(const LightContext& context, const SurfaceEmitter& emitter,
                       const Surface* surface, Vec3 p);

}  // namespace brennic
