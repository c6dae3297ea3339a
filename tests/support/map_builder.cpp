/*
 * Collects map elements in plain vectors, encodes them as Doom or Hexen map lumps, and runs such
 * lumps through the program's steps. Elements refer to each other by index, so each adding method
 * returns the index of what it appended. LoadFixture and WriteFixture write the lumps to a
 * temporary WAD, process that file, and move the map out of the processor before the folder goes
 * away.
 */
#include "support/map_builder.h"

#include <cstring>

#include "driver/map_processor.h"
#include "support/run_program.h"
#include "wad/bytes.h"
#include "wad/wad_reader.h"
#include "wad/wad_writer.h"

namespace brennic::test {

int MapBuilder::Vertex(int x, int y) {
  vertices.push_back({x, y});
  return int(vertices.size()) - 1;
}

int MapBuilder::Side(int sector, std::string mid) {
  S s;
  s.sector = sector;
  s.mid = std::move(mid);
  sides.push_back(s);
  return int(sides.size()) - 1;
}

int MapBuilder::Sector(Sec sector) {
  sectors.push_back(sector);
  return int(sectors.size()) - 1;
}

int MapBuilder::Line(int v1, int v2, int front, int back) {
  L l{v1, v2};
  l.front = front;
  l.back = back;
  // In the Doom format, flag 4 marks a line as two-sided and flag 1 makes it block movement.
  l.flags = back >= 0 ? 4 : 1;
  lines.push_back(l);
  return int(lines.size()) - 1;
}

int MapBuilder::Thing(T thing) {
  things.push_back(thing);
  return int(things.size()) - 1;
}

// Adds fresh vertices even where another polygon already has one at the same place. With four
// points the lines join first+0 to first+1 and so on, and the modulo closes the loop from first+3
// back to first+0.
int MapBuilder::Polygon(const std::vector<std::pair<int, int>>& points, Sec sector) {
  int sec = Sector(sector);
  int first = int(vertices.size());
  for (auto [x, y] : points) Vertex(x, y);
  int n = int(points.size());
  for (int i = 0; i < n; ++i) Line(first + i, first + (i + 1) % n, Side(sec));
  return sec;
}

// The corners come out clockwise only when x1 < x2 and y1 < y2; swapping one pair would turn the
// walls outward.
int MapBuilder::Room(int x1, int y1, int x2, int y2, Sec sector) {
  return Polygon({{x1, y1}, {x1, y2}, {x2, y2}, {x2, y1}}, sector);
}

// Names shorter than eight characters are padded with zero bytes; longer ones are cut, and a name
// of eight has no terminator.
static void Name8(ByteSink& sink, const std::string& name) {
  char field[8] = {};
  std::memcpy(field, name.data(), std::min<size_t>(8, name.size()));
  sink.Bytes(field, 8);
}

// A record is 10 bytes in the Doom layout and 20 in the Hexen one. The casts keep the low 16 bits,
// so -1 is stored as 65535.
Bytes MapBuilder::ThingsLump(bool hexen) const {
  ByteSink s;
  for (const T& t : things) {
    if (hexen) s.U16(uint16_t(t.tid));
    s.U16(uint16_t(t.x)).U16(uint16_t(t.y));
    if (hexen) s.U16(uint16_t(t.z));
    s.U16(uint16_t(t.angle)).U16(uint16_t(t.type)).U16(uint16_t(t.flags));
    if (hexen) {
      s.U8(uint8_t(t.special));
      for (int a : t.args) s.U8(uint8_t(a));
    }
  }
  return s.bytes;
}

// A record is 14 bytes in the Doom layout and 16 in the Hexen one. The Doom branch leaves
// `special` out, so a special set there has no effect. A missing side, -1, becomes 65535, the
// format's mark for none.
Bytes MapBuilder::LinedefsLump(bool hexen) const {
  ByteSink s;
  for (const L& l : lines) {
    s.U16(uint16_t(l.v1)).U16(uint16_t(l.v2)).U16(uint16_t(l.flags));
    if (hexen) {
      s.U8(uint8_t(l.special));
      for (int a : l.args) s.U8(uint8_t(a));
    } else {
      s.U16(uint16_t(l.args[0])).U16(uint16_t(l.args[1]));
    }
    s.U16(uint16_t(l.front)).U16(uint16_t(l.back));
  }
  return s.bytes;
}

Bytes MapBuilder::SidedefsLump() const {
  ByteSink s;
  for (const S& side : sides) {
    s.U16(uint16_t(side.xoff)).U16(uint16_t(side.yoff));
    Name8(s, side.top);
    Name8(s, side.bottom);
    Name8(s, side.mid);
    s.U16(uint16_t(side.sector));
  }
  return s.bytes;
}

Bytes MapBuilder::VertexesLump() const {
  ByteSink s;
  for (const V& v : vertices) s.U16(uint16_t(v.x)).U16(uint16_t(v.y));
  return s.bytes;
}

Bytes MapBuilder::SectorsLump() const {
  ByteSink s;
  for (const Sec& sec : sectors) {
    s.U16(uint16_t(sec.floor)).U16(uint16_t(sec.ceiling));
    Name8(s, sec.floorpic);
    Name8(s, sec.ceilingpic);
    s.U16(uint16_t(sec.light)).U16(uint16_t(sec.special)).U16(uint16_t(sec.tag));
  }
  return s.bytes;
}

std::vector<Lump> MapBuilder::DoomLumps(const std::string& marker) const {
  return {{marker, {}},
          {"THINGS", ThingsLump(false)},
          {"LINEDEFS", LinedefsLump(false)},
          {"SIDEDEFS", SidedefsLump()},
          {"VERTEXES", VertexesLump()},
          {"SECTORS", SectorsLump()}};
}

// The BEHAVIOR lump is what tells a Hexen-format map from a Doom one, so it is present even though
// it is empty.
std::vector<Lump> MapBuilder::HexenLumps(const std::string& marker) const {
  return {{marker, {}},
          {"THINGS", ThingsLump(true)},
          {"LINEDEFS", LinedefsLump(true)},
          {"SIDEDEFS", SidedefsLump()},
          {"VERTEXES", VertexesLump()},
          {"SECTORS", SectorsLump()},
          {"BEHAVIOR", {}}};
}

LoadedMap LoadFixture(const std::vector<Lump>& lumps, const Settings& settings, int marker) {
  TempDir dir;
  WadBuilder().Add(lumps).WriteTo(dir.File("in.wad"));
  WadReader reader(dir.File("in.wad"));
  MapProcessor processor(reader, marker);
  StdoutCapture capture;
  processor.LoadMap(settings);
  std::string out = capture.Take();
  return {std::move(processor.Map), std::move(out)};
}

WrittenMap WriteFixture(const std::vector<Lump>& lumps, Settings settings, int marker,
                        const std::function<void(MapData&)>& afterNodeStep) {
  TempDir dir;
  WadBuilder().Add(lumps).WriteTo(dir.File("in.wad"));
  WadReader reader(dir.File("in.wad"));
  MapProcessor processor(reader, marker);
  StdoutCapture capture;
  {
    WadWriter writer(dir.File("out.wad"), false);
    // As the walks do when a map starts.
    CarryOverExtendedNodes(settings, reader.StartsUdmfMap(marker));
    processor.LoadMap(settings);
    processor.RunNodeStep(settings);
    // Runs ahead of the bake and WriteMap, so both see the changed map.
    if (afterNodeStep) afterNodeStep(processor.Map);
    // The map lumps are what these fixtures check: the coarsest bake keeps
    // them quick, and its console lines are left out of `out`.
    Settings quickBake = settings;
    quickBake.lightmapSampleSize = 128;
    quickBake.lightmapSize = 1;
    processor.RunLightmapStep(quickBake);
    processor.WriteMap(writer, settings);
    // The writer is finished here and destroyed at the end of the block, before out.wad is read
    // back.
    writer.Finish();
  }
  std::string out = WithoutBakeLines(capture.Take());
  return {std::move(processor.Map), std::move(out), ReadWadFile(dir.File("out.wad"))};
}

std::vector<std::string> LumpNames(const ReadWad& wad) {
  std::vector<std::string> names;
  for (const Lump& lump : wad.lumps) names.push_back(lump.name);
  return names;
}

}  // namespace brennic::test
