/*
 * Builds UDMF map text for tests and passes it through the program's own reader and writer. A
 * UdmfBuilder holds top-level keys and an ordered list of blocks, which Text turns into one
 * string. Builders are filled by hand, from a MapBuilder fixture or from the binary lumps of a
 * Doom-layout map, and can be edited through Nth before the text is made. The read and write
 * helpers at the end go through a WAD file in a temporary directory, since the reader and writer
 * work on archives.
 */
#include "support/udmf_builder.h"

#include <cstring>
#include <stdexcept>

#include "support/run_program.h"
#include "support/stream_capture.h"
#include "udmf/script_error.h"
#include "udmf/text_map.h"
#include "wad/bytes.h"
#include "wad/wad_writer.h"

namespace brennic::test {

// Overwrites an existing key in place, so its position in the text stays the same and Set alone
// never makes a duplicate.
UdmfBlock& UdmfBlock::Set(const std::string& key, const std::string& value) {
  for (auto& [k, v] : keys)
    if (k == key) {
      v = value;
      return *this;
    }
  keys.emplace_back(key, value);
  return *this;
}

UdmfBlock& UdmfBlock::Remove(const std::string& key) {
  std::erase_if(keys, [&](const auto& pair) { return pair.first == key; });
  return *this;
}

// Appends without looking for the key, unlike UdmfBlock::Set, so a repeated key is written twice.
UdmfBuilder& UdmfBuilder::Global(const std::string& key, const std::string& value) {
  globals.emplace_back(key, value);
  return *this;
}

// Returns the stored block itself, so that chained Set calls change what Text writes.
UdmfBlock& UdmfBuilder::Add(const std::string& kind) {
  blocks.push_back({kind, {}});
  return blocks.back();
}

// Counts blocks of the given kind only, because the decrement is reached only when the kind
// matches. In the order thing, vertex, thing, index 1 passes the first thing, skips the vertex and
// returns the last block.
UdmfBlock& UdmfBuilder::Nth(const std::string& kind, int index) {
  for (UdmfBlock& block : blocks)
    if (block.kind == kind && index-- == 0) return block;
  throw std::out_of_range("no such UDMF block: " + kind);
}

int UdmfBuilder::Count(const std::string& kind) const {
  int n = 0;
  for (const UdmfBlock& block : blocks) n += block.kind == kind;
  return n;
}

// Values are written exactly as given, so string values must bring their own quotes and escapes.
// The decorated form holds the same keys but adds comments, CRLF line ends and uneven spacing, to
// exercise a parser's handling of them.
std::string UdmfBuilder::Text(bool decorated) const {
  std::string eol = decorated ? "\r\n" : "\n";
  std::string text;
  if (decorated) text += "// written by the test suite" + eol + "/* top-level keys */" + eol;
  for (const auto& [k, v] : globals) text += k + " = " + v + ";" + eol;
  int n = 0;
  for (const UdmfBlock& block : blocks) {
    text += eol + block.kind;
    // The line comment stops at the line end added next, which keeps the opening brace out of it.
    if (decorated) text += " // " + std::to_string(n++);
    text += eol + "{" + eol;
    for (size_t i = 0; i < block.keys.size(); ++i) {
      const auto& [k, v] = block.keys[i];
      if (decorated) {
        // Alternate between one pair per indented line and two pairs per line.
        text += (i % 2 == 0 ? "\t" : " ") + k + "=" + v + ";";
        if (i % 2 == 1 || i + 1 == block.keys.size()) text += eol;
        // This breaks the first pair apart: keys a, b, c, d give a with the comment on one line, b
        // alone on the next, then c and d together.
        if (i == 0) text += "\t/* first key */" + eol;
      } else {
        text += k + " = " + v + ";" + eol;
      }
    }
    text += "}" + eol;
  }
  return text;
}

std::vector<Lump> UdmfBuilder::Lumps(const std::string& marker, bool decorated) const {
  std::string text = Text(decorated);
  return {{marker, {}}, {"TEXTMAP", Bytes(text.begin(), text.end())}, {"ENDMAP", {}}};
}

static std::string Coordinate(int v) { return std::to_string(v) + ".0"; }
static std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// `nameSpace` is written raw and needs its quotes included. Blocks keep the order of the fixture's
// lists, since lines, sides and sectors refer to each other by position. Most keys whose fixture
// value is zero or absent are left out, leaving the reader to its defaults.
UdmfBuilder UdmfFromMap(const MapBuilder& map, const std::string& nameSpace) {
  UdmfBuilder b;
  b.Global("namespace", nameSpace);
  for (const FixtureThing& t : map.things) {
    UdmfBlock& block = b.Add("thing");
    block.Set("x", Coordinate(t.x)).Set("y", Coordinate(t.y)).Set("angle", std::to_string(t.angle));
    block.Set("type", std::to_string(t.type));
    // Three flag bits spread over five skills: flags 7 sets all of them, flags 4 only skill4 and
    // skill5.
    if (t.flags & 1) block.Set("skill1", "true").Set("skill2", "true");
    if (t.flags & 2) block.Set("skill3", "true");
    if (t.flags & 4) block.Set("skill4", "true").Set("skill5", "true");
    if (t.special) block.Set("special", std::to_string(t.special));
  }
  for (const FixtureVertex& v : map.vertices)
    b.Add("vertex").Set("x", Coordinate(v.x)).Set("y", Coordinate(v.y));
  for (const FixtureLine& l : map.lines) {
    UdmfBlock& block = b.Add("linedef");
    block.Set("v1", std::to_string(l.v1)).Set("v2", std::to_string(l.v2));
    // A negative index means no side, so the key is omitted.
    if (l.front >= 0) block.Set("sidefront", std::to_string(l.front));
    if (l.back >= 0) block.Set("sideback", std::to_string(l.back));
    if (l.flags & 1) block.Set("blocking", "true");
    if (l.flags & 4) block.Set("twosided", "true");
    if (l.special) block.Set("special", std::to_string(l.special));
  }
  for (const FixtureSide& s : map.sides) {
    UdmfBlock& block = b.Add("sidedef");
    block.Set("sector", std::to_string(s.sector));
    if (s.top != "-") block.Set("texturetop", Quoted(s.top));
    if (s.bottom != "-") block.Set("texturebottom", Quoted(s.bottom));
    if (s.mid != "-") block.Set("texturemiddle", Quoted(s.mid));
    if (s.xoff) block.Set("offsetx_mid", std::to_string(s.xoff));
    if (s.yoff) block.Set("offsety_mid", std::to_string(s.yoff));
  }
  for (const FixtureSector& s : map.sectors) {
    UdmfBlock& block = b.Add("sector");
    block.Set("heightfloor", std::to_string(s.floor))
        .Set("heightceiling", std::to_string(s.ceiling));
    block.Set("texturefloor", Quoted(s.floorpic)).Set("textureceiling", Quoted(s.ceilingpic));
    block.Set("lightlevel", std::to_string(s.light));
    if (s.special) block.Set("special", std::to_string(s.special));
    if (s.tag) block.Set("id", std::to_string(s.tag));
  }
  return b;
}

// Names shorter than eight characters end at a zero byte, but a full one such as STARTAN3 has no
// terminator, hence the length limit.
static std::string Name8(const uint8_t* p) {
  size_t n = 0;
  while (n < 8 && p[n]) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}

// A missing lump becomes empty data, so the record loops of the caller simply do not run.
static Bytes MapLump(WadReader& reader, int marker, const char* name) {
  int i = reader.LocateMapLump(name, marker);
  return i < 0 ? Bytes{} : reader.ReadLump(i);
}

// Turns the 16-bit "none" value 65535 into -1; other numbers stay unsigned, so 40000 remains
// 40000.
static std::string SideRef(uint16_t v) { return std::to_string(v == 0xFFFF ? -1 : int(v)); }

// Walks each binary lump in fixed-size records: 10 bytes for a thing, 4 for a vertex, 14 for a
// linedef, 30 for a sidedef and 26 for a sector. The loop conditions drop an incomplete record at
// the end. Blocks are added in record order, which keeps the numeric references between them
// valid.
UdmfBuilder UdmfFromDoomMap(WadReader& reader, int marker) {
  UdmfBuilder b;
  b.Global("namespace", "\"doom\"");
  Bytes things = MapLump(reader, marker, "THINGS");
  for (size_t o = 0; o + 10 <= things.size(); o += 10) {
    const uint8_t* p = things.data() + o;
    int flags = ReadS16(p + 8);
    UdmfBlock& t = b.Add("thing");
    t.Set("x", std::to_string(ReadS16(p)) + ".0").Set("y", std::to_string(ReadS16(p + 2)) + ".0");
    t.Set("angle", std::to_string(ReadS16(p + 4))).Set("type", std::to_string(ReadS16(p + 6)));
    // Unlike UdmfFromMap, this writes the skill keys even when false, and only for skills 2 to 4.
    t.Set("skill2", flags & 1 ? "true" : "false").Set("skill3", flags & 2 ? "true" : "false");
    t.Set("skill4", flags & 4 ? "true" : "false");
    if (flags & 8) t.Set("ambush", "true");
    if (flags & 16) t.Set("single", "false");
  }
  Bytes vertexes = MapLump(reader, marker, "VERTEXES");
  for (size_t o = 0; o + 4 <= vertexes.size(); o += 4) {
    const uint8_t* p = vertexes.data() + o;
    b.Add("vertex")
        .Set("x", std::to_string(ReadS16(p)) + ".000")
        .Set("y", std::to_string(ReadS16(p + 2)) + ".000");
  }
  // The position in the table is the bit number: flags 5 has bits 0 and 2 set and gives blocking
  // and twosided.
  static const char* const kLineFlags[] = {"blocking",   "blockmonsters", "twosided",
                                           "dontpegtop", "dontpegbottom", "secret",
                                           "blocksound", "dontdraw",      "mapped"};
  Bytes linedefs = MapLump(reader, marker, "LINEDEFS");
  for (size_t o = 0; o + 14 <= linedefs.size(); o += 14) {
    const uint8_t* p = linedefs.data() + o;
    UdmfBlock& l = b.Add("linedef");
    // Vertex numbers are read unsigned so that those above 32767 do not turn negative.
    l.Set("v1", std::to_string(ReadU16(p))).Set("v2", std::to_string(ReadU16(p + 2)));
    if (ReadU16(p + 10) != 0xFFFF) l.Set("sidefront", SideRef(ReadU16(p + 10)));
    if (ReadU16(p + 12) != 0xFFFF) l.Set("sideback", SideRef(ReadU16(p + 12)));
    int flags = ReadU16(p + 4);
    for (int bit = 0; bit < 9; ++bit)
      if (flags & (1 << bit)) l.Set(kLineFlags[bit], "true");
    if (ReadS16(p + 6)) l.Set("special", std::to_string(ReadS16(p + 6)));
    // The line's tag, the field after its special, is stored as the first argument rather than as
    // an id.
    if (ReadS16(p + 8)) l.Set("arg0", std::to_string(ReadS16(p + 8)));
  }
  Bytes sidedefs = MapLump(reader, marker, "SIDEDEFS");
  for (size_t o = 0; o + 30 <= sidedefs.size(); o += 30) {
    const uint8_t* p = sidedefs.data() + o;
    UdmfBlock& s = b.Add("sidedef");
    s.Set("sector", SideRef(ReadU16(p + 28)));
    if (ReadS16(p)) s.Set("offsetx_mid", std::to_string(ReadS16(p)));
    if (ReadS16(p + 2)) s.Set("offsety_mid", std::to_string(ReadS16(p + 2)));
    s.Set("texturetop", Quoted(Name8(p + 4)));
    s.Set("texturebottom", Quoted(Name8(p + 12)));
    s.Set("texturemiddle", Quoted(Name8(p + 20)));
  }
  Bytes sectors = MapLump(reader, marker, "SECTORS");
  for (size_t o = 0; o + 26 <= sectors.size(); o += 26) {
    const uint8_t* p = sectors.data() + o;
    UdmfBlock& s = b.Add("sector");
    s.Set("heightfloor", std::to_string(ReadS16(p)))
        .Set("heightceiling", std::to_string(ReadS16(p + 2)));
    s.Set("texturefloor", Quoted(Name8(p + 4))).Set("textureceiling", Quoted(Name8(p + 12)));
    s.Set("lightlevel", std::to_string(ReadS16(p + 20)));
    if (ReadS16(p + 22)) s.Set("special", std::to_string(ReadS16(p + 22)));
    if (ReadS16(p + 24)) s.Set("id", std::to_string(ReadS16(p + 24)));
  }
  return b;
}

// Three rooms in a row, the first two joined by a two-sided line, the third
// sloped; things of several kinds.
static MapBuilder ThreeRooms() {
  MapBuilder m;
  int a = m.Sector({0, 128, "FLOOR4_8", "CEIL3_5", 160, 0, 0});
  int b = m.Sector({16, 112, "FLAT14", "F_SKY1", 192, 9, 5});
  for (auto [x, y] : std::vector<std::pair<int, int>>{
           {0, 0}, {0, 256}, {256, 256}, {256, 0}, {512, 256}, {512, 0}})
    m.Vertex(x, y);
  m.Line(0, 1, m.Side(a));
  m.Line(1, 2, m.Side(a));
  m.Line(3, 0, m.Side(a));
  // The declarators run in order, so front is side 3 and back is side 4, the number SampleUdmfMap
  // uses to reach the back side.
  int front = m.Side(a, "-"), back = m.Side(b, "-");
  m.sides[size_t(back)].bottom = "STEP2";
  m.Line(2, 3, front, back);
  m.Line(2, 4, m.Side(b));
  m.Line(4, 5, m.Side(b));
  m.Line(5, 3, m.Side(b));
  m.Room(640, 0, 896, 256, {0, 256, "RROCK19", "CEIL5_1", 144, 0, 0});
  m.Thing({64, 64, 90, 1, 7});
  m.Thing({300, 100, 180, 3004, 4});
  m.Thing({700, 128, 0, 2012, 1});
  return m;
}

// Starts from the plain three rooms and edits blocks by number to cover more of the syntax:
// slopes, id lists, hexadecimal numbers, escapes, bare words and unknown names. The indices depend
// on the order in which ThreeRooms adds its parts; linedef 3, for example, is the two-sided line.
UdmfBuilder SampleUdmfMap(const std::string& nameSpace) {
  UdmfBuilder b = UdmfFromMap(ThreeRooms(), nameSpace);
  // An empty argument asks for text with no namespace line at all. The clearing must come before
  // the comment key is added, or that would go too.
  if (nameSpace.empty()) b.globals.clear();
  b.Global("comment", "\"three rooms, \\\"one\\\" sloped\"");
  // The sloped room: plane keys on its sector, heights on its vertices.
  b.Nth("sector", 2)
      .Set("floorplane_a", "0.0")
      .Set("floorplane_b", "-0.25")
      .Set("floorplane_c", "1.0")
      .Set("floorplane_d", "-8.0")
      .Set("ceilingplane_a", "0.1")
      .Set("ceilingplane_b", "0")
      .Set("ceilingplane_c", "-1")
      .Set("ceilingplane_d", "250.5");
  // Vertices 6 to 9 are the corners of the third room, with floor heights rising from 24.0 to
  // 36.0; vertex 7 also gets a ceiling height.
  for (int v = 6; v < 10; ++v) b.Nth("vertex", v).Set("zfloor", std::to_string(v * 4) + ".0");
  b.Nth("vertex", 7).Set("zceiling", "240");
  // Ids, specials, quoted and bare values, unknown keys.
  b.Nth("sector", 1).Set("moreids", "\"7 8 0x20\"").Set("user_gravity", "0.5");
  b.Nth("linedef", 3)
      .Set("id", "12")
      .Set("moreids", "\"13 14\"")
      .Set("special", "12")
      .Set("arg0", "5");
  b.Nth("linedef", 3).Set("arg1", "64").Set("playercross", "true").Set("repeatspecial", "false");
  b.Nth("sidedef", 0).Set("texturemiddle", "STARTAN3").Set("offsetx_mid", "-16").Set("light", "8");
  // In the UDMF text this reads "a\\b", an escaped backslash inside a quoted string.
  b.Nth("sidedef", 4).Set("comment", "\"a\\\\b\"");
  b.Nth("thing", 1)
      .Set("special", "\"none\"")
      .Set("arg0", "0x10")
      .Set("height", "24")
      .Set("id", "3");
  b.Nth("thing", 2).Set("pitch", "-30").Set("user_color", "\"ff8800\"").Set("alpha", "0.75");
  // A block the reader does not know, with a block name inside a string.
  b.Add("plugin").Set("version", "2").Set("note", "\"not a thing\"");
  return b;
}

// ReadTextMap needs a WadReader, so the text is wrapped as a one-map archive whose marker is lump
// 0. The reader is declared after `dir` and so is destroyed before the directory is removed.
static void ReadTextInArchive(const std::string& text, MapData& map) {
  TempDir dir;
  WadBuilder()
      .Add("MAP01")
      .Add("TEXTMAP", Bytes(text.begin(), text.end()))
      .Add("ENDMAP")
      .WriteTo(dir.File("in.wad"));
  WadReader reader(dir.File("in.wad"));
  ReadTextMap(map, reader, 0);
}

void ReadUdmfText(const std::string& text, MapData& map) { ReadTextInArchive(text, map); }

MapData ReadUdmfMap(const std::string& text) {
  MapData map;
  ReadUdmfText(text, map);
  // The count is filled in from the vertex list here; ReadUdmfText alone does not do this step.
  map.MapVertexCount = int32_t(map.VertexList.size());
  return map;
}

// Only ScriptError is caught; any other exception passes on, and the capture's destructor then
// restores standard output. If the text reads without error, the flag keeps its initial value and
// the output is still returned.
UdmfReadFailure ReadUdmfTextFailing(const std::string& text) {
  UdmfReadFailure failure;
  MapData map;
  StdoutCapture capture;
  try {
    ReadTextInArchive(text, map);
  } catch (const ScriptError&) {
    failure.threwScriptError = true;
  }
  failure.output = capture.Take();
  return failure;
}

// The inner scope finishes and destroys the writer before the file is read back. Exactly one lump
// is expected, because WriteTextMap is called without a marker or ENDMAP around it. The text is
// copied into the result before the directory goes away.
std::string WriteUdmfText(const MapData& map, bool comments) {
  TempDir dir;
  Settings settings;
  settings.writeComments = comments;
  {
    WadWriter writer(dir.File("out.wad"), false);
    WriteTextMap(map, writer, settings);
    writer.Finish();
  }
  ReadWad wad = ReadWadFile(dir.File("out.wad"));
  if (wad.lumps.size() != 1)
    throw std::runtime_error("WriteTextMap wrote other lumps than TEXTMAP");
  const Bytes& data = wad.Data("TEXTMAP");
  return std::string(data.begin(), data.end());
}

}  // namespace brennic::test
