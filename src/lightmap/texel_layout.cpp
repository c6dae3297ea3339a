// The texel grid of a surface: its box snapped to the sample grid, texel
// axes along the two world axes the dominant normal axis leaves, the grid
// squeezed onto one page when it is larger, and the steps between texel
// centres slid into the surface's plane.
#include "lightmap/texel_layout.h"

#include <cmath>

namespace brennic {
namespace {

int DominantAxis(Vec3 n) {
  float x = std::fabs(n.x), y = std::fabs(n.y), z = std::fabs(n.z);
  if (x >= y && x >= z) return 0;
  if (y >= x && y >= z) return 1;
  return 2;
}

BBox SnappedBounds(const std::vector<Vec3>& vertices, float g) {
  BBox box;
  for (const Vec3& v : vertices) {
    for (int axis = 0; axis < 3; ++axis) {
      if (v[axis] < box.min[axis]) box.min[axis] = v[axis];
      if (v[axis] > box.max[axis]) box.max[axis] = v[axis];
    }
  }
  for (int axis = 0; axis < 3; ++axis) {
    box.min[axis] = std::floor(box.min[axis] / g) * g;
    box.max[axis] = std::ceil(box.max[axis] / g) * g;
  }
  return box;
}

// Squeezes a texel axis longer than the page onto it; the returned factor
// says how much farther apart its texel centres then lie.
float ClampToPage(int32_t& texels, Vec3& proj, int32_t pageSide) {
  if (texels <= pageSide) return 1;
  float f = float(pageSide) / float(texels);
  proj = proj * f;
  texels = pageSide;
  return f;
}

// World offset from one texel centre to the next along `proj`, kept in the plane.
Vec3 TexelStep(Vec3 proj, Vec3 n, int a, float g, float f) {
  Vec3 w = FastNormalize(proj);
  w[a] = w[a] - Dot(n, w) / n[a];
  return w * g / f;
}

bool NoTexels(Surface& s) {
  s.texelWidth = s.texelHeight = 0;
  s.lightmapCoords.assign(size_t(2) * size_t(s.vertexCount), 0.0f);
  return false;
}

}  // namespace

bool LayoutSurface(Surface& s, int32_t sampleSize, int32_t pageWidth, int32_t pageHeight) {
  float g = float(sampleSize);
  Vec3 n = s.Normal();
  float d = s.plane.d;

  s.bounds = SnappedBounds(s.vertices, g);
  const Vec3& lo = s.bounds.min;
  Vec3 extent = (s.bounds.max - lo) / g + Vec3{1, 1, 1};
  // The texel counts become int32s: an extent past the bound (a wall made
  // 1e11 units tall by a near-vertical plane) or not finite (NaN texels
  // from a broken plane) cannot be laid out.
  for (int axis = 0; axis < 3; ++axis)
    if (!(extent[axis] >= 1 && extent[axis] <= kMaxTexelsPerAxis)) return NoTexels(s);

  int a = DominantAxis(n);
  float k = 1 / g;
  if (a == 0) {
    s.texelWidth = int32_t(extent.y);
    s.projU = {0, k, 0};
  } else {
    s.texelWidth = int32_t(extent.x);
    s.projU = {k, 0, 0};
  }
  if (a == 2) {
    s.texelHeight = int32_t(extent.y);
    s.projV = {0, k, 0};
  } else {
    s.texelHeight = int32_t(extent.z);
    s.projV = {0, 0, k};
  }

  float fU = ClampToPage(s.texelWidth, s.projU, pageWidth);
  float fV = ClampToPage(s.texelHeight, s.projV, pageHeight);

  s.lightmapCoords.assign(size_t(2) * size_t(s.vertexCount), 0.0f);

  s.worldOrigin = lo;
  s.worldOrigin[a] = lo[a] - (Dot(n, lo) - d) / n[a];

  s.stepU = TexelStep(s.projU, n, a, g, fU);
  s.stepV = TexelStep(s.projV, n, a, g, fV);
  for (int axis = 0; axis < 3; ++axis)
    if (!std::isfinite(s.worldOrigin[axis]) || !std::isfinite(s.stepU[axis]) ||
        !std::isfinite(s.stepV[axis]))
      return NoTexels(s);
  return true;
}

void ComputeLightmapCoords(Surface& s, int32_t pageWidth, int32_t pageHeight) {
  const Vec3& lo = s.bounds.min;
  float atlasX = float(s.atlasX), atlasY = float(s.atlasY);
  for (size_t k = 0; k < size_t(s.vertexCount); ++k) {
    Vec3 offset = s.vertices[k] - lo;
    s.lightmapCoords[2 * k] = (Dot(offset, s.projU) + atlasX + 0.5f) / float(pageWidth);
    s.lightmapCoords[2 * k + 1] = (Dot(offset, s.projV) + atlasY + 0.5f) / float(pageHeight);
  }
}

}  // namespace brennic
