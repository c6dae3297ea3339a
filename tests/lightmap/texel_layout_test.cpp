// Texel layout: the grid, axes and steps of walls and flats, clamping to the
// page, the agreement of texel centres with texel coordinates, and the
// lightmap coordinates of a placed surface.
#include "lightmap/texel_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace brennic {
namespace {

// The plane's distance comes from the first corner, so the caller must pass at least one vertex
// and a normal that suits them all. The vertex count is read before the vector is moved from.
Surface MakeSurface(SurfaceKind kind, std::vector<Vec3> vertices, Vec3 normal) {
  Surface s;
  s.kind = kind;
  s.vertexCount = int32_t(vertices.size());
  s.vertices = std::move(vertices);
  s.plane = {normal.x, normal.y, normal.z, Dot(normal, s.vertices[0])};
  return s;
}

void ExpectVec(Vec3 actual, Vec3 expected, float tolerance, const char* what) {
  SCOPED_TRACE(what);
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The fast inverse square root is good to about 0.2%.
constexpr float kFastRelative = 0.002f;

// One surface and the layout expected of it; pageSize serves as both width and height. The dot
// product of projU or projV with an offset from boundsMin gives a column or row, and worldOrigin
// is the centre of texel (0, 0).
struct LayoutCase {
  std::string name;
  Surface surface;
  int32_t sampleSize, pageSize;
  int32_t texelWidth, texelHeight;
  Vec3 projU, projV;
  Vec3 boundsMin, boundsMax;
  Vec3 worldOrigin;
};

// Later tests pick cases by index (0, 1, 2, 4 and 6), so new cases belong at the end.
std::vector<LayoutCase> LayoutCases() {
  const float k8 = 1.0f / 8, k16 = 1.0f / 16, s = 0.70710677f;
  // A 100-unit wall at sample 1 needs 101 columns but the page has 64, so the scale shrinks to
  // 64/101. The far end then falls at 100 * 64 / 101 = 63.4, still inside the last column.
  const float clamp = 64.0f / 101.0f;
  using K = SurfaceKind;
  // Bounds are rounded outward to the sample grid, and an axis gets extent / sample + 1 texels. In
  // the second case y runs from 8 to 72 at sample 16, which widens to 0 to 80 and gives 80 / 16 +
  // 1 = 6 columns.
  return {
      {"wall along x at sample 8: 9 columns",
       MakeSurface(K::MiddleWall, {{0, 0, 0}, {64, 0, 0}, {0, 0, 128}, {64, 0, 128}}, {0, -1, 0}),
       8,
       1024,
       9,
       17,
       {k8, 0, 0},
       {0, 0, k8},
       {0, 0, 0},
       {64, 0, 128},
       {0, 0, 0}},
      {"wall along y off the grid: columns follow y, origin slides onto the plane",
       MakeSurface(K::UpperWall, {{40, 8, 16}, {40, 72, 16}, {40, 8, 80}, {40, 72, 80}}, {1, 0, 0}),
       16,
       1024,
       6,
       5,
       {0, k16, 0},
       {0, 0, k16},
       {32, 0, 16},
       {48, 80, 80},
       {40, 0, 16}},
      {"floor: columns along x, rows along y",
       MakeSurface(K::Floor, {{0, 32, 0}, {64, 32, 0}, {64, 0, 0}, {0, 0, 0}}, {0, 0, 1}),
       8,
       1024,
       9,
       5,
       {k8, 0, 0},
       {0, k8, 0},
       {0, 0, 0},
       {64, 32, 0},
       {0, 0, 0}},
      {"zero extent along a texel axis still gives one texel",
       MakeSurface(K::Ceiling, {{16, 0, 0}, {16, 32, 0}, {16, 16, 0}}, {0, 0, -1}),
       8,
       1024,
       1,
       5,
       {k8, 0, 0},
       {0, k8, 0},
       {16, 0, 0},
       {16, 32, 0},
       {16, 0, 0}},
      {"diagonal wall with |nx| = |ny| uses axis x",
       MakeSurface(K::LowerWall, {{4, 0, 0}, {68, 64, 0}, {4, 0, 64}, {68, 64, 64}}, {s, -s, 0}),
       8,
       1024,
       9,
       9,
       {0, k8, 0},
       {0, 0, k8},
       {0, 0, 0},
       {72, 64, 64},
       {4, 0, 0}},
      {"sloped floor uses axis z",
       MakeSurface(K::Floor, {{0, 64, 0}, {64, 64, 16}, {64, 0, 16}, {0, 0, 0}},
                   FastNormalize({-0.25f, 0, 1})),
       8,
       1024,
       9,
       9,
       {k8, 0, 0},
       {0, k8, 0},
       {0, 0, 0},
       {64, 64, 16},
       {0, 0, 0}},
      {"100-unit wall at sample 1 clamped to a 64 page",
       MakeSurface(K::MiddleWall, {{0, 0, 0}, {100, 0, 0}, {0, 0, 8}, {100, 0, 8}}, {0, 1, 0}),
       1,
       64,
       64,
       9,
       {clamp, 0, 0},
       {0, 0, 1},
       {0, 0, 0},
       {100, 0, 8},
       {0, 0, 0}},
  };
}

TEST(TexelLayout, GridAxesAndOrigin) {
  for (LayoutCase& c : LayoutCases()) {
    SCOPED_TRACE(c.name);
    Surface& s = c.surface;
    LayoutSurface(s, c.sampleSize, c.pageSize, c.pageSize);
    EXPECT_EQ(s.texelWidth, c.texelWidth);
    EXPECT_EQ(s.texelHeight, c.texelHeight);
    // The projections and bounds are compared exactly, unlike the origin, which has to be moved
    // onto the plane.
    EXPECT_EQ(s.projU, c.projU);
    EXPECT_EQ(s.projV, c.projV);
    EXPECT_EQ(s.bounds.min, c.boundsMin);
    EXPECT_EQ(s.bounds.max, c.boundsMax);
    ExpectVec(s.worldOrigin, c.worldOrigin, 1e-4f, "worldOrigin");
    EXPECT_EQ(s.lightmapCoords.size(), 2 * s.vertices.size());
  }
}

// Texel (j, i)'s centre lies on the plane and projects back onto texel (j, i).
TEST(TexelLayout, TexelCentresLieOnThePlaneAtTheirTexelCoordinates) {
  for (LayoutCase& c : LayoutCases()) {
    SCOPED_TRACE(c.name);
    Surface& s = c.surface;
    LayoutSurface(s, c.sampleSize, c.pageSize, c.pageSize);
    Vec3 n = s.Normal();
    for (int32_t i = 0; i < s.texelHeight; ++i) {
      for (int32_t j = 0; j < s.texelWidth; ++j) {
        Vec3 p = s.worldOrigin + float(j) * s.stepU + float(i) * s.stepV;
        // The origin differs from the bounds' corner only along the axis the projections ignore.
        // In the second case the offset of texel (0, 0) is (8, 0, 0), which both projections map
        // to 0.
        Vec3 offset = p - s.bounds.min;
        // Each step is off by a relative error, so the drift grows with the texel index; the
        // constant covers rounding at index 0.
        float tolerance = kFastRelative * float(std::max(i, j)) + 1e-3f;
        // A step slightly too long or short still runs along the plane, so this check needs no
        // growing tolerance.
        ASSERT_NEAR(Dot(n, p), s.plane.d, 1e-3f) << "texel " << j << "," << i;
        ASSERT_NEAR(Dot(offset, s.projU), float(j), tolerance) << "texel " << j << "," << i;
        ASSERT_NEAR(Dot(offset, s.projV), float(i), tolerance) << "texel " << j << "," << i;
      }
    }
  }
}

TEST(TexelLayout, StepsAreOneSampleOrTheClampedSpacing) {
  // The surfaces below are references into this vector, so it must stay alive and keep its size.
  std::vector<LayoutCase> cases = LayoutCases();
  Surface& wall = cases[0].surface;  // along x at sample 8
  LayoutSurface(wall, 8, 1024, 1024);
  ExpectVec(wall.stepU, {8, 0, 0}, 8 * kFastRelative, "wall stepU");
  ExpectVec(wall.stepV, {0, 0, 8}, 8 * kFastRelative, "wall stepV");
  // An exact square root would give 8 and fail here, so a change of normalization shows up.
  EXPECT_NE(wall.stepU.x, 8.0f) << "the fast inverse square root gives slightly off steps";

  Surface& diagonal = cases[4].surface;  // the step slides along x to follow the wall
  LayoutSurface(diagonal, 8, 1024, 1024);
  // One column moves 8 along y, and on the plane x - y = 4 that moves x by 8 too.
  ExpectVec(diagonal.stepU, {8, 8, 0}, 8 * kFastRelative, "diagonal stepU");

  Surface& clamped = cases[6].surface;
  LayoutSurface(clamped, 1, 64, 64);
  // Only the columns are clamped: 101 / 64 is the inverse of the projection scale, while the 9
  // rows fit and keep a step of 1.
  ExpectVec(clamped.stepU, {101.0f / 64, 0, 0}, 2 * kFastRelative, "clamped stepU");
  ExpectVec(clamped.stepV, {0, 0, 1}, kFastRelative, "clamped stepV");
}

TEST(TexelLayout, LightmapCoordinatesOfAPlacedSurface) {
  std::vector<LayoutCase> cases = LayoutCases();
  Surface& floor = cases[2].surface;  // 64 x 32 at sample 8
  LayoutSurface(floor, 8, 64, 64);
  floor.atlasX = 5;
  floor.atlasY = 7;
  // Corner (64, 32) is texel (8, 4); adding the position (5, 7) and half a texel gives (13.5,
  // 11.5) before dividing by the page size.
  ComputeLightmapCoords(floor, 64, 64);
  // Vertex order (0,32) (64,32) (64,0) (0,0): edges land on texel centres.
  std::vector<float> expected = {5.5f / 64,  11.5f / 64, 13.5f / 64, 11.5f / 64,
                                 13.5f / 64, 7.5f / 64,  5.5f / 64,  7.5f / 64};
  EXPECT_EQ(floor.lightmapCoords, expected);

  // One surface lies off the sample grid and the other is clamped, so their corners need not land
  // on texel centres, only within the surface's own rectangle.
  for (size_t n : {size_t(1), size_t(6)}) {
    LayoutCase& c = cases[n];
    SCOPED_TRACE(c.name);
    Surface& s = c.surface;
    LayoutSurface(s, c.sampleSize, 64, 64);
    // Placed flush with the page's right edge, so a column too far would also leave the page.
    s.atlasX = 64 - s.texelWidth;
    s.atlasY = 3;
    ComputeLightmapCoords(s, 64, 64);
    for (int32_t k = 0; k < s.vertexCount; ++k) {
      float u = s.lightmapCoords[size_t(2 * k)] * 64, v = s.lightmapCoords[size_t(2 * k + 1)] * 64;
      EXPECT_GE(u, float(s.atlasX));
      EXPECT_LE(u, float(s.atlasX + s.texelWidth));
      EXPECT_GE(v, float(s.atlasY));
      EXPECT_LE(v, float(s.atlasY + s.texelHeight));
    }
  }
}

}  // namespace
}  // namespace brennic
