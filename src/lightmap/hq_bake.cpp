// The high-quality bake (-H): every texel samples a point inside its own
// face, the bounce is gathered over directions turned differently for every
// texel and repeated as often as asked, glowing surfaces light by area, sky
// surfaces get no texels, and the probes see the bounce and the sky. It
// shares the scene, the atlas and the direct light model with the default
// bake, which never enters this file.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "base/stopwatch.h"
#include "lightmap/bake_limits.h"
#include "lightmap/bounce_directions.h"
#include "lightmap/half_float.h"
#include "lightmap/hq_face.h"
#include "lightmap/hq_light.h"
#include "lightmap/lightmap_baker.h"
#include "lightmap/map_lookups.h"
#include "lightmap/texel_layout.h"

namespace brennic {

namespace {

// Rows of texels per job: a bounce texel traces many rays, a direct one few.
constexpr int32_t kDirectPieceTexels = 2048, kBouncePieceTexels = 256;
// Bounce and probe rays per sample of -M.
constexpr int32_t kRaysPerSample = 64;
constexpr float kTwoPi = 6.2831855f;
const Vec3 kSkyGrey{0.5f, 0.5f, 0.5f};

uint32_t Mix(uint32_t h) {
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

// A well-spread number for one texel (or probe) and one use, the same on
// every thread.
uint32_t TexelHash(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  return Mix(Mix(Mix(Mix(a + 0x9E3779B9u) ^ b) ^ c) ^ d);
}

float UnitFloat(uint32_t h) { return float(h >> 8) * (1.0f / 16777216.0f); }

float Fraction(float x) { return x - std::floor(x); }

Vec3 Normalize(Vec3 v) { return v / std::sqrt(LengthSquared(v)); }

// Hammersley point k of `count`, turned by the texel's offset (a
// Cranley-Patterson rotation), so that neighbouring texels trace different
// directions and their errors average out instead of lining up in shafts.
void RotatedPoint(int32_t k, int32_t count, float offset1, float offset2, float& xi1, float& xi2) {
  xi1 = Fraction(float(k) / float(count) + offset1);
  xi2 = Fraction(RadicalInverse(uint32_t(k)) + offset2);
}

struct Frame {
  Vec3 tangent, bitangent, normal;
};

Frame FrameAround(Vec3 n) {
  Vec3 up = std::fabs(n.z) < 0.999f ? Vec3{0, 0, 1} : Vec3{1, 0, 0};
  Vec3 t = Normalize(Cross(up, n));
  return {t, Cross(n, t), n};
}

// Cosine-weighted over the hemisphere, so every ray counts the same.
Vec3 HemisphereDirection(const Frame& f, float xi1, float xi2) {
  float phi = kTwoPi * xi1;
  float r = std::sqrt(xi2), z = std::sqrt(std::max(0.0f, 1.0f - xi2));
  return f.tangent * (r * std::cos(phi)) + f.bitangent * (r * std::sin(phi)) + f.normal * z;
}

Vec3 SphereDirection(float xi1, float xi2) {
  float phi = kTwoPi * xi1;
  float z = 1.0f - 2.0f * xi2;
  float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
  return {r * std::cos(phi), r * std::sin(phi), z};
}

// The world step between texel centres along `proj`, exact: the inverse of
// the projection's one non-zero component along its axis, slid along the
// dominant axis to stay in the plane. The texel coordinates of a sample and
// the lightmap coordinates of the point then agree however far it lies.
Vec3 ExactStep(Vec3 proj, Vec3 n, int a) {
  int along = proj.x != 0 ? 0 : proj.y != 0 ? 1 : 2;
  Vec3 w;
  w[along] = 1.0f;
  w[a] = w[a] - Dot(n, w) / n[a];
  return w * (1.0f / proj[along]);
}

}  // namespace

class HighQualityPasses {
 public:
  HighQualityPasses(LightmapBaker& baker, const Settings& settings)
      : b_(baker),
        rays_(kRaysPerSample * std::max(1, settings.multisample)),
        bounces_(std::clamp(settings.bounces, 0, 8)),
        margin_(std::min(0.5f, 0.25f * float(baker.sampleSize))) {}

  void Run();

 private:
  void Place();
  void TraceDirect(int32_t piece);
  void TraceBounce(int32_t piece, int bounce, const std::vector<Vec3>& source,
                   std::vector<Vec3>& target);
  void FillGaps(int32_t surface, std::vector<Vec3>& values) const;
  void Smooth(int32_t surface, std::vector<Vec3>& values) const;
  void TraceProbes(int32_t cell);
  void StorePages();

  Vec3 Incoming(Vec3 from, Vec3 dir, const std::vector<Vec3>& values, bool sky) const;
  Vec3 TexelValue(const std::vector<Vec3>& values, int32_t surface, Vec3 at) const;
  Vec3 TexelCentre(const Surface& s, float u, float v) const {
    return s.worldOrigin + u * s.stepU + v * s.stepV;
  }
  // The sample of the texel centre `centre`: inside the face and with
  // nothing between the face and the point the light is traced to.
  FaceSample SampleOf(int32_t surface, Vec3 centre) const;

  LightmapBaker& b_;
  const int32_t rays_;
  const int bounces_;
  const float margin_;
  HighQualityLight light_;
  std::vector<size_t> first_;  // per surface, its first texel in the lists below
  std::vector<FacePolygon> faces_;
  std::vector<Vec3> samples_;   // per texel, the point on the face it samples
  std::vector<uint8_t> valid_;  // per texel, whether it has a sample
  std::vector<Vec3> direct_, total_;
};

void LightmapBaker::BakeHighQuality(const Settings& settings) {
  HighQualityPasses passes(*this, settings);
  // LightAt reads the passes' light model only while they run, even when a
  // job throws.
  struct Forget {
    const HighQualityLight*& light;
    ~Forget() { light = nullptr; }
  } forget{highQuality_};
  passes.Run();
}

void HighQualityPasses::Run() {
  Stopwatch clock;
  light_ = BuildHighQualityLight(b_.emitters);
  b_.highQuality_ = &light_;
  WorkerPool pool(b_.threadSetting, b_.budget);

  ConsolePrintf("------------- Tracing surfaces -------------\n");
  b_.progressCount = 0;
  b_.tracedCount = 0;
  Place();
  // As in the default bake, a lump that could not be written fails before
  // any texel is traced.
  b_.SetUpGrid();
  CheckBakeFits(b_);
  b_.atlas.AllocatePages();
  b_.CutIntoRows(kDirectPieceTexels);
  b_.StartRowPass();
  pool.Run(int32_t(b_.rows_.size()), [this](int32_t i) { TraceDirect(i); });
  const int32_t surfaceCount = int32_t(b_.scene->surfaces.size());
  pool.Run(surfaceCount, [this](int32_t n) { FillGaps(n, direct_); });
  b_.timings_.surfaces = clock.Lap();
  b_.timings_.texelsTraced = b_.tracedCount;
  ConsolePrintf("Texels traced: %lld \n\n", static_cast<long long>(b_.tracedCount));

  total_ = direct_;
  std::vector<Vec3> source = direct_, target(direct_.size());
  b_.timings_.indirectTraced = 0;
  for (int bounce = 1; bounce <= bounces_; ++bounce) {
    ConsolePrintf("------------- Tracing indirect -------------\n");
    b_.progressCount = 0;
    b_.tracedCount = 0;
    b_.CutIntoRows(kBouncePieceTexels);
    b_.StartRowPass();
    std::fill(target.begin(), target.end(), Vec3{});
    pool.Run(int32_t(b_.rows_.size()), [&](int32_t i) { TraceBounce(i, bounce, source, target); });
    pool.Run(surfaceCount, [&](int32_t n) {
      Smooth(n, target);
      FillGaps(n, target);
    });
    for (size_t k = 0; k < total_.size(); ++k) total_[k] += target[k];
    std::swap(source, target);
    b_.timings_.indirectTraced += b_.tracedCount;
    ConsolePrintf("Texels traced: %lld \n\n", static_cast<long long>(b_.tracedCount));
  }
  b_.timings_.indirect = clock.Lap();

  // The probes come last: they gather what the surfaces hold in the end.
  ConsolePrintf("-------------- Tracing cells ---------------\n");
  b_.progressCount = 0;
  b_.tracedCount = 0;
  pool.Run(b_.gridWidth * b_.gridHeight, [this](int32_t i) {
    b_.TraceCell(i);
    TraceProbes(i);
  });
  b_.timings_.cells = clock.Lap();
  b_.timings_.cellsTraced = b_.tracedCount;
  ConsolePrintf("Cells traced: %lld \n\n", static_cast<long long>(b_.tracedCount));
  StorePages();
}

void HighQualityPasses::Place() {
  LightmapAtlas& atlas = b_.atlas;
  atlas.storePages = false;  // the texels come once the bake is known to fit
  size_t texels = 0;
  for (const std::unique_ptr<Surface>& owned : b_.scene->surfaces) {
    Surface& s = *owned;
    first_.push_back(texels);
    if (s.isSky) {
      // Sky is drawn without a lightmap; the lump lists no such surface.
      s.lightmapPage = -1;
      s.texelWidth = s.texelHeight = 0;
      faces_.emplace_back();
      continue;
    }
    LayoutSurface(s, b_.sampleSize, b_.pageWidth, b_.pageHeight);
    int a = DominantAxis(s.Normal());
    s.stepU = ExactStep(s.projU, s.Normal(), a);
    s.stepV = ExactStep(s.projV, s.Normal(), a);
    if (!atlas.AllocateRect(s.texelWidth, s.texelHeight, s.atlasX, s.atlasY, s.lightmapPage)) {
      atlas.AddPage();
      if (!atlas.AllocateRect(s.texelWidth, s.texelHeight, s.atlasX, s.atlasY, s.lightmapPage))
        throw std::runtime_error("Lightmap allocation failed");
    }
    ComputeLightmapCoords(s, b_.pageWidth, b_.pageHeight);
    faces_.emplace_back(s, margin_);
    texels += size_t(s.texelWidth) * size_t(s.texelHeight);
  }
  first_.push_back(texels);
  samples_.assign(texels, Vec3{});
  valid_.assign(texels, 0);
  direct_.assign(texels, Vec3{});
}

FaceSample HighQualityPasses::SampleOf(int32_t surface, Vec3 centre) const {
  FaceSample sample = faces_[size_t(surface)].Nearest(centre);
  if (!sample.valid) return sample;
  // An occluder within a unit of the face (a wall meeting it at a sharp
  // angle) would put the traced point behind it.
  Vec3 n = b_.scene->surfaces[size_t(surface)]->Normal();
  if (b_.scene->AnyHit(sample.point + 0.05f * n, sample.point + n)) sample.valid = false;
  return sample;
}

void HighQualityPasses::TraceDirect(int32_t piece) {
  const LightmapBaker::TexelRows& rows = b_.rows_[size_t(piece)];
  const int32_t n = rows.surface;
  const Surface& s = *b_.scene->surfaces[size_t(n)];
  std::atomic<int64_t> counted{0};
  LightContext context = b_.Context(counted);
  const Vec3 normal = s.Normal();
  const int32_t multisample = b_.multisample;
  for (int32_t i = rows.firstRow; i < rows.firstRow + rows.rowCount; ++i) {
    for (int32_t j = 0; j < s.texelWidth; ++j) {
      size_t at = first_[size_t(n)] + size_t(i) * size_t(s.texelWidth) + size_t(j);
      FaceSample sample = SampleOf(n, TexelCentre(s, float(j), float(i)));
      samples_[at] = sample.point;
      valid_[at] = sample.valid;
      if (!sample.valid) continue;
      Vec3 sum = LightAt(context, sample.point + normal, &s);
      for (int32_t k = 1; k < multisample; ++k) {
        uint32_t h = TexelHash(uint32_t(n), uint32_t(i), uint32_t(j), uint32_t(k));
        float du = UnitFloat(h) - 0.5f, dv = UnitFloat(Mix(h)) - 0.5f;
        FaceSample jittered = SampleOf(n, TexelCentre(s, float(j) + du, float(i) + dv));
        sum += LightAt(context, (jittered.valid ? jittered.point : sample.point) + normal, &s);
      }
      direct_[at] = sum / float(multisample);
    }
  }
  b_.tracedCount.fetch_add(counted.load(std::memory_order_relaxed), std::memory_order_relaxed);
  b_.FinishRows(n);
}

// Texels without a sample take the average of their neighbours that have a
// value, ring by ring, so that filtering at the border of a face still reads
// light from that face.
void HighQualityPasses::FillGaps(int32_t surface, std::vector<Vec3>& values) const {
  const Surface& s = *b_.scene->surfaces[size_t(surface)];
  const int32_t w = s.texelWidth, h = s.texelHeight;
  const size_t base = first_[size_t(surface)];
  std::vector<uint8_t> known(valid_.begin() + std::ptrdiff_t(base),
                             valid_.begin() + std::ptrdiff_t(base + size_t(w) * size_t(h)));
  bool missing = std::find(known.begin(), known.end(), 0) != known.end();
  bool any = std::find(known.begin(), known.end(), 1) != known.end();
  while (missing && any) {
    std::vector<uint8_t> next = known;
    missing = false;
    for (int32_t i = 0; i < h; ++i) {
      for (int32_t j = 0; j < w; ++j) {
        size_t at = size_t(i) * size_t(w) + size_t(j);
        if (known[at]) continue;
        Vec3 sum;
        int count = 0;
        for (int32_t di = -1; di <= 1; ++di)
          for (int32_t dj = -1; dj <= 1; ++dj) {
            int32_t y = i + di, x = j + dj;
            if (x < 0 || y < 0 || x >= w || y >= h) continue;
            size_t there = size_t(y) * size_t(w) + size_t(x);
            if (!known[there]) continue;
            sum += values[base + there];
            ++count;
          }
        if (count == 0) {
          missing = true;
          continue;
        }
        values[base + at] = sum / float(count);
        next[at] = 1;
      }
    }
    known.swap(next);
  }
}

// A box filter over the texels of one face that have a sample: each texel's
// rays are turned its own way, so averaging a few neighbours multiplies the
// directions a texel effectively sees. The bounce varies slowly, so a radius
// of about 32 world units blurs nothing a mapper would miss.
void HighQualityPasses::Smooth(int32_t surface, std::vector<Vec3>& values) const {
  const Surface& s = *b_.scene->surfaces[size_t(surface)];
  const int32_t w = s.texelWidth, h = s.texelHeight;
  const int32_t radius = std::clamp(32 / b_.sampleSize, 1, 3);
  const size_t base = first_[size_t(surface)];
  const size_t count = size_t(w) * size_t(h);
  std::vector<Vec3> rowSum(count), sum(count);
  std::vector<float> rowWeight(count), weight(count);
  for (int32_t i = 0; i < h; ++i)
    for (int32_t j = 0; j < w; ++j) {
      Vec3 total;
      float taken = 0;
      for (int32_t x = std::max(0, j - radius); x <= std::min(w - 1, j + radius); ++x) {
        size_t at = size_t(i) * size_t(w) + size_t(x);
        if (!valid_[base + at]) continue;
        total += values[base + at];
        taken += 1;
      }
      rowSum[size_t(i) * size_t(w) + size_t(j)] = total;
      rowWeight[size_t(i) * size_t(w) + size_t(j)] = taken;
    }
  for (int32_t i = 0; i < h; ++i)
    for (int32_t j = 0; j < w; ++j) {
      Vec3 total;
      float taken = 0;
      for (int32_t y = std::max(0, i - radius); y <= std::min(h - 1, i + radius); ++y) {
        size_t at = size_t(y) * size_t(w) + size_t(j);
        total += rowSum[at];
        taken += rowWeight[at];
      }
      size_t at = size_t(i) * size_t(w) + size_t(j);
      sum[at] = total;
      weight[at] = taken;
    }
  for (size_t at = 0; at < count; ++at)
    if (valid_[base + at] && weight[at] > 0) values[base + at] = sum[at] / weight[at];
}

// Bilinear between the four texel centres around the point.
Vec3 HighQualityPasses::TexelValue(const std::vector<Vec3>& values, int32_t surface,
                                   Vec3 at) const {
  const Surface& s = *b_.scene->surfaces[size_t(surface)];
  Vec3 offset = at - s.bounds.min;
  float u = std::clamp(Dot(offset, s.projU), 0.0f, float(s.texelWidth - 1));
  float v = std::clamp(Dot(offset, s.projV), 0.0f, float(s.texelHeight - 1));
  int32_t x0 = int32_t(u), y0 = int32_t(v);
  int32_t x1 = std::min(x0 + 1, s.texelWidth - 1), y1 = std::min(y0 + 1, s.texelHeight - 1);
  float fx = u - float(x0), fy = v - float(y0);
  const Vec3* t = values.data() + first_[size_t(surface)];
  auto texel = [&](int32_t x, int32_t y) {
    return t[size_t(y) * size_t(s.texelWidth) + size_t(x)];
  };
  Vec3 bottom = texel(x0, y0) * (1.0f - fx) + texel(x1, y0) * fx;
  Vec3 top = texel(x0, y1) * (1.0f - fx) + texel(x1, y1) * fx;
  return bottom * (1.0f - fy) + top * fy;
}

// What a ray brings back: the light on the front of the first surface it
// meets, fading with the distance as in the default bounce, the grey sky
// where `sky` holds, and black from the back of a surface, which only a ray
// that left the map can see.
Vec3 HighQualityPasses::Incoming(Vec3 from, Vec3 dir, const std::vector<Vec3>& values,
                                 bool sky) const {
  Vec3 end = from + kBounceReach * dir;
  TriangleHit hit = b_.scene->collision->FirstHit(from, end);
  if (!(hit.fraction < 1) || hit.triangle < 0) return {};
  int32_t n = b_.scene->triangleSurface[size_t(hit.triangle)];
  const Surface& s = *b_.scene->surfaces[size_t(n)];
  if (!(Dot(s.Normal(), dir) < 0)) return {};
  if (s.isSky) return sky ? kSkyGrey : Vec3{};
  Vec3 at = from + (end - from) * hit.fraction;
  return TexelValue(values, n, at) * (1.0f - hit.fraction);
}

void HighQualityPasses::TraceBounce(int32_t piece, int bounce, const std::vector<Vec3>& source,
                                    std::vector<Vec3>& target) {
  const LightmapBaker::TexelRows& rows = b_.rows_[size_t(piece)];
  const int32_t n = rows.surface;
  const Surface& s = *b_.scene->surfaces[size_t(n)];
  const Vec3 normal = s.Normal();
  const Frame frame = FrameAround(normal);
  int64_t rays = 0;
  for (int32_t i = rows.firstRow; i < rows.firstRow + rows.rowCount; ++i) {
    for (int32_t j = 0; j < s.texelWidth; ++j) {
      size_t at = first_[size_t(n)] + size_t(i) * size_t(s.texelWidth) + size_t(j);
      if (!valid_[at]) continue;
      Vec3 p = samples_[at] + normal;
      uint32_t h = TexelHash(uint32_t(n), uint32_t(i), uint32_t(j), 0x100u + uint32_t(bounce));
      float offset1 = UnitFloat(h), offset2 = UnitFloat(Mix(h));
      Vec3 sum;
      for (int32_t k = 0; k < rays_; ++k) {
        float xi1, xi2;
        RotatedPoint(k, rays_, offset1, offset2, xi1, xi2);
        sum += Incoming(p, HemisphereDirection(frame, xi1, xi2), source, bounce == 1);
      }
      rays += rays_;
      target[at] = sum / float(rays_);
    }
  }
  b_.tracedCount.fetch_add(rays, std::memory_order_relaxed);
  b_.FinishRows(n);
}

// Adds to every probe in open space the light arriving from all around it,
// then gives every probe in the void or in the ground the value of the
// nearest open probe of its cell, so that interpolating next to a wall does
// not pull towards black.
void HighQualityPasses::TraceProbes(int32_t index) {
  LightCell& cell = b_.cells[size_t(index)];
  if (cell.layerCount <= 0) return;
  // Every column is stored: those in the void or the ground take a value too.
  std::vector<Vec3> full(size_t(cell.layerCount) * 256);
  const size_t stored = cell.columns.size();
  for (size_t k = 0; k < stored; ++k)
    for (int32_t l = 0; l < cell.layerCount; ++l)
      full[size_t(l) * 256 + cell.columns[k]] = cell.samples[size_t(l) * stored + k];
  cell.samples.swap(full);
  cell.columns.resize(256);
  for (int c = 0; c < 256; ++c) cell.columns[size_t(c)] = uint8_t(c);
  const int32_t cx = index % b_.gridWidth + b_.gridOriginX;
  const int32_t cy = index / b_.gridWidth + b_.gridOriginY;
  const MapData& map = *b_.map;
  std::vector<int32_t> open, closed;  // sample indices
  for (int iy = 0; iy < 16; ++iy) {
    for (int ix = 0; ix < 16; ++ix) {
      float x = float(cx * 1024 + 32 + 64 * ix), y = float(cy * 1024 + 32 + 64 * iy);
      int32_t sector = SubsectorSector(map, FindSubsector(map, int32_t(x), int32_t(y)));
      float floor = 1.0e30f, ceiling = -1.0e30f;
      if (sector >= 0) {
        floor = PlaneHeight(map.SectorList[size_t(sector)].floorPlane, x, y);
        ceiling = PlaneHeight(map.SectorList[size_t(sector)].ceilingPlane, x, y);
      }
      for (int32_t l = 0; l < cell.layerCount; ++l) {
        int32_t at = l * 256 + iy * 16 + ix;
        float z = (float(cell.zStart + l) + 0.5f) * 64.0f;
        if (!(floor < z && z < ceiling)) {
          closed.push_back(at);
          continue;
        }
        open.push_back(at);
        uint32_t h = TexelHash(0xCE11u, uint32_t(index), uint32_t(at), 0u);
        float offset1 = UnitFloat(h), offset2 = UnitFloat(Mix(h));
        Vec3 sum;
        for (int32_t k = 0; k < rays_; ++k) {
          float xi1, xi2;
          RotatedPoint(k, rays_, offset1, offset2, xi1, xi2);
          sum += Incoming({x, y, z}, SphereDirection(xi1, xi2), total_, true);
        }
        cell.samples[size_t(at)] += sum / float(rays_);
      }
    }
  }
  if (open.empty()) return;
  for (int32_t at : closed) {
    int32_t l = at / 256, iy = (at / 16) % 16, ix = at % 16;
    int32_t best = open.front(), bestDistance = INT32_MAX;
    for (int32_t candidate : open) {
      int32_t dl = candidate / 256 - l, dy = (candidate / 16) % 16 - iy, dx = candidate % 16 - ix;
      int32_t distance = dl * dl + dy * dy + dx * dx;
      if (distance < bestDistance) {
        bestDistance = distance;
        best = candidate;
      }
    }
    cell.samples[size_t(at)] = cell.samples[size_t(best)];
  }
}

void HighQualityPasses::StorePages() {
  for (size_t n = 0; n < b_.scene->surfaces.size(); ++n) {
    const Surface& s = *b_.scene->surfaces[n];
    if (s.lightmapPage < 0) continue;
    LightmapPage& page = b_.atlas.pages[size_t(s.lightmapPage)];
    for (int32_t i = 0; i < s.texelHeight; ++i)
      for (int32_t j = 0; j < s.texelWidth; ++j) {
        Vec3 texel = total_[first_[n] + size_t(i) * size_t(s.texelWidth) + size_t(j)];
        size_t at = (size_t(s.atlasY + i) * size_t(b_.pageWidth) + size_t(s.atlasX + j)) * 3;
        page[at] = FloatToHalf(texel.x);
        page[at + 1] = FloatToHalf(texel.y);
        page[at + 2] = FloatToHalf(texel.z);
      }
  }
}

}  // namespace brennic
