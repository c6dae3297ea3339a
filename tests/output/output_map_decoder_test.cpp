// One call reads a written map back: a UDMF map's records, its tree from
// ZNODES and its LIGHTMAP, each as its writer wrote it; a damaged LIGHTMAP
// or tree is reported in the record without losing the other.
#include "output/output_map_decoder.h"

#include <gtest/gtest.h>

#include "output/laid_out_bake.h"

namespace brennic::test {
namespace {

class OutputMapDecoder : public testing::Test {
 protected:
  void SetUp() override {
    bake.AddFlat(square, 0, SurfaceKind::Floor, SlopedPlane(0));
    bake.AddFlat(square, 1, SurfaceKind::Ceiling, SlopedPlane(0));
    bake.AddWall(0, 0, 64, 0, 0, 128);
    bake.FillTexels([](size_t, int x, int y) { return Vec3{float(x), float(y), 0.5f}; });
  }

  // The archive's maps: a binary one first, so that the LIGHTMAP must be
  // found within the UDMF map's own lumps.
  std::vector<DecodedOutputMap> Decode(const std::vector<Lump>& lit) {
    TempDir dir;
    MapBuilder other;
    other.Room(0, 0, 64, 64);
    WadBuilder().Add(other.DoomLumps("MAP01")).Add(lit).WriteTo(dir.File("out.wad"));
    return DecodeOutputMaps(dir.File("out.wad"));
  }

  MapData square = SplitSquareMap();
  LaidOutBake bake{8, 32};
};

TEST_F(OutputMapDecoder, ReadsRecordsTreeAndLightmapOfAUdmfMap) {
  std::vector<DecodedOutputMap> maps = Decode(LitSquareLumps(bake.Record(), "MAP02"));
  ASSERT_EQ(maps.size(), 2u);
  EXPECT_FALSE(maps[0].textMap);
  EXPECT_FALSE(maps[0].lightmap.has_value());

  const DecodedOutputMap& m = maps[1];
  EXPECT_EQ(m.name, "MAP02");
  EXPECT_TRUE(m.textMap);
  EXPECT_EQ(m.decodeError, "");
  EXPECT_EQ(m.lightmapError, "");
  EXPECT_EQ(m.records.LineList.size(), 4u);
  EXPECT_EQ(m.treeSource, "ZNODES");
  EXPECT_TRUE(m.tree.compressed);
  ExpectSameTree(square, m.tree, true);

  ASSERT_TRUE(m.lightmap.has_value());
  DecodedLightmap expected = bake.Decode();
  EXPECT_EQ(m.lightmap->pageSize, 32);
  EXPECT_EQ(m.lightmap->pages, expected.pages);
  EXPECT_EQ(m.lightmap->coordinates, expected.coordinates);
  ASSERT_EQ(m.lightmap->surfaces.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(m.lightmap->surfaces[i].kind, int32_t(bake.surface(i).kind)) << i;
    EXPECT_EQ(m.lightmap->surfaces[i].sourceIndex, bake.surface(i).sourceIndex) << i;
  }
}

TEST_F(OutputMapDecoder, DamageStaysWithItsLump) {
  std::vector<Lump> lumps = LitSquareLumps(bake.Record(), "MAP02");
  {
    std::vector<Lump> bad = lumps;
    for (Lump& l : bad)
      if (l.name == "LIGHTMAP") l.data.resize(l.data.size() / 2);
    const DecodedOutputMap m = Decode(bad)[1];
    EXPECT_FALSE(m.lightmap.has_value());
    EXPECT_EQ(m.lightmapError.rfind("zlib stream: ", 0), 0u) << m.lightmapError;
    EXPECT_EQ(m.decodeError, "");
    EXPECT_EQ(m.tree.subsectors.size(), 2u);
  }
  {
    std::vector<Lump> bad = lumps;
    for (Lump& l : bad)
      if (l.name == "ZNODES") l.data[2] = 'Q';
    const DecodedOutputMap m = Decode(bad)[1];
    EXPECT_EQ(m.decodeError.rfind("GL node stream: ", 0), 0u) << m.decodeError;
    EXPECT_TRUE(m.tree.subsectors.empty());
    EXPECT_EQ(m.lightmapError, "");
    EXPECT_TRUE(m.lightmap.has_value());
  }
}

}  // namespace
}  // namespace brennic::test
