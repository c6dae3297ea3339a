// The LIGHTMAP lump: a hand-filled record written and decoded field by field,
// its exact size, the limits that stop a lump the format cannot hold, and
// the decoder's refusal of truncated or inconsistent content.
#include "output/lightmap_lump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

#include "output/deflate_decoder.h"
#include "output/gl_fixtures.h"
#include "output/lightmap_decoder.h"
#include "wad/bytes.h"

namespace brennic::test {
namespace {

// Distinct values everywhere, so that a swapped or shifted field shows.
Vec3 SampleColour(size_t cell, size_t i) {
  // The step of 1/512 keeps x within its cell's own unit for 512 samples, the two layers of cell
  // 2, which ends at 2 + 511/512. The values are exact floats, so they can be compared without
  // tolerance.
  return {float(cell) + float(i) / 512, float(i) + 0.25f, -float(i)};
}
// With at most five vertices the fraction stays within 4/16 and V adds 0.5, so no U equals a V:
// surface 1, vertex 3 has 1.1875 and 1.6875.
float CoordU(int32_t surface, int32_t vertex) { return float(surface) + float(vertex) / 16; }
float CoordV(int32_t surface, int32_t vertex) { return CoordU(surface, vertex) + 0.5f; }

// The new surface's index goes into its coordinates, so the order of calls fixes their values.
void AddSurface(BakedLightmap& lightmap, int32_t kind, int32_t source, int32_t control,
                int32_t page, int32_t vertices) {
  BakedSurface& s = lightmap.surfaces.emplace_back();
  s.kind = kind;
  s.sourceIndex = source;
  s.controlSector = control;
  s.page = page;
  const int32_t number = int32_t(lightmap.surfaces.size()) - 1;
  for (int32_t k = 0; k < vertices; ++k)
    s.coordinates.insert(s.coordinates.end(), {CoordU(number, k), CoordV(number, k)});
}

// A texel takes three half floats, so a 4 x 4 page has 48 values.
void SetPages(BakedLightmap& lightmap, int32_t side, int32_t pages) {
  lightmap.pageSize = side;
  lightmap.pages.assign(size_t(pages), LightmapPage(size_t(side) * size_t(side) * 3, 0));
}

// Two 4 x 4 pages, a 3 x 1 grid at (-3, 2) with cells of 1, 0 and 2 layers,
// and three placed surfaces (a floor, a wall, a 3D floor's ceiling).
BakedLightmap SmallBake() {
  BakedLightmap lightmap;
  SetPages(lightmap, 4, 2);
  for (size_t p = 0; p < 2; ++p)
    for (size_t k = 0; k < lightmap.pages[p].size(); ++k)
      lightmap.pages[p][k] = uint16_t(0x3C00 + p * 100 + k);
  lightmap.gridOriginX = -3;
  lightmap.gridOriginY = 2;
  lightmap.gridWidth = 3;
  lightmap.gridHeight = 1;
  // The middle cell adds no samples, so the last cell's must follow directly on the first's.
  const int32_t zStarts[3] = {-2, 0, 5}, layers[3] = {1, 0, 2};
  for (size_t c = 0; c < 3; ++c) {
    LightCell cell;
    cell.zStart = zStarts[c];
    cell.layerCount = layers[c];
    // The columns do not reach the lump: kSmallContentSize counts 4 bytes a cell and nothing for
    // these 256.
    for (int column = 0; column < 256; ++column) cell.columns.push_back(uint8_t(column));
    for (size_t i = 0; i < size_t(layers[c]) * 256; ++i) cell.samples.push_back(SampleColour(c, i));
    lightmap.cells.push_back(std::move(cell));
  }
  // Pages run 1, 0, 0 and the vertex counts differ, so surfaces written in another order would
  // show.
  AddSurface(lightmap, 5, 11, -1, 1, 3);
  AddSurface(lightmap, 1, 5, -1, 0, 4);
  AddSurface(lightmap, 4, 40, 7, 0, 5);
  return lightmap;
}

// The lump's data, checking that it is the only lump written.
Bytes WriteLump(const BakedLightmap& lightmap) {
  ReadWad wad = WriteAndRead([&](WadWriter& writer) { WriteLightmapLump(lightmap, writer); });
  EXPECT_EQ(wad.lumps.size(), 1u);
  // EXPECT_EQ does not leave the function, so an archive without lumps must return before lumps[0]
  // is read.
  if (wad.lumps.empty()) return {};
  EXPECT_EQ(wad.lumps[0].name, "LIGHTMAP");
  return wad.lumps[0].data;
}

// Header, cells, samples of three floats, surface records, coordinate pairs and texels of 6 bytes:
// 28 + 12 + 9216 + 60 + 96 + 192 = 9604.
constexpr uint64_t kSmallContentSize =
    28 + 4 * 3 + 12 * (1 + 0 + 2) * 256 + 20 * 3 + 8 * (3 + 4 + 5) + 6 * 4 * 4 * 2;
// The surface records begin behind header, cells and samples, at 28 + 12 + 9216 = 9256. Each takes
// 20 bytes, with the kind at 0, control sector at 8, page at 12 and first coordinate at 16.
constexpr size_t kSurfaceTable = 28 + 4 * 3 + 12 * 3 * 256;

Bytes SmallContent() { return InflateLumpStream(WriteLump(SmallBake())); }

TEST(LightmapLump, SmallBakeDecodesFieldByField) {
  const BakedLightmap lightmap = SmallBake();
  Bytes lump = WriteLump(lightmap);
  DecodedLightmap d = DecodeLightmap(lump);

  EXPECT_EQ(d.contentSize, kSmallContentSize);
  EXPECT_EQ(d.contentSize, LightmapContentSize(3, 768, 3, 12, 4, 2));
  EXPECT_EQ(d.pageSize, 4);
  EXPECT_EQ(d.pageCount, 2);
  EXPECT_EQ(d.surfaceCount, 3u);
  EXPECT_EQ(d.coordinateCount, 12u);
  EXPECT_EQ(d.gridOriginX, -3);
  EXPECT_EQ(d.gridOriginY, 2);
  EXPECT_EQ(d.gridWidth, 3);
  EXPECT_EQ(d.gridHeight, 1);
  EXPECT_EQ(d.sampleCount, 768u);

  ASSERT_EQ(d.cells.size(), 3u);
  for (size_t c = 0; c < 3; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(d.cells[c].zStart, lightmap.cells[c].zStart);
    EXPECT_EQ(d.cells[c].layerCount, lightmap.cells[c].layerCount);
    EXPECT_EQ(d.cells[c].samples, lightmap.cells[c].samples);
  }

  ASSERT_EQ(d.surfaces.size(), 3u);
  const struct {
    int32_t kind, source, control, page;
    // `first` is not in the baked record: it is the sum of the vertex counts before it, so 0, 3
    // and 3 + 4 = 7.
    uint32_t first, vertices;
  } surfaces[] = {{5, 11, -1, 1, 0, 3}, {1, 5, -1, 0, 3, 4}, {4, 40, 7, 0, 7, 5}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(d.surfaces[i].kind, surfaces[i].kind);
    EXPECT_EQ(d.surfaces[i].sourceIndex, surfaces[i].source);
    EXPECT_EQ(d.surfaces[i].controlSector, surfaces[i].control);
    EXPECT_EQ(d.surfaces[i].page, surfaces[i].page);
    EXPECT_EQ(d.surfaces[i].firstCoordinate, surfaces[i].first);
    EXPECT_EQ(d.surfaces[i].vertexCount, surfaces[i].vertices);
  }

  // Surface by surface, each in the order the record holds.
  std::vector<float> expected;
  for (const BakedSurface& s : lightmap.surfaces)
    expected.insert(expected.end(), s.coordinates.begin(), s.coordinates.end());
  // These are 24 floats for a coordinateCount of 12, which counts U, V pairs.
  EXPECT_EQ(d.coordinates, expected);

  ASSERT_EQ(d.pages.size(), 2u);
  EXPECT_EQ(d.pages[0], lightmap.pages[0]);
  EXPECT_EQ(d.pages[1], lightmap.pages[1]);
}

TEST(LightmapLump, NegativeValuesAreTwosComplementLittleEndian) {
  Bytes content = SmallContent();
  ASSERT_EQ(content.size(), kSmallContentSize);
  EXPECT_EQ(Bytes(content.begin(), content.begin() + 28),
            (Bytes{0, 0, 0,    0,    4, 0, 2, 0, 3, 0, 0,    0,    12, 0,
                   0, 0, 0xFD, 0xFF, 2, 0, 3, 0, 1, 0, 0x00, 0x03, 0,  0}));
  // Each cell is a 16-bit zStart and a 16-bit layer count: -2 and 1, 0 and 0, 5 and 2.
  EXPECT_EQ(Bytes(content.begin() + 28, content.begin() + 40),
            (Bytes{0xFE, 0xFF, 1, 0, 0, 0, 0, 0, 5, 0, 2, 0}));
  // The placed wall's control sector, -1.
  EXPECT_EQ(ReadU32(&content[kSurfaceTable + 20 + 8]), 0xFFFFFFFFu);
}

TEST(LightmapLump, EmptyBakeIsAHeaderOnly) {
  DecodedLightmap d = DecodeLightmap(WriteLump(BakedLightmap{}));
  EXPECT_EQ(d.contentSize, 28u);
  EXPECT_EQ(d.pageCount, 0);
  EXPECT_TRUE(d.cells.empty() && d.surfaces.empty() && d.pages.empty());
}

// Without an error it returns a sentence that matches no limit message. A std::logic_error, the
// type used for an inconsistent bake, is not caught and fails the test.
std::string LimitError(const BakedLightmap& lightmap) {
  try {
    ReadWad wad = WriteAndRead([&](WadWriter& writer) { WriteLightmapLump(lightmap, writer); });
    if (!wad.lumps.empty()) return "wrote " + wad.lumps[0].name;
    return "wrote nothing and raised nothing";
  } catch (const std::runtime_error& e) {
    return e.what();
  }
}

TEST(LightmapLump, SixteenBitFieldsStopAtTheirLimit) {
  {
    BakedLightmap lightmap;
    // Pages of one texel keep the content under 400 KB, so the page count is the limit that is
    // hit, not the size.
    SetPages(lightmap, 1, 65536);
    EXPECT_EQ(LimitError(lightmap),
              "Lightmap too large: page count 65536, the LIGHTMAP lump holds at most 65535");
  }
  {
    BakedLightmap lightmap;
    lightmap.gridWidth = 65536;
    EXPECT_EQ(LimitError(lightmap),
              "Lightmap too large: grid width 65536, the LIGHTMAP lump holds at most 65535");
  }
  {
    BakedLightmap lightmap;
    lightmap.gridHeight = 70000;
    EXPECT_EQ(LimitError(lightmap),
              "Lightmap too large: grid height 70000, the LIGHTMAP lump holds at most 65535");
  }
  // At the limit itself the lump is written in full.
  BakedLightmap lightmap;
  SetPages(lightmap, 1, 65535);
  lightmap.gridWidth = 65535;
  lightmap.gridHeight = 1;
  lightmap.cells.resize(65535);
  DecodedLightmap d = DecodeLightmap(WriteLump(lightmap));
  EXPECT_EQ(d.pageCount, 65535);
  EXPECT_EQ(d.gridWidth, 65535);
  EXPECT_EQ(d.cells.size(), 65535u);
  EXPECT_EQ(d.pages.size(), 65535u);
}

TEST(LightmapLump, ContentMustStayBelowTwoToThe31) {
  EXPECT_NO_THROW(CheckLightmapLimits((uint64_t(1) << 31) - 1, 1, 1024, 1, 1));
  EXPECT_THROW(CheckLightmapLimits(uint64_t(1) << 31, 1, 1024, 1, 1), std::runtime_error);
  // 341 full pages of 1024 fit, 342 do not, and 683 would wrap a 32-bit size.
  EXPECT_NO_THROW(CheckLightmapLimits(LightmapContentSize(0, 0, 0, 0, 1024, 341), 341, 1024, 0, 0));
  // A page takes 1024 * 1024 * 6 = 6291456 bytes. 342 of them make 2151677980 with the header,
  // past 2^31 = 2147483648; 683 make 4297064476, which cut to 32 bits would be 2097180 and seem to
  // fit.
  for (uint64_t pages : {342u, 683u}) {
    SCOPED_TRACE(pages);
    uint64_t size = LightmapContentSize(0, 0, 0, 0, 1024, pages);
    try {
      CheckLightmapLimits(size, int64_t(pages), 1024, 0, 0);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), "Lightmap too large: the LIGHTMAP lump would hold " +
                                           std::to_string(size) +
                                           " bytes, it must stay below 2^31");
    }
  }
  EXPECT_EQ(LightmapContentSize(0, 0, 0, 0, 1024, 2), 28u + 12582912u);
}

// Light past the largest half is written as it, in texels and probes alike;
// a NaN anywhere is a fault of the bake, never a silent lump.
TEST(LightmapLump, InfinitiesAreClampedAndNaNIsAnInternalError) {
  BakedLightmap lightmap = SmallBake();
  lightmap.pages[0][0] = 0x7C00;  // +inf
  lightmap.pages[0][1] = 0xFC00;  // -inf
  lightmap.pages[0][2] = 0x7BFF;  // 65504, kept
  // Probes are stored as full floats, yet they stop at the same 65504 as the half-float texels.
  lightmap.cells[0].samples[0] = {1e9f, -INFINITY, 65504.0f};
  DecodedLightmap d = DecodeLightmap(WriteLump(lightmap));
  EXPECT_EQ(d.pages[0][0], 0x7BFF);
  EXPECT_EQ(d.pages[0][1], 0xFBFF);
  EXPECT_EQ(d.pages[0][2], 0x7BFF);
  EXPECT_EQ(d.pages[0][3], lightmap.pages[0][3]);
  EXPECT_EQ(d.cells[0].samples[0].x, 65504.0f);
  EXPECT_EQ(d.cells[0].samples[0].y, -65504.0f);
  EXPECT_EQ(d.cells[0].samples[0].z, 65504.0f);

  const struct {
    const char* what;
    std::function<void(BakedLightmap&)> spoil;
    const char* message;
  } cases[] = {
      {"texel", [](BakedLightmap& b) { b.pages[1][5] = 0x7E00; }, "a page texel is not a number"},
      {"probe", [](BakedLightmap& b) { b.cells[2].samples[300].y = NAN; },
       "a probe is not a number"},
      {"coordinate", [](BakedLightmap& b) { b.surfaces[1].coordinates[3] = INFINITY; },
       "a lightmap coordinate is not finite"},
  };
  // Sample 300 lies in the second layer of cell 2, so checking first layers alone would miss it.
  // An infinite coordinate is refused, while infinite light is clamped.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BakedLightmap spoilt = SmallBake();
    c.spoil(spoilt);
    try {
      WriteAndRead([&](WadWriter& writer) { WriteLightmapLump(spoilt, writer); });
      ADD_FAILURE() << "no error";
    } catch (const std::logic_error& e) {
      EXPECT_EQ(std::string(e.what()),
                std::string("LIGHTMAP: the bake's result is inconsistent: ") + c.message);
    }
  }
}

// Takes content already inflated, so damage reaches the field checks without zlib refusing it
// first. An empty string means that it decoded.
std::string DecodeError(const Bytes& content) {
  try {
    DecodeLightmapContent(content);
    return "";
  } catch (const std::runtime_error& e) {
    return e.what();
  }
}

TEST(LightmapDecoder, EveryTruncationAndTrailingByteIsRefused) {
  Bytes content = SmallContent();
  // Tries every length from 0 to 9603, so each field is also cut off in its middle.
  for (size_t n = 0; n < content.size(); ++n) {
    std::string error = DecodeError(Bytes(content.begin(), content.begin() + long(n)));
    // rfind at position 0 tests for a prefix; an empty error, from a cut that was accepted, fails
    // too.
    ASSERT_EQ(error.rfind("LIGHTMAP: ", 0), 0u) << "prefix of " << n << " bytes: " << error;
  }
  content.push_back(0);
  EXPECT_EQ(DecodeError(content), "LIGHTMAP: bytes after the last record");
  EXPECT_THROW(DecodeLightmap(Bytes{1, 2, 3, 4, 5}), std::runtime_error);
}

TEST(LightmapDecoder, InconsistentFieldsAreRefused) {
  const size_t t = kSurfaceTable;
  // Offsets below 28 are header fields, 34 is cell 1's layer count and t + 20 * i is surface i.
  // Giving cell 1 a layer makes 4 * 256 = 1024 samples against the header's 768.
  const struct {
    const char* what;
    size_t offset;
    uint32_t value;
    int bytes;
    std::string error;
  } cases[] = {
      {"leading field", 0, 1, 4, "first field is not 0"},
      {"sample count", 24, 767, 4, "sample count differs from the cells' layers"},
      {"a cell's layers", 34, 1, 2, "sample count differs from the cells' layers"},
      {"huge surface count", 8, 0xFFFFFFFF, 4, "count past the end"},
      {"huge page count", 6, 0xFFFF, 2, "count past the end"},
      {"huge grid", 20, 0xFFFF, 2, "count past the end"},
      {"kind 0", t, 0, 4, "unknown surface kind"},
      {"kind 6", t + 20, 6, 4, "unknown surface kind"},
      {"page past the last", t + 12, 2, 4, "surface page out of range"},
      {"page -1", t + 40 + 12, 0xFFFFFFFF, 4, "surface page out of range"},
      {"control sector -2", t + 8, 0xFFFFFFFE, 4, "control sector out of range"},
      {"first coordinate not 0", t + 16, 1, 4, "surface coordinates out of order"},
      {"first coordinate past the count", t + 40 + 16, 13, 4, "surface coordinates out of order"},
      {"wall with three coordinates", t + 40 + 16, 6, 4, "wall without four coordinates"},
  };
  const Bytes content = SmallContent();
  // The intact content must decode, or the errors below could have another cause than the damage.
  ASSERT_EQ(DecodeError(content), "");
  // A surface's coordinates end where the next one's begin: moving surface 2's first from 7 to 6
  // leaves the wall 6 - 3 = 3, while 13 lies past the 12 that exist.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes damaged = content;
    // Four bytes written to a 16-bit field would spill into its neighbour, as from the page count
    // at 6 into the surface count at 8.
    if (c.bytes == 4)
      PutU32(&damaged[c.offset], c.value);
    else
      PutU16(&damaged[c.offset], uint16_t(c.value));
    EXPECT_EQ(DecodeError(damaged), "LIGHTMAP: " + c.error);
  }
}

}  // namespace
}  // namespace brennic::test
