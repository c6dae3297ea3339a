// Sun rays that cannot bring light. The nearest hit of a segment is a
// triangle that the segment test hits, for some chunk of the segment, with
// a fraction below 1, and whose leaf box that chunk overlaps by the box test
// (the collision mesh's rules). The collision mesh bounds the box test: where
// it finds a chunk and a box to overlap, the true segment passes within
// 27 u M of the true box (u = 2^-24, M the largest coordinate of the scene
// and the segment). So a sky triangle is a candidate for a sun ray only when
// the segment passes within a margin far above that of the triangle's leaf
// box (a test in double), and then only when some chunk near the box passes
// the box test and the segment test, made with the same float operations as
// the search makes them. A ray with no candidate left cannot first hit the
// sky: tracing it would bring no light and count nothing.
//
// All sun rays are parallel, so each one meets the leaf boxes whose shadows,
// cast along the sun's direction onto the plane z = 0, cover the point its
// start casts there; a grid over that plane lists them.
#include "lightmap/sun_candidates.h"

#include <algorithm>
#include <cmath>

#include "lightmap/light_model.h"
#include "lightmap/prepare_lighting.h"
#include "lightmap/segment_tests.h"
#include "lightmap/wide_search.h"

namespace brennic {
namespace {

static_assert(SunDirection.z > 0, "the shadows are cast down onto z = 0");

// The margin around the leaf boxes, as a share of M, and at least this many
// map units.
constexpr double kMarginShare = 1.0 / 65536.0;
constexpr double kLeastMargin = 1.0;
// Room in segment fractions when a chunk is matched with a box's span, and
// in map units around the shadows (for the rounding of the doubles).
constexpr double kFractionSlack = 1.0 / 4096.0;
constexpr double kShadowSlack = 1.0;
// More chunks than the searches ever cut a segment into; a segment that
// would need more is traced.
constexpr int kChunkCapacity = 64;
// The grid has at most this many cells along a side.
constexpr int32_t kGridSide = 256;

constexpr double kReach[3] = {double(kSunReach) * SunDirection.x,
                              double(kSunReach) * SunDirection.y,
                              double(kSunReach) * SunDirection.z};
constexpr double kShearX = double(SunDirection.x) / double(SunDirection.z);
constexpr double kShearY = double(SunDirection.y) / double(SunDirection.z);

double Largest(Vec3 p) { return std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)}); }

bool Finite(Vec3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Where the point's shadow falls on z = 0.
double ShadowX(double x, double z) { return x - z * kShearX; }
double ShadowY(double y, double z) { return y - z * kShearY; }

}  // namespace

SunCandidates::SunCandidates(const SceneMesh& scene) : scene_(scene) {
  const CollisionMesh& mesh = *scene.collision;
  std::vector<int32_t> leafOf(scene.triangleSurface.size(), -1);
  for (size_t n = 0; n < mesh.nodes.size(); ++n) {
    const CollisionNode& node = mesh.nodes[n];
    if (node.left < 0 && node.firstIndex >= 0 && size_t(node.firstIndex / 3) < leafOf.size())
      leafOf[size_t(node.firstIndex / 3)] = int32_t(n);
  }
  bounded_ = mesh.root >= 0;
  for (size_t t = 0; t < scene.triangleSurface.size(); ++t) {
    if (!scene.surfaces[size_t(scene.triangleSurface[t])]->isSky) continue;
    const int32_t* corner = &scene.triangleIndices[3 * t];
    sky_.push_back({scene.meshVertices[size_t(corner[0])], scene.meshVertices[size_t(corner[1])],
                    scene.meshVertices[size_t(corner[2])], leafOf[t]});
    if (leafOf[t] < 0) bounded_ = false;
  }
  for (Vec3 v : scene.meshVertices) {
    if (!Finite(v)) bounded_ = false;
    extent_ = std::max(extent_, float(Largest(v)));
  }
  if (bounded_ && !sky_.empty()) BuildGrid();
}

namespace {

// The chunks of a sun segment as the search cuts it: their start and end
// fractions, which depend only on the segment's fast length. The sun
// segments of a pass have a few lengths, so each thread keeps the last.
struct SunChunks {
  float len = -1;
  int count = 0;
  float first[kChunkCapacity], last[kChunkCapacity];

  // False when the segment has more chunks than the search would cut.
  bool CutFor(float length) {
    if (length == len) return true;
    len = -1;
    const float chunk = wide_search::ChunkLength(length);
    count = 0;
    for (float pos = 0; length > pos; ++count) {
      if (count == kChunkCapacity) return false;
      first[count] = pos / length;
      pos = pos + chunk;
      last[count] = std::min(length, pos) / length;
    }
    len = length;
    return true;
  }
};

}  // namespace

// The margin for segments whose coordinates stay below `extent`; every
// segment the passes trace starts within a sample's reach of the scene, so
// the grid is made for the scene's extent plus twice the sun's reach and a
// ray beyond that is traced.
double SunCandidates::Margin(double extent) const {
  return std::max(kMarginShare * extent, kLeastMargin);
}

void SunCandidates::BuildGrid() {
  margin_ = Margin(double(extent_) + 2 * double(kSunReach));
  const double margin = margin_;
  for (SkyTriangle& sky : sky_) {
    const CollisionNode& leaf = scene_.collision->nodes[size_t(sky.leaf)];
    for (int k = 0; k < 3; ++k) {
      sky.lo[k] = double(leaf.min[k]) - margin;
      sky.hi[k] = double(leaf.max[k]) + margin;
    }
  }
  struct Shadow {
    double x0, y0, x1, y1;
  };
  std::vector<Shadow> shadows;
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const SkyTriangle& sky : sky_) {
    const CollisionNode& leaf = scene_.collision->nodes[size_t(sky.leaf)];
    Shadow s{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (int corner = 0; corner < 8; ++corner) {
      const double x = (corner & 1) ? double(leaf.max.x) + margin : double(leaf.min.x) - margin;
      const double y = (corner & 2) ? double(leaf.max.y) + margin : double(leaf.min.y) - margin;
      const double z = (corner & 4) ? double(leaf.max.z) + margin : double(leaf.min.z) - margin;
      s.x0 = std::min(s.x0, ShadowX(x, z) - kShadowSlack);
      s.x1 = std::max(s.x1, ShadowX(x, z) + kShadowSlack);
      s.y0 = std::min(s.y0, ShadowY(y, z) - kShadowSlack);
      s.y1 = std::max(s.y1, ShadowY(y, z) + kShadowSlack);
    }
    shadows.push_back(s);
    x0 = std::min(x0, s.x0), y0 = std::min(y0, s.y0);
    x1 = std::max(x1, s.x1), y1 = std::max(y1, s.y1);
  }
  cellSize_ = std::max({(x1 - x0) / kGridSide, (y1 - y0) / kGridSide, 1.0});
  gridX_ = x0;
  gridY_ = y0;
  gridMaxX_ = x1;
  gridMaxY_ = y1;
  gridWidth_ = std::min(kGridSide, int32_t((x1 - x0) / cellSize_) + 1);
  gridHeight_ = std::min(kGridSide, int32_t((y1 - y0) / cellSize_) + 1);
  auto cellsOf = [&](const Shadow& s, auto visit) {
    const int32_t cx0 = CellX(s.x0), cx1 = CellX(s.x1), cy0 = CellY(s.y0), cy1 = CellY(s.y1);
    for (int32_t cy = cy0; cy <= cy1; ++cy)
      for (int32_t cx = cx0; cx <= cx1; ++cx) visit(cy * gridWidth_ + cx);
  };
  cellStart_.assign(size_t(gridWidth_) * size_t(gridHeight_) + 1, 0);
  for (const Shadow& s : shadows) cellsOf(s, [&](int32_t cell) { ++cellStart_[size_t(cell) + 1]; });
  for (size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
  cellSky_.resize(size_t(cellStart_.back()));
  std::vector<int32_t> filled(cellStart_.begin(), cellStart_.end() - 1);
  for (int32_t i = 0; i < int32_t(shadows.size()); ++i) {
    cellsOf(shadows[size_t(i)],
            [&](int32_t cell) { cellSky_[size_t(filled[size_t(cell)]++)] = i; });
  }
}

// The cell columns and rows of shadow coordinates; those beyond the grid's
// span take its edge cells.
int32_t SunCandidates::CellX(double x) const {
  return std::clamp(int32_t(std::max(0.0, x - gridX_) / cellSize_), 0, gridWidth_ - 1);
}
int32_t SunCandidates::CellY(double y) const {
  return std::clamp(int32_t(std::max(0.0, y - gridY_) / cellSize_), 0, gridHeight_ - 1);
}

// The rays from the box cast their starts' shadows inside the shadow of
// the box's corners, and a leaf box that one of them meets is listed in the
// cell under that ray's shadow.
bool SunCandidates::AnyNear(const BBox& starts) const {
  if (sky_.empty()) return false;
  if (!bounded_) return true;
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  double extent = extent_;
  for (int corner = 0; corner < 8; ++corner) {
    const double x = (corner & 1) ? starts.max.x : starts.min.x;
    const double y = (corner & 2) ? starts.max.y : starts.min.y;
    const double z = (corner & 4) ? starts.max.z : starts.min.z;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return true;
    extent = std::max({extent, std::fabs(x), std::fabs(y), std::fabs(z), std::fabs(x + kReach[0]),
                       std::fabs(y + kReach[1]), std::fabs(z + kReach[2])});
    x0 = std::min(x0, ShadowX(x, z) - kShadowSlack);
    x1 = std::max(x1, ShadowX(x, z) + kShadowSlack);
    y0 = std::min(y0, ShadowY(y, z) - kShadowSlack);
    y1 = std::max(y1, ShadowY(y, z) + kShadowSlack);
  }
  if (!(starts.min.x <= starts.max.x && starts.min.y <= starts.max.y &&
        starts.min.z <= starts.max.z))
    return true;
  if (Margin(extent) > margin_) return true;
  if (x1 < gridX_ || x0 > gridMaxX_ || y1 < gridY_ || y0 > gridMaxY_) return false;
  const int32_t cx0 = CellX(x0), cx1 = CellX(x1);
  for (int32_t cy = CellY(y0); cy <= CellY(y1); ++cy) {
    const size_t row = size_t(cy) * size_t(gridWidth_);
    for (int32_t cx = cx0; cx <= cx1; ++cx)
      if (cellStart_[row + size_t(cx)] != cellStart_[row + size_t(cx) + 1]) return true;
  }
  return false;
}

bool SunCandidates::MayHitSky(Vec3 p) const {
  if (sky_.empty()) return false;
  if (!bounded_) return true;
  const Vec3 end = p + kSunReach * SunDirection;
  if (!Finite(p) || !Finite(end)) return true;
  const double extent = std::max({double(extent_), Largest(p), Largest(end)});
  if (Margin(extent) > margin_) return true;
  // Outside the grid's span no shadow falls; inside it, the point takes the
  // cell the shadows' corners at its place take.
  const double x = ShadowX(p.x, p.z), y = ShadowY(p.y, p.z);
  if (!(x >= gridX_ && x <= gridMaxX_ && y >= gridY_ && y <= gridMaxY_)) return false;
  const size_t cell = size_t(CellY(y)) * size_t(gridWidth_) + size_t(CellX(x));
  if (cellStart_[cell] == cellStart_[cell + 1]) return false;

  // A segment too short to move along an axis at this size is traced.
  if (end.x == p.x || end.y == p.y || end.z == p.z) return true;
  const double a[3] = {p.x, p.y, p.z};
  const double inverse[3] = {1 / (double(end.x) - p.x), 1 / (double(end.y) - p.y),
                             1 / (double(end.z) - p.z)};
  const Vec3 d = end - p;
  thread_local SunChunks chunks;
  bool cut = false;
  for (int32_t at = cellStart_[cell]; at < cellStart_[cell + 1]; ++at) {
    const SkyTriangle& sky = sky_[size_t(cellSky_[size_t(at)])];
    // The span of the segment inside the grown leaf box.
    double first = 0, last = 1;
    for (int k = 0; k < 3 && first <= last; ++k) {
      double s0 = (sky.lo[k] - a[k]) * inverse[k], s1 = (sky.hi[k] - a[k]) * inverse[k];
      if (s0 > s1) std::swap(s0, s1);
      first = std::max(first, s0);
      last = std::min(last, s1);
    }
    if (!(first <= last)) continue;
    if (!cut) {
      const float len = FastLength(d);
      if (!(len > 0) || !std::isfinite(len) || !chunks.CutFor(len)) return true;
      cut = true;
    }
    const CollisionNode& leaf = scene_.collision->nodes[size_t(sky.leaf)];
    for (int k = 0; k < chunks.count; ++k) {
      if (chunks.last[k] < first - kFractionSlack || chunks.first[k] > last + kFractionSlack)
        continue;
      const TraceSegment segment =
          MakeTraceSegment(p + chunks.first[k] * d, p + chunks.last[k] * d);
      SegmentTriangleHit hit;
      if (SegmentOverlapsBox(segment, leaf) &&
          SegmentHitsTriangle(segment.start, segment.end, sky.v0, sky.v1, sky.v2, hit) && hit.t < 1)
        return true;
    }
  }
  return false;
}

}  // namespace brennic
