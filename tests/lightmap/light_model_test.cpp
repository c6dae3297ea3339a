// The direct light model on tiny hand-made scenes: thing lights (range,
// cosine, plane side, cone), shadows, the sun through sky surfaces, and the
// glowing surfaces' emitters with their sample layouts.
#include "lightmap/light_model.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

#include "lightmap/map_lookups.h"
#include "support/lit_map.h"
#include "support/map_builder.h"
#include "support/udmf_builder.h"

namespace brennic {
namespace {

// The fast inverse square root is about 0.2% short, so thing-light distances
// and directions carry that much error against the exact figures below.
constexpr float kFastRootError = 0.002f;

std::vector<Vec3> Square(float x0, float y0, float x1, float y1, float z) {
  // Counter-clockwise seen from above.
  return {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
}

// Subsector -1 resolves to no sector, so such a flat never glows.
Surface MakeFlat(SurfaceKind kind, std::vector<Vec3> vertices, Plane plane,
                 int32_t subsector = -1) {
  Surface s;
  s.kind = kind;
  s.vertexCount = int32_t(vertices.size());
  s.vertices = std::move(vertices);
  s.plane = plane;
  s.sourceIndex = subsector;
  return s;
}

Surface MakeFloor(std::vector<Vec3> vertices, float z, int32_t subsector = -1) {
  return MakeFlat(SurfaceKind::Floor, std::move(vertices), {0, 0, 1, z}, subsector);
}

// Lit on the right of p1 -> p2, as the surface builder makes a side's wall.
Surface MakeWall(Vec2 p1, Vec2 p2, float bottom, float top, int32_t side = 0) {
  Surface s;
  s.kind = SurfaceKind::MiddleWall;
  s.vertexCount = 4;
  s.vertices = {{p1.x, p1.y, bottom}, {p2.x, p2.y, bottom}, {p1.x, p1.y, top}, {p2.x, p2.y, top}};
  s.sourceIndex = side;
  PlaneFromPoints(s);
  return s;
}

struct Lit {
  Vec3 light;
  int32_t traced = 0;
};

// One sector (floor 0, ceiling 256), its surfaces in the collision mesh and
// the lights of a test. Surfaces passed to Light() need not be in the mesh.
struct TinyScene {
  MapData map;
  std::unique_ptr<SceneMesh> scene = std::make_unique<SceneMesh>();
  std::vector<SurfaceEmitter> emitters;
  std::atomic<int64_t> traced{0};

  TinyScene() {
    Sector sector;
    sector.floorPlane = {0, 0, 1, 0};
    sector.ceilingPlane = {0, 0, -1, -256};
    map.SectorList.push_back(sector);
  }

  const Surface& Add(Surface surface) {
    int32_t base = int32_t(scene->meshVertices.size());
    int32_t number = int32_t(scene->surfaces.size());
    for (int32_t k = 0; k < surface.vertexCount; ++k) {
      scene->meshVertices.push_back(surface.vertices[k]);
      scene->vertexSurfaceSlot.push_back(k);
    }
    auto triangle = [&](int32_t a, int32_t b, int32_t c) {
      scene->triangleIndices.insert(scene->triangleIndices.end(), {base + a, base + b, base + c});
      scene->triangleSurface.push_back(number);
    };
    if (IsWall(surface.kind)) {
      triangle(0, 1, 2);
      triangle(1, 2, 3);
    } else {
      for (int32_t k = 2; k < surface.vertexCount; ++k) triangle(0, k - 1, k);
    }
    scene->surfaces.push_back(std::make_unique<Surface>(std::move(surface)));
    return *scene->surfaces.back();
  }

  // After the last Add: the collision mesh and the emitters.
  void Seal() {
    scene->collision = std::make_unique<CollisionMesh>(scene->meshVertices, scene->triangleIndices);
    scene->IndexTriangles();
    emitters = BuildEmitters(map, *scene);
  }

  // A light standing `height` over the floor at (x, y).
  ThingLight& AddThingLight(Vec3 colour, float intensity, float radius, Vec3 at) {
    Thing thing;
    map.ThingList.push_back(thing);
    ThingLight light;
    light.thing = int32_t(map.ThingList.size()) - 1;
    light.x = at.x;
    light.y = at.y;
    light.height = at.z;
    light.red = colour.x;
    light.green = colour.y;
    light.blue = colour.z;
    light.intensity = intensity;
    light.radius = radius;
    light.sector = 0;
    light.subsector = 0;
    map.ThingLights.push_back(light);
    return map.ThingLights.back();
  }

  // A path from a new subsector to `sector` for the flats' lights: a side,
  // its line, a seg on the line and the subsector; returns the subsector.
  int32_t AddSubsector(int32_t sector) {
    Sidedef side;
    side.sector = sector;
    map.SideList.push_back(side);
    Linedef line;
    line.sidefront = int32_t(map.SideList.size()) - 1;
    map.LineList.push_back(line);
    map.GLSegList.push_back({0, 0, int32_t(map.LineList.size()) - 1, 0, -1});
    map.GLLeafList.push_back({3, int32_t(map.GLSegList.size()) - 1});
    return int32_t(map.GLLeafList.size()) - 1;
  }

  int32_t AddSurfaceLight(SurfaceLight light) {
    map.SurfaceLights.push_back(light);
    return int32_t(map.SurfaceLights.size()) - 1;
  }

  Lit Light(Vec3 p, const Surface* surface) {
    traced = 0;
    LightContext context{map, *scene, emitters, traced};
    Vec3 light = LightAt(context, p, surface);
    return {light, int32_t(traced.load())};
  }

  float Factor(const SurfaceEmitter& emitter, const Surface* surface, Vec3 p) {
    LightContext context{map, *scene, emitters, traced};
    return Contribution(context, emitter, surface, p);
  }
};

void ExpectColour(Vec3 actual, Vec3 colour, float f, float tolerance) {
  EXPECT_NEAR(actual.x, colour.x * f, tolerance);
  EXPECT_NEAR(actual.y, colour.y * f, tolerance);
  EXPECT_NEAR(actual.z, colour.z * f, tolerance);
}

void ExpectBlack(const Lit& lit) {
  EXPECT_EQ(lit.light, Vec3{}) << lit.light.x << " " << lit.light.y << " " << lit.light.z;
  EXPECT_EQ(lit.traced, 0);
}

void ExpectPointsNear(const std::vector<Vec3>& actual, const std::vector<Vec3>& expected,
                      float tolerance) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(actual[i].x, expected[i].x, tolerance);
    EXPECT_NEAR(actual[i].y, expected[i].y, tolerance);
    EXPECT_NEAR(actual[i].z, expected[i].z, tolerance);
  }
}

const Vec3 kWarm{1.0f, 0.5f, 0.25f};

TEST(ThingLight, ProbeLightFallsOffToNothingAtTwiceTheRadius) {
  TinyScene t;
  t.Add(MakeFloor(Square(-512, -512, 512, 512, 0), 0));
  t.Seal();
  t.AddThingLight(kWarm, 2.0f, 100.0f, {0, 0, 64});
  struct Case {
    float distance, factor;  // (1 - distance / 200) x intensity 2
    int32_t traced;
  };
  for (Case c : {Case{50, 1.5f, 1}, Case{150, 0.5f, 1}, Case{200, 0.0f, 1}, Case{200.5f, 0, 0}}) {
    SCOPED_TRACE(c.distance);
    Lit lit = t.Light({0, -c.distance, 64}, nullptr);
    ExpectColour(lit.light, kWarm, c.factor, 2.0f * kFastRootError);
    EXPECT_GE(lit.light.x, 0.0f);
    EXPECT_EQ(lit.traced, c.traced);
  }
}

TEST(ThingLight, SurfaceGetsTheCosineOfTheIncomingLight) {
  TinyScene t;
  const Surface& floor = t.Add(MakeFloor(Square(-512, -512, 512, 512, 0), 0));
  t.Seal();
  t.AddThingLight(kWarm, 2.0f, 100.0f, {0, 0, 64});
  // From (48, 0, 1) the light is (-48, 0, 63) away: 79.2023 units, cosine 63 / 79.2023.
  Vec3 p{48, 0, 1};
  float dist = std::sqrt(48.0f * 48.0f + 63.0f * 63.0f);
  float probe = (1 - dist / 200) * 2;
  float cosine = 63 / dist;
  Lit onFloor = t.Light(p, &floor);
  Lit inAir = t.Light(p, nullptr);
  ExpectColour(inAir.light, kWarm, probe, 2 * kFastRootError);
  ExpectColour(onFloor.light, kWarm, probe * cosine, 2 * kFastRootError);
  EXPECT_NEAR(onFloor.light.x / inAir.light.x, cosine, kFastRootError);
  EXPECT_EQ(onFloor.traced, 1);
  EXPECT_EQ(inAir.traced, 1);
}

TEST(ThingLight, LightBehindTheReceivingPlaneAddsNothing) {
  TinyScene t;  // no occluders: every path is clear
  t.Seal();
  t.AddThingLight(kWarm, 1.0f, 100.0f, {0, 0, 64});
  Vec3 p{11, 0, 64};
  Surface facingAway = MakeFlat(SurfaceKind::MiddleWall, {}, {1, 0, 0, 10});  // x = 10, lit at +x
  ExpectBlack(t.Light(p, &facingAway));
  // Only the plane test stops the light for a point further behind, where
  // the light shines along the normal.
  ExpectBlack(t.Light({-5, 0, 64}, &facingAway));
  Lit probe = t.Light(p, nullptr);
  EXPECT_GT(probe.light.x, 0.9f);
  EXPECT_EQ(probe.traced, 1);
}

TEST(ThingLight, LightStandingOnTheFloorNeverDarkensIt) {
  TinyScene t;
  t.Seal();
  t.AddThingLight(kWarm, 1.0f, 100.0f, {0, 0, 0});  // no height: on the floor itself
  Surface floor = MakeFloor(Square(-512, -512, 512, 512, 0), 0);
  // The traced point lies a unit above the floor: the light is on the plane,
  // so the plane test passes, but it shines on the floor from below.
  ExpectBlack(t.Light({32, 0, 1}, &floor));
  // Exactly level with the point: a zero contribution, still counted.
  Lit level = t.Light({32, 0, 0}, &floor);
  EXPECT_EQ(level.light, Vec3{});
  EXPECT_EQ(level.traced, 1);
}

TEST(SpotLight, ConeFollowsAngleAndPitch) {
  const float inner = std::cos(20 * 3.14159265f / 180), outer = std::cos(40 * 3.14159265f / 180);
  auto Smooth = [&](float s) {
    float t = (s - outer) / (inner - outer);
    return (3 - 2 * t) * t * t;
  };
  auto OffAxis = [](float degrees) {  // 100 units from the light, `degrees` off the -y axis
    float a = degrees * 3.14159265f / 180;
    return Vec3{100 * std::sin(a), -100 * std::cos(a), 0};
  };
  struct Case {
    const char* name;
    int16_t angle, pitch;
    Vec3 offset;  // of the point from the light
    float spot;
  };
  const Case cases[] = {
      {"angle 0 lights -y", 0, 0, {0, -100, 0}, 1},
      {"not +y", 0, 0, {0, 100, 0}, 0},
      {"not +x", 0, 0, {100, 0, 0}, 0},
      {"angle 90 lights -x", 90, 0, {-100, 0, 0}, 1},
      {"angle 90 not -y", 90, 0, {0, -100, 0}, 0},
      {"pitch 90 lights below", 0, 90, {0, 0, -100}, 1},
      {"pitch -90 not below", 0, -90, {0, 0, -100}, 0},
      {"inside the inner cone", 0, 0, OffAxis(10), 1},
      {"between the cones", 0, 0, OffAxis(30), Smooth(std::cos(30 * 3.14159265f / 180))},
      {"outside the outer cone", 0, 0, OffAxis(50), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TinyScene t;
    t.Seal();
    ThingLight& light = t.AddThingLight({1, 1, 1}, 1.0f, 100.0f, {0, 0, 64});
    light.innerAngleCos = inner;
    light.outerAngleCos = outer;
    t.map.ThingList[light.thing].angle = c.angle;
    t.map.ThingList[light.thing].pitch = c.pitch;
    Lit lit = t.Light(Vec3{0, 0, 64} + c.offset, nullptr);
    // At 100 units of a 200-unit reach the falloff is one half; the cone's
    // slope makes the error of the fast root ten times larger there.
    ExpectColour(lit.light, {1, 1, 1}, 0.5f * c.spot, 0.01f);
    EXPECT_EQ(lit.traced, c.spot > 0 ? 1 : 0);
  }
}

TEST(SpotLight, EqualCosinesGiveAHardEdgeWithNothingOnIt) {
  TinyScene t;
  t.Seal();
  ThingLight& light = t.AddThingLight({1, 1, 1}, 1.0f, 100.0f, {0, 0, 64});
  auto Aim = [&](float cosine) { light.innerAngleCos = light.outerAngleCos = cosine; };
  const float cos30 = std::cos(30 * 3.14159265f / 180);
  Aim(cos30);
  float a20 = 20 * 3.14159265f / 180, a40 = 40 * 3.14159265f / 180;
  Lit inside = t.Light({100 * std::sin(a20), -100 * std::cos(a20), 64}, nullptr);
  ExpectColour(inside.light, {1, 1, 1}, 0.5f, 0.002f);
  EXPECT_EQ(inside.traced, 1);
  ExpectBlack(t.Light({100 * std::sin(a40), -100 * std::cos(a40), 64}, nullptr));
  // On the axis the cone's cosine is dir.y itself: put the edge exactly there.
  Aim(100 * FastInvSqrt(100 * 100));
  ExpectBlack(t.Light({0, -100, 64}, nullptr));
}

TEST(ThingLight, OccluderCastsAShadow) {
  TinyScene t;
  const Surface& floor = t.Add(MakeFloor(Square(-512, -512, 512, 512, 0), 0));
  t.Add(MakeFloor(Square(-16, -16, 16, 16, 32), 32));  // a slab halfway up
  t.Seal();
  t.AddThingLight(kWarm, 1.0f, 100.0f, {0, 0, 64});
  ExpectBlack(t.Light({0, 0, 1}, &floor));
  ExpectBlack(t.Light({20, 20, 1}, &floor));
  // The path to (100, 0, 1) passes the slab's height at x = 50.8.
  Lit lit = t.Light({100, 0, 1}, &floor);
  EXPECT_GT(lit.light.x, 0.1f);
  EXPECT_EQ(lit.traced, 1);
}

TEST(Sun, ShinesOnlyThroughSkySurfaces) {
  struct Case {
    const char* name;
    bool ceiling, sky;
  };
  for (Case c : {Case{"sky", true, true}, Case{"plain ceiling", true, false},
                 Case{"open above", false, false}}) {
    SCOPED_TRACE(c.name);
    TinyScene t;
    const Surface& floor = t.Add(MakeFloor(Square(-512, -512, 512, 512, 0), 0));
    Surface ceiling =
        MakeFlat(SurfaceKind::Ceiling, Square(-512, -512, 512, 512, 128), {0, 0, -1, -128});
    ceiling.isSky = c.sky;
    if (c.ceiling) t.Add(ceiling);
    t.Seal();
    Lit probe = t.Light({0, 0, 64}, nullptr);
    Lit onFloor = t.Light({0, 0, 1}, &floor);
    if (c.sky) {
      EXPECT_EQ(probe.light, (Vec3{1, 1, 1}));
      EXPECT_EQ(probe.traced, 1);
      // The floor takes N . (0.45, 0.3, 0.9), the unnormalised sun direction.
      EXPECT_EQ(onFloor.light, (Vec3{0.9f, 0.9f, 0.9f}));
      EXPECT_EQ(onFloor.traced, 1);
    } else {
      ExpectBlack(probe);
      ExpectBlack(onFloor);
    }
    // Ceilings take no sun, not even a steep one turned toward it (N . sun
    // 0.15), and neither does a surface turned from it.
    Surface steep = MakeFlat(SurfaceKind::Ceiling, {}, {0.95f, 0, -0.3122f, 0});
    ExpectBlack(t.Light({0, 0, 64}, &steep));
    Surface west = MakeFlat(SurfaceKind::MiddleWall, {}, {-1, 0, 0, 0});
    ExpectBlack(t.Light({0, 0, 64}, &west));
  }
}

TEST(SurfaceLight, GlowingSurfaceLightsItselfByColourTimesIntensity) {
  TinyScene t;
  t.map.SectorList[0].floorLight = t.AddSurfaceLight({64, 1.5f, 0.2f, 0.4f, 0.6f});
  int32_t subsector = t.AddSubsector(0);
  const Surface& floor = t.Add(MakeFloor(Square(0, 0, 64, 64, 0), 0, subsector));
  t.Seal();
  ASSERT_EQ(t.emitters.size(), 1u);
  Lit lit = t.Light({20, 30, 1}, &floor);
  EXPECT_EQ(lit.light, (Vec3{1.5f * 0.2f, 1.5f * 0.4f, 1.5f * 0.6f}));
  EXPECT_EQ(lit.traced, 1);
}

TEST(LightAt, AddsAndCountsEveryAcceptedContribution) {
  TinyScene t;
  t.map.SectorList[0].floorLight = t.AddSurfaceLight({64, 1, 0.25f, 0.25f, 0.25f});
  const Surface& floor = t.Add(MakeFloor(Square(-512, -512, 512, 512, 0), 0, t.AddSubsector(0)));
  Surface sky = MakeFlat(SurfaceKind::Ceiling, Square(-512, -512, 512, 512, 128), {0, 0, -1, -128});
  sky.isSky = true;
  t.Add(sky);
  t.Seal();
  t.AddThingLight({1, 0, 0}, 1.0f, 100.0f, {0, 0, 64});
  t.AddThingLight({0, 1, 0}, 1.0f, 10.0f, {0, 0, 64});  // out of reach
  // Red light straight from above 63 units away, 0.9 of the sun, the floor's own glow.
  Lit lit = t.Light({0, 0, 1}, &floor);
  float red = (1 - 63.0f / 200);
  EXPECT_NEAR(lit.light.x, red + 0.9f + 0.25f, 2 * kFastRootError);
  EXPECT_FLOAT_EQ(lit.light.y, 0.9f + 0.25f);
  EXPECT_FLOAT_EQ(lit.light.z, 0.9f + 0.25f);
  EXPECT_EQ(lit.traced, 3);
}

// An emitter of two samples, (24, 8, 0) then (8, 8, 0), reaching 2 x 50 units.
struct TwoSampleEmitter : TinyScene {
  TwoSampleEmitter() {
    map.SectorList[0].floorLight = AddSurfaceLight({50, 2.0f, 1.0f, 0.5f, 0.25f});
    Add(MakeFloor(Square(0, 0, 32, 16, 0), 0, AddSubsector(0)));
  }
};

TEST(SurfaceLight, FactorAveragesOverEverySampleInRange) {
  TwoSampleEmitter t;
  Surface facingWest = MakeFlat(SurfaceKind::MiddleWall, {}, {-1, 0, 0, -16});
  t.Seal();
  ASSERT_EQ(t.emitters.size(), 1u);
  const SurfaceEmitter& e = t.emitters[0];
  ASSERT_EQ(e.samples.size(), 2u);
  // Both in reach, the nearer 30 units away: (1 - 30 / 100) x (1 + 1) / 2.
  EXPECT_FLOAT_EQ(t.Factor(e, nullptr, {8, 8, 30}), 0.7f);
  // The second sample is behind the receiver but still counts in the
  // divisor: (1 - sqrt 320 / 100) x (8 / sqrt 320) / 2.
  float d = std::sqrt(320.0f);
  EXPECT_FLOAT_EQ(t.Factor(e, &facingWest, {16, 8, 16}), (1 - d / 100) * (8 / d) / 2);
  // Out of reach of both samples.
  EXPECT_EQ(t.Factor(e, nullptr, {8, 8, 150}), 0.0f);
  Lit lit = t.Light({8, 8, 30}, nullptr);
  ExpectColour(lit.light, {1.0f, 0.5f, 0.25f}, 0.7f * 2.0f, 1e-6f);
  EXPECT_EQ(lit.traced, 1);
  ExpectBlack(t.Light({8, 8, 150}, nullptr));
}

// The box of the samples turns away only points that no sample reaches:
// just inside reach of the nearest sample, beside a face, an edge or a
// corner of the box, the factor is what the sample loop alone gives.
TEST(SurfaceLight, SampleBoxRejectsOnlyPointsOutOfReachOfEverySample) {
  TwoSampleEmitter t;
  t.Seal();
  const SurfaceEmitter& bounded = t.emitters[0];
  ASSERT_TRUE(bounded.bounded);
  SurfaceEmitter unbounded = bounded;
  unbounded.bounded = false;
  // The samples are (8, 8, 0) and (24, 8, 0); the reach is 100.
  const Vec3 nearest[] = {{8, 8, 0}, {24, 8, 0}};
  const Vec3 directions[] = {{-1, 0, 0}, {1, 0, 0}, {0, 1, 0},  {0, -1, 0}, {0, 0, 1},
                             {0, 0, -1}, {1, 1, 0}, {-1, 0, 1}, {1, -1, 1}, {-1, -1, -1}};
  int reached = 0, rejected = 0;
  for (Vec3 direction : directions) {
    const Vec3 unit = FastNormalize(direction);
    for (float distance : {99.5f, 99.99f, 100.0f, 100.01f, 100.5f}) {
      for (Vec3 from : nearest) {
        const Vec3 p = from + unit * distance;
        SCOPED_TRACE(testing::Message() << p.x << " " << p.y << " " << p.z);
        const float expected = t.Factor(unbounded, nullptr, p);
        EXPECT_EQ(t.Factor(bounded, nullptr, p), expected);
        (expected > 0 ? reached : rejected) += 1;
      }
    }
  }
  EXPECT_GT(reached, 0);
  EXPECT_GT(rejected, 0);
}

TEST(SurfaceLight, OccludedSamplesStillCountInTheDivisor) {
  TwoSampleEmitter t;
  t.Add(MakeFloor(Square(0, 0, 16, 16, 10), 10));  // over the first sample only
  t.Seal();
  // Only the second sample, sqrt(16² + 30²) = 34 units away, is seen: (1 - 0.34) x 1 / 2.
  EXPECT_FLOAT_EQ(t.Factor(t.emitters[0], nullptr, {8, 8, 30}), 0.33f);
}

TEST(SurfaceLight, WallIsSeenFromThePointsOwnHeightBetweenItsFloorAndTop) {
  TinyScene t;
  t.map.SideList.resize(1);
  t.map.SideList[0].surfaceLight = t.AddSurfaceLight({100, 1.0f, 1, 1, 1});
  t.Add(MakeWall({0, 0}, {64, 0}, 0, 48));  // facing -y
  // A shelf at z 36 over y -38 .. -5 hides the samples (z 16 and 32) from
  // (32, -40, 40), but not the wall at the point's own height.
  t.Add(MakeFloor(Square(-100, -38, 164, -5, 36), 36));
  t.Seal();
  ASSERT_EQ(t.emitters.size(), 1u);
  EXPECT_GT(t.Factor(t.emitters[0], nullptr, {32, -40, 40}), 0.3f);
  // Above the wall's top the samples keep their heights and stay hidden.
  EXPECT_EQ(t.Factor(t.emitters[0], nullptr, {32, -40, 50}), 0.0f);
}

TEST(SurfaceLight, EmittersComeFromLitSidesAndTheMatchingFlat) {
  TinyScene t;
  Sector second = t.map.SectorList[0];
  t.map.SectorList.push_back(second);
  const int32_t wallLight = t.AddSurfaceLight({10, 1, 1, 0, 0});
  const int32_t floorLight = t.AddSurfaceLight({20, 2, 0, 1, 0});
  const int32_t ceilingLight = t.AddSurfaceLight({30, 3, 0, 0, 1});
  t.map.SectorList[0].floorLight = floorLight;
  t.map.SectorList[1].ceilingLight = ceilingLight;
  int32_t first = t.AddSubsector(0), other = t.AddSubsector(1);  // sides 0 and 1
  t.map.SideList[0].surfaceLight = wallLight;
  const std::vector<Vec3> flat = Square(0, 0, 8, 8, 0);
  auto ceiling = [&](int32_t subsector) {
    return MakeFlat(SurfaceKind::Ceiling, flat, {0, 0, -1, 0}, subsector);
  };
  std::vector<const Surface*> lit;
  lit.push_back(&t.Add(MakeWall({0, 0}, {8, 0}, 0, 8, 0)));
  t.Add(MakeWall({0, 0}, {8, 0}, 0, 8, 1));  // side 1 has no light
  lit.push_back(&t.Add(MakeFloor(flat, 0, first)));
  t.Add(ceiling(first));  // sector 0 lights its floor only
  t.Add(MakeFloor(flat, 0, other));
  lit.push_back(&t.Add(ceiling(other)));
  Surface empty = ceiling(other);
  empty.vertexCount = 0;
  t.Add(empty);
  t.Seal();
  ASSERT_EQ(t.emitters.size(), 3u);
  const int32_t lights[] = {wallLight, floorLight, ceilingLight};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const SurfaceEmitter& e = t.emitters[i];
    const SurfaceLight& source = t.map.SurfaceLights[lights[i]];
    EXPECT_EQ(e.surface, lit[i]);
    EXPECT_EQ(e.distance, source.distance);
    EXPECT_EQ(e.intensity, source.intensity);
    EXPECT_EQ((Vec3{e.red, e.green, e.blue}), (Vec3{source.red, source.green, source.blue}));
  }
}

TEST(SurfaceLight, LitTextMapGlowsWhereItsKeysSay) {
  test::MapBuilder m;
  m.Room(0, 0, 256, 256);
  m.Room(512, 0, 768, 256);
  test::UdmfBuilder b = test::UdmfFromMap(m);
  b.Nth("sector", 0).Set("lightcolorfloor", "16711680").Set("lightdistancefloor", "64");
  b.Nth("sector", 1).Set("lightcolorceiling", "255").Set("lightdistanceceiling", "32");
  b.Nth("linedef", 0).Set("lightcolor", "65280").Set("lightdistance", "48");
  test::LitMap lit = test::LightLumps(b.Lumps());
  test::LitScene built = test::BuildScene(lit.map);
  std::vector<SurfaceEmitter> emitters = BuildEmitters(lit.map, *built.scene);

  int walls = 0, floors = 0, ceilings = 0;
  std::vector<Vec3> floorSamples;
  for (const SurfaceEmitter& e : emitters) {
    switch (e.surface->kind) {
      case SurfaceKind::Floor:
        ++floors;
        EXPECT_EQ(SubsectorSector(lit.map, e.surface->sourceIndex), 0);
        EXPECT_EQ((Vec3{e.red, e.green, e.blue}), (Vec3{1, 0, 0}));
        floorSamples.insert(floorSamples.end(), e.samples.begin(), e.samples.end());
        break;
      case SurfaceKind::Ceiling:
        ++ceilings;
        EXPECT_EQ(SubsectorSector(lit.map, e.surface->sourceIndex), 1);
        EXPECT_EQ(e.distance, 32);
        break;
      default:
        ++walls;
        EXPECT_EQ(lit.map.SideList[e.surface->sourceIndex].line, 0);
        // 256 x 128 (fast 255.57 x 127.78): 15 columns of 7 samples.
        EXPECT_EQ(e.samples.size(), 15u * 7u);
    }
  }
  EXPECT_EQ(walls, 1);
  // Each convex room is one subsector; the floor is cut down to 16 x 16
  // squares and sampled once in each, at its centre.
  EXPECT_EQ(floors, 1);
  EXPECT_EQ(ceilings, 1);
  ASSERT_EQ(floorSamples.size(), 256u);
  std::vector<bool> seen(256, false);
  for (Vec3 q : floorSamples) {
    int i = int(q.x) / 16, j = int(q.y) / 16;
    ASSERT_TRUE(i >= 0 && i < 16 && j >= 0 && j < 16) << q.x << " " << q.y;
    EXPECT_NEAR(q.x, i * 16 + 8, 1e-3f);
    EXPECT_NEAR(q.y, j * 16 + 8, 1e-3f);
    EXPECT_EQ(q.z, 0);
    EXPECT_FALSE(seen[j * 16 + i]);
    seen[j * 16 + i] = true;
  }
}

TEST(EmitterSamples, WallSamplesSpreadEvenlyOverTheWall) {
  // The fast length of a 64-unit edge is 63.8917, of 48 units 47.9453: a
  // wall of 64 x 48 gets three columns (the remainder 15.89 split over both
  // ends) and two rows, column by column from the bottom.
  const std::vector<Vec3> wide = {{15.973f, 0, 15.991f}, {15.973f, 0, 32.009f},
                                  {32, 0, 15.991f},      {32, 0, 32.009f},
                                  {48.027f, 0, 15.991f}, {48.027f, 0, 32.009f}};
  struct Case {
    const char* name;
    float length, height;
    std::vector<Vec3> samples;
  };
  const Case cases[] = {
      {"64 x 48", 64, 48, wide},
      // 72 units (fast 71.98): four columns 12 in from the ends; one row.
      {"72 x 20", 72, 20, {{12, 0, 10}, {28, 0, 10}, {44, 0, 10}, {60, 0, 10}}},
      {"shorter than the spacing", 10, 40, {{5, 0, 20}}},
      {"lower than the spacing", 40, 10, {{12, 0, 5}, {28, 0, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TinyScene t;
    t.map.SideList.resize(1);
    t.map.SideList[0].surfaceLight = t.AddSurfaceLight({100, 1, 1, 1, 1});
    t.Add(MakeWall({0, 0}, {c.length, 0}, 0, c.height));
    t.Seal();
    ASSERT_EQ(t.emitters.size(), 1u);
    ExpectPointsNear(t.emitters[0].samples, c.samples, 0.02f);
  }
}

TEST(EmitterSamples, FlatSamplesAreThePiecesAverages) {
  struct Case {
    const char* name;
    std::vector<Vec3> polygon;
    std::vector<Vec3> samples;
  };
  const Case cases[] = {
      // Within 16 units on every axis: the plain average of the vertices.
      {"small", {{0, 0, 0}, {12, 0, 0}, {12, 10, 0}, {3, 10, 0}, {0, 3, 0}}, {{5.4f, 4.6f, 0}}},
      // Cut at x = 16 (front first), then the back part at y = 16, where
      // (16, 16) lies on the cut and goes to both halves.
      {"triangle",
       {{0, 0, 0}, {32, 0, 0}, {0, 32, 0}},
       {{64.0f / 3, 16.0f / 3, 0}, {16.0f / 3, 64.0f / 3, 0}, {8, 8, 0}}},
      // Exactly 16 wide is not cut.
      {"16 square", Square(0, 0, 16, 16, 0), {{8, 8, 0}}},
      {"32 square", Square(0, 0, 32, 32, 0), {{24, 24, 0}, {24, 8, 0}, {8, 24, 0}, {8, 8, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TinyScene t;
    t.map.SectorList[0].floorLight = t.AddSurfaceLight({100, 1, 1, 1, 1});
    t.Add(MakeFloor(c.polygon, 0, t.AddSubsector(0)));
    t.Seal();
    ASSERT_EQ(t.emitters.size(), 1u);
    ExpectPointsNear(t.emitters[0].samples, c.samples, 1e-5f);
  }
}

TEST(EmitterSamples, SplitPieceCutsAlongTheFirstWideAxis) {
  std::vector<std::vector<Vec3>> pieces;
  EXPECT_FALSE(SplitPiece(Square(0, 0, 16, 16, 0), 16, pieces));
  EXPECT_TRUE(pieces.empty());
  // Narrow in x and y, 40 units high: cut in z at 20, the upper part first.
  std::vector<Vec3> steep = {{0, 0, 0}, {10, 0, 0}, {10, 10, 40}, {0, 10, 40}};
  ASSERT_TRUE(SplitPiece(steep, 16, pieces));
  ASSERT_EQ(pieces.size(), 4u);
  // Its upper half again at 30: the crossings, then the top edge.
  ExpectPointsNear(pieces[0], {{10, 7.5f, 30}, {10, 10, 40}, {0, 10, 40}, {0, 7.5f, 30}}, 1e-5f);
  for (const std::vector<Vec3>& piece : pieces) {
    for (Vec3 v : piece) EXPECT_TRUE(std::isfinite(v.z));
  }
}

}  // namespace
}  // namespace brennic
