// The whole bake, in-process and through the program: the LIGHTMAP lump of a
// lit UDMF map decodes into what the bake holds, every surface's coordinates
// fall inside its rectangle, texels are finite and never negative, and the
// bytes do not depend on the number of threads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "lightmap/half_float.h"
#include "lightmap/lightmap_baker.h"
#include "lightmap/texel_random.h"
#include "output/lightmap_decoder.h"
#include "support/example_wad.h"
#include "support/lit_map.h"
#include "support/map_builder.h"
#include "support/run_program.h"
#include "support/udmf_builder.h"
#include "support/wad_builder.h"
#include "wad/wad_reader.h"

namespace brennic::test {
namespace {

// The example's lit map, loaded and prepared in-process.
LitMap ExampleMap(const TempDir& dir) {
  WadReader reader(WriteExampleWad(dir));
  for (int i = 0; i < reader.LumpCount(); ++i)
    if (reader.EntryName(i) == "MAP01") return LightArchiveMap(reader, i);
  // ADD_FAILURE records the fault but does not leave the function, so an empty map goes back to
  // the caller. The coordinates test then stops at its check that the scene has surfaces.
  ADD_FAILURE() << "no MAP01 in the example";
  return {};
}

// The capture lasts until the function returns, so what the bake prints stays out of the test's
// own output. The results stay in the baker, which the caller must keep alive while reading them.
void Bake(LightmapBaker& baker, const MapData& map, Settings settings = {}) {
  StdoutCapture quiet;
  baker.Bake(map, settings);
}

// A fatal assertion here leaves only this helper, so the calling test goes on. Infinity would pass
// the sign check alone, hence isfinite as well. The reported index counts channel values, three to
// a texel.
void ExpectFiniteAndNotNegative(const std::vector<uint16_t>& page, const std::string& what) {
  for (size_t k = 0; k < page.size(); ++k) {
    float value = HalfToFloat(page[k]);
    ASSERT_TRUE(std::isfinite(value) && value >= 0) << what << " value " << k << " = " << value;
  }
}

// Bytes of the inflated lump: a fixed 28, then a share for each cell, sample, surface, coordinate
// pair and texel. A texel takes 6 bytes, three 16-bit halves, so one page of side 1024 adds 6 *
// 1024 * 1024 = 6291456. The uint64_t casts come first in each product so that it is worked out in
// 64 bits.
uint64_t ContentSize(const DecodedLightmap& d) {
  return 28 + 4 * uint64_t(d.cells.size()) + 12 * uint64_t(d.sampleCount) +
         20 * uint64_t(d.surfaces.size()) + 8 * uint64_t(d.coordinateCount) +
         6 * uint64_t(d.pageSize) * d.pageSize * d.pageCount;
}

TEST(LightmapBake, ExampleLumpDecodesWithItsSizeFormula) {
  TempDir dir;
  const std::string input = WriteExampleWad(dir);
  ProgramResult r = RunProgram({"-t", "-o", "out.wad", input}, dir.path());
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const ReadWad out = ReadWadFile(dir.File("out.wad"));
  const int map01 = out.Find("MAP01"), map02 = out.Find("MAP02");
  const int lump = out.Find("LIGHTMAP", map01);
  // A lump belongs to the map marker before it, so the lightmap has to lie between the two markers
  // to count as MAP01's.
  ASSERT_GT(lump, map01);
  ASSERT_LT(lump, map02);
  EXPECT_EQ(out.lumps[lump + 1].name, "ENDMAP");
  EXPECT_EQ(out.Find("LIGHTMAP", map02), -1) << "a binary map carries no lightmap";

  const DecodedLightmap d = DecodeLightmap(out.lumps[lump].data);
  EXPECT_EQ(d.contentSize, ContentSize(d));
  EXPECT_EQ(d.pageSize, 1024);
  EXPECT_GE(d.pageCount, 1);
  EXPECT_EQ(int(d.surfaces.size()), ConsoleCount(r.out, "Surfaces total: "));
  EXPECT_EQ(d.cells.size(), size_t(d.gridWidth) * d.gridHeight);
  uint32_t samples = 0;
  // A layer holds one sample for each of the cell's 256 columns, so a cell with 2 layers accounts
  // for 512 samples.
  for (const DecodedLightCell& cell : d.cells) samples += cell.layerCount * 256u;
  EXPECT_EQ(samples, d.sampleCount);
  for (float c : d.coordinates) ASSERT_TRUE(c > 0 && c < 1) << c;
  float brightest = 0;
  for (const std::vector<uint16_t>& page : d.pages) {
    ExpectFiniteAndNotNegative(page, "page");
    for (uint16_t h : page) brightest = std::max(brightest, HalfToFloat(h));
  }
  // A lump of all zeros would pass the finite and not-negative checks, so this one shows that
  // light was really stored.
  EXPECT_GT(brightest, 0.5f) << "the lights reach the texels";
  for (const DecodedLightCell& cell : d.cells)
    for (const Vec3& s : cell.samples)
      ASSERT_TRUE(std::isfinite(s.x) && s.x >= 0 && std::isfinite(s.y) && s.y >= 0 &&
                  std::isfinite(s.z) && s.z >= 0);
}

// Pages, places and jitter are what one thread gives, whatever the count.
TEST(LightmapBake, SameBytesAndConsoleForEveryThreadCount) {
  TempDir dir;
  const std::string input = WriteExampleWad(dir);
  Bytes first;
  std::string firstOut;
  // The closing 1 repeats the first run, which shows that the result is also stable between runs
  // with equal settings.
  for (const char* threads : {"1", "2", "3", "16", "1"}) {
    SCOPED_TRACE(threads);
    ProgramResult r =
        RunProgram({"-t", "-M", "4", "-j", threads, "-o", "out.wad", input}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    Bytes bytes = ReadFile(dir.File("out.wad"));
    // The first run becomes the reference. Its bytes are kept in memory because each later run
    // writes to the same out.wad.
    if (first.empty()) {
      first = bytes;
      firstOut = r.out;
      continue;
    }
    EXPECT_TRUE(bytes == first) << "output differs with " << threads << " threads";
    // The console text has to match too, so nothing printed under these options may depend on the
    // thread count or on elapsed time.
    EXPECT_EQ(r.out, firstOut);
  }
}

TEST(LightmapBake, CoordinatesFallInsideEachSurfacesRectangle) {
  TempDir dir;
  LitMap lit = ExampleMap(dir);
  LightmapBaker baker;
  Bake(baker, lit.map);
  ASSERT_FALSE(baker.Scene().surfaces.empty());
  // Pages are square, so one side length scales both axes.
  const float w = float(baker.Result().pageSize), h = float(baker.Result().pageSize);
  for (const auto& owned : baker.Scene().surfaces) {
    const Surface& s = *owned;
    ASSERT_GE(s.lightmapPage, 0);
    ASSERT_LT(s.lightmapPage, int32_t(baker.Result().pages.size()));
    ASSERT_GE(s.texelWidth, 1);
    ASSERT_GE(s.texelHeight, 1);
    for (int v = 0; v < s.vertexCount; ++v) {
      // Coordinates are stored as fractions of the page, two per vertex, and are scaled back to
      // texels here. With the rectangle at x = 10 and 4 texels wide, 10 to 14 is accepted, both
      // ends included, since a vertex may lie on the far edge.
      float x = s.lightmapCoords[2 * v] * w, y = s.lightmapCoords[2 * v + 1] * h;
      EXPECT_GE(x, float(s.atlasX));
      EXPECT_LE(x, float(s.atlasX + s.texelWidth));
      EXPECT_GE(y, float(s.atlasY));
      EXPECT_LE(y, float(s.atlasY + s.texelHeight));
    }
  }
  for (const LightmapPage& page : baker.Result().pages) ExpectFiniteAndNotNegative(page, "page");
}

// A room lit only by a light thing standing on its floor (no height key).
LitMap RoomWithFloorLight(bool lit) {
  // Both variants have the same room and the same thing and differ only in the light keys, so
  // their surfaces can be compared one by one.
  MapBuilder m;
  m.Room(0, 0, 256, 256, {0, 256});
  m.Thing({128, 128});
  UdmfBuilder b = UdmfFromMap(m);
  if (lit)
    b.Nth("thing", 0)
        .Set("lightcolor", "16777215")
        .Set("lightintensity", "1.0")
        .Set("lightdistance", "128");
  return LightLumps(b.Lumps());
}

// The light stands exactly on the floor's plane while the texels lie a unit
// above it: it must never take light from the floor. It lights the walls.
TEST(LightmapBake, LightStandingOnTheFloorNeverDarkensIt) {
  LitMap dark = RoomWithFloorLight(false), bright = RoomWithFloorLight(true);
  // Without this check a light that failed to load would leave two equal bakes, and the floor
  // comparison would prove nothing.
  ASSERT_EQ(bright.map.ThingLights.size(), 1u);
  LightmapBaker without, with;
  Bake(without, dark.map);
  Bake(with, bright.map);
  ASSERT_EQ(with.Scene().surfaces.size(), without.Scene().surfaces.size());
  float wallGain = 0;
  for (size_t i = 0; i < with.Scene().surfaces.size(); ++i) {
    // Page and atlas position come from the lit bake and are used to read both results. This
    // relies on both bakes placing surface i at the same spot, which holds while the light has no
    // influence on geometry or packing.
    const Surface& s = *with.Scene().surfaces[i];
    const LightmapPage& a = with.Result().pages[s.lightmapPage];
    const LightmapPage& b = without.Result().pages[s.lightmapPage];
    for (int y = 0; y < s.texelHeight; ++y)
      for (int x = 0; x < s.texelWidth; ++x)
        for (int c = 0; c < 3; ++c) {
          // TexelIndex gives the position of the texel's first channel, and c moves on to the
          // other two.
          size_t at = TexelIndex(with.Result().pageSize, s.atlasX + x, s.atlasY + y) + c;
          if (s.kind == SurfaceKind::Floor)
            ASSERT_GE(HalfToFloat(a[at]), HalfToFloat(b[at])) << "surface " << i;
          else if (IsWall(s.kind))
            wallGain = std::max(wallGain, HalfToFloat(a[at]) - HalfToFloat(b[at]));
        }
  }
  // The floor check would also pass if the light did nothing at all, so at least one wall channel
  // has to gain clearly.
  EXPECT_GT(wallGain, 0.1f);
  for (const LightmapPage& page : with.Result().pages) ExpectFiniteAndNotNegative(page, "page");
}

}  // namespace
}  // namespace brennic::test

namespace brennic::test {
namespace {

TEST(TexelRandom, JumpsAheadLikeSteppedDraws) {
  // Zero steps must leave the seed untouched. The larger counts have several bits set, so a jump
  // built from doublings has to combine them correctly.
  for (uint64_t steps : {0ull, 1ull, 2ull, 7ull, 1000ull, 123457ull}) {
    TexelRandom stepped(1);
    for (uint64_t i = 0; i < steps; ++i) stepped.Next();
    EXPECT_EQ(TexelRandom::Advance(1, steps), stepped.State()) << steps;
  }
  TexelRandom first;
  // The draw is taken after the state has moved: 214013 + 2531011 = 2745024, and shifting right by
  // 16 bits gives 41.
  EXPECT_EQ(first.Next(), 41);  // (214013 + 2531011) >> 16 & 0x7FFF
}

// Every texel of every surface, worked out as one thread that traces the
// surfaces in order with one generator would: sample 0 at the texel, the
// others jittered by two draws each.
TEST(LightmapBake, MultisampledTexelsFollowOneGeneratorInSurfaceOrder) {
  MapBuilder m;
  m.Room(0, 0, 128, 96, {0, 64, "FLOOR4_8", "F_SKY1"});
  m.Thing({64, 48});
  UdmfBuilder b = UdmfFromMap(m);
  b.Nth("thing", 0).Set("lightcolor", "16744448").Set("lightdistance", "96").Set("height", "32");
  LitMap lit = LightLumps(b.Lumps());
  Settings settings;
  // Three samples mean two jittered ones, so each texel uses four draws. With three threads the
  // bake must still give every texel the draws it would get in serial order.
  settings.multisample = 3;
  settings.threadCount = 3;
  settings.lightmapSampleSize = 16;
  LightmapBaker baker;
  Bake(baker, lit.map, settings);

  // The pages hold direct plus indirect light; the indirect part is kept
  // apart in the baker, so each texel can be rebuilt exactly.
  std::atomic<int64_t> counter{0};
  LightContext context{lit.map, baker.Scene(), baker.Emitters(), counter};
  // The generator lives outside the surface loop because its state carries over from one surface
  // to the next. One draw too many or too few shifts the jitter of all later texels.
  TexelRandom random(1);
  int checked = 0;
  for (const auto& owned : baker.Scene().surfaces) {
    const Surface& s = *owned;
    for (int i = 0; i < s.texelHeight; ++i) {
      for (int j = 0; j < s.texelWidth; ++j) {
        Vec3 sum;
        for (int k = 0; k < settings.multisample; ++k) {
          float u = float(j), v = float(i);
          if (k > 0) {
            // The first draw moves u and the second v; swapping them would change every jittered
            // sample.
            float r1 = float(random.Next()), r2 = float(random.Next());
            // A draw of 0 to 32767 becomes an offset of -0.5 to 0.5 texel, and the clamp keeps the
            // sample on the surface. At j = 0 a draw of 0 gives -0.5, which becomes 0.
            u = std::min(float(s.texelWidth), std::max(0.0f, float(j) + r1 / 32767.0f - 0.5f));
            v = std::min(float(s.texelHeight), std::max(0.0f, float(i) + r2 / 32767.0f - 0.5f));
          }
          // The sample point lies one normal's length off the surface. The comparison below is
          // exact, so the order of these float additions matters as well.
          sum += LightAt(context, s.Normal() + s.worldOrigin + u * s.stepU + v * s.stepV, &s);
        }
        Vec3 direct = sum / float(settings.multisample);
        size_t at = TexelIndex(baker.Result().pageSize, s.atlasX + j, s.atlasY + i);
        const LightmapPage& page = baker.Result().pages[s.lightmapPage];
        const size_t side = size_t(baker.Result().pageSize);
        // The indirect light is one flat array over all pages, while at counts within a single
        // page. With a side of 1024, page 1 starts at 1024 * 1024 * 3 = 3145728.
        size_t bounce = size_t(s.lightmapPage) * side * side * 3 + at;
        for (int c = 0; c < 3; ++c) {
          // The direct light is rounded to a half before the indirect part is added, and the sum
          // is rounded again. Leaving out the inner rounding could change the last bit.
          uint16_t expected = FloatToHalf(HalfToFloat(FloatToHalf(direct[c])) +
                                          HalfToFloat(baker.Indirect()[bounce + c]));
          ASSERT_EQ(page[at + c], expected) << "texel " << j << "," << i << " channel " << c;
        }
        ++checked;
      }
    }
  }
  // Guards against loops that ran over nothing and so compared no texel.
  EXPECT_GT(checked, 20);
  // The counter has collected the rays of every LightAt call above, so another call through this
  // context would upset the equality.
  EXPECT_EQ(baker.Timings().texelsTraced, counter.load()) << "the surface pass counts its own rays";
}

}  // namespace
}  // namespace brennic::test
