// freedoom2.wad written with default options, in-process: every map's
// THINGS, LINEDEFS, SIDEDEFS and SECTORS decode back to the loaded records
// and, followed through their side and sector references, to the input's
// (zero-length lines left out); every non-map lump is copied byte for byte.
#include <gtest/gtest.h>

#include "driver/map_processor.h"
#include "map/binary_map.h"
#include "output/map_records_equal.h"
#include "support/map_builder.h"
#include "support/run_program.h"
#include "wad/wad_reader.h"
#include "wad/wad_writer.h"

namespace brennic::test {
namespace {

// Holds one map's record lumps after decoding, so that written maps are compared as records and
// not as bytes. The test runs every lump of the archive through one writer, noting where each map
// or copied lump begins in the input and in the output, and keeps each map's MapData once it is
// written. Both archives are read back only after the writer has finished. Each written map is
// then checked twice: index by index against the loaded records, and through its references
// against the input.
struct MapLumps {
  std::vector<Thing> things;
  std::vector<Vertex> vertices;
  std::vector<Linedef> lines;
  std::vector<Sidedef> sides;
  std::vector<Sector> sectors;
};

// Decodes the lumps [first, end) of one map.
MapLumps DecodeMap(const ReadWad& wad, size_t first, size_t end, bool hexen) {
  // A lump that is not in the range leaves its vector empty; the map's marker and lumps of other
  // names are passed over.
  MapLumps m;
  for (size_t i = first; i < end; ++i) {
    const Lump& l = wad.lumps[i];
    const uint8_t* p = l.data.data();
    if (l.name == "THINGS") m.things = DecodeThings(p, l.data.size(), hexen);
    if (l.name == "VERTEXES") m.vertices = DecodeVertexes(p, l.data.size());
    if (l.name == "LINEDEFS") m.lines = DecodeLinedefs(p, l.data.size(), hexen);
    if (l.name == "SIDEDEFS") m.sides = DecodeSidedefs(p, l.data.size());
    if (l.name == "SECTORS") m.sectors = DecodeSectors(p, l.data.size());
  }
  return m;
}

// The input's lines without the zero-length ones, each with its sides and
// their sectors, against the output's.
void ExpectSameAsInput(const MapLumps& in, const MapLumps& out) {
  std::vector<Linedef> kept;
  for (const Linedef& l : in.lines) {
    const Vertex& a = in.vertices[size_t(l.v1)];
    const Vertex& b = in.vertices[size_t(l.v2)];
    // Positions are compared, not vertex numbers: two different vertices at one place also make a
    // zero-length line.
    if (a.x != b.x || a.y != b.y) kept.push_back(l);
  }
  ASSERT_EQ(out.lines.size(), kept.size());
  for (size_t i = 0; i < kept.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i));
    Linedef expected = kept[i];
    expected.sidefront = out.lines[i].sidefront;  // renumbered by pruning
    expected.sideback = out.lines[i].sideback;
    ExpectSameLine(out.lines[i], out.vertices, expected, in.vertices);
    for (auto [o, n] : {std::pair(kept[i].sidefront, out.lines[i].sidefront),
                        std::pair(kept[i].sideback, out.lines[i].sideback)}) {
      // Either both lines have this side or neither has. Past the next line both numbers are real
      // indices, never -1 cast to size_t.
      ASSERT_EQ(o == -1, n == -1);
      if (o == -1) continue;
      Sidedef expectedSide = in.sides[size_t(o)];
      // The sector number may differ after pruning, so it is taken from the output; the two
      // sectors themselves are compared below.
      expectedSide.sector = out.sides[size_t(n)].sector;
      ExpectSameSide(out.sides[size_t(n)], expectedSide);
      ExpectSameSector(out.sectors[size_t(out.sides[size_t(n)].sector)],
                       in.sectors[size_t(in.sides[size_t(o)].sector)]);
    }
  }
}

TEST(WriteMapFreedoom, Freedoom2DecodesBackToItsRecords) {
  const std::string path = FreedoomWad("freedoom2.wad");
  ASSERT_FALSE(path.empty());
  TempDir dir;
  // Both ranges are half-open and start at the map's marker lump.
  struct WrittenRange {
    int input, inputEnd;
    size_t first, end;
    MapData map;
  };
  std::vector<WrittenRange> maps;
  std::vector<std::pair<int, size_t>> copies;  // input index, output index
  {
    WadReader reader(path);
    WadWriter writer(dir.File("out.wad"), reader.HasIwadHeader());
    Settings settings;
    // The bake only has to run here; the coarsest one keeps the test quick.
    Settings quickBake = settings;
    // Only the lightmap step gets these settings; loading, nodes and writing use the untouched
    // defaults.
    quickBake.lightmapSampleSize = 128;
    quickBake.lightmapSize = 1;
    StdoutCapture capture;
    // No increment here: each branch moves i itself, by one lump or past a whole map.
    for (int i = 0; i < reader.LumpCount();) {
      if (!reader.StartsMap(i)) {
        // The directory's size is the index the next entry will get, so it must be read before the
        // copy.
        copies.push_back({i, writer.Directory().size()});
        writer.CopyEntry(reader, i++);
        continue;
      }
      size_t first = writer.Directory().size();
      MapProcessor processor(reader, i);
      processor.LoadMap(settings);
      processor.RunNodeStep(settings);
      processor.RunLightmapStep(quickBake);
      processor.WriteMap(writer, settings);
      // The map is moved out only after WriteMap has used it, as the processor ends with this pass
      // of the loop.
      maps.push_back(
          {i, reader.EndOfMap(i), first, writer.Directory().size(), std::move(processor.Map)});
      i = reader.EndOfMap(i);
    }
    writer.Finish();
    capture.Take();
  }
  const ReadWad in = ReadWadFile(path), out = ReadWadFile(dir.File("out.wad"));
  EXPECT_EQ(maps.size(), 32u);
  for (auto [i, o] : copies) {
    ASSERT_LT(o, out.lumps.size());
    EXPECT_EQ(out.lumps[o].name, in.lumps[size_t(i)].name);
    EXPECT_TRUE(out.lumps[o].data == in.lumps[size_t(i)].data) << in.lumps[size_t(i)].name;
  }
  for (const WrittenRange& r : maps) {
    SCOPED_TRACE(in.lumps[size_t(r.input)].name);
    const MapData& m = r.map;
    // An incomplete map would be copied through, and the comparisons below would say nothing about
    // rebuilt records.
    ASSERT_TRUE(m.IsComplete());
    MapLumps written = DecodeMap(out, r.first, r.end, m.HexenSpecials);
    ASSERT_EQ(written.things.size(), m.ThingList.size());
    for (size_t k = 0; k < m.ThingList.size(); ++k)
      ExpectSameThing(written.things[k], m.ThingList[k]);
    ASSERT_EQ(written.lines.size(), m.LineList.size());
    for (size_t k = 0; k < m.LineList.size(); ++k)
      ExpectSameLine(written.lines[k], written.vertices, m.LineList[k], m.VertexList);
    ASSERT_EQ(written.sides.size(), m.SideList.size());
    for (size_t k = 0; k < m.SideList.size(); ++k) ExpectSameSide(written.sides[k], m.SideList[k]);
    ASSERT_EQ(written.sectors.size(), m.SectorList.size());
    for (size_t k = 0; k < m.SectorList.size(); ++k)
      ExpectSameSector(written.sectors[k], m.SectorList[k]);
    ExpectSameAsInput(DecodeMap(in, size_t(r.input) + 1, size_t(r.inputEnd), m.HexenSpecials),
                      written);
  }
}

}  // namespace
}  // namespace brennic::test
