// Binary map loading: each lump is found by name among the map's lumps,
// read whole, and converted record by record (little-endian, packed).
#include "map/binary_map.h"

#include <cstring>

#include "wad/bytes.h"

namespace brennic {
namespace {

// 65535 in a 16-bit index field means "none".
int32_t IndexOrNone(uint16_t v) { return v == 0xFFFF ? -1 : int32_t(v); }

// The value is sign-extended to 32 bits first and then shifted as unsigned, because left-shifting
// a negative signed number is undefined before C++20. The whole units end up in the upper 16 bits:
// 3 gives 0x00030000 and -2 gives 0xFFFE0000.
Fixed MapUnits(int16_t v) { return Fixed(uint32_t(int32_t(v)) << 16); }

template <typename Record, typename Convert>
std::vector<Record> DecodeRecords(const uint8_t* data, size_t size, size_t recordSize,
                                  Convert convert) {
  // The division drops a trailing partial record: 25 bytes of 10-byte records give two. Records
  // start value-initialised, so a field that `convert` doesn't set keeps its default. With size 0
  // the loop never runs and `data` is not read.
  std::vector<Record> records(size / recordSize);
  for (size_t i = 0; i < records.size(); ++i) convert(data + i * recordSize, records[i]);
  return records;
}

// Reads the whole records of the map's lump `name`; no lump gives no bytes.
std::vector<uint8_t> ReadMapLump(WadReader& reader, int markerIndex, const char* name,
                                 size_t recordSize) {
  int lump = reader.LocateMapLump(name, markerIndex);
  if (lump < 0) return {};
  return reader.ReadLump(lump, recordSize);
}

}  // namespace

std::vector<Thing> DecodeThings(const uint8_t* data, size_t size, bool hexen) {
  if (!hexen) {
    // This layout carries no tid, z, special or args, so those stay as DecodeRecords created them.
    return DecodeRecords<Thing>(data, size, kDoomThingSize, [](const uint8_t* p, Thing& t) {
      t.x = MapUnits(ReadS16(p));
      t.y = MapUnits(ReadS16(p + 2));
      t.angle = ReadS16(p + 4);
      t.type = ReadS16(p + 6);
      t.flags = ReadS16(p + 8);
    });
  }
  return DecodeRecords<Thing>(data, size, kHexenThingSize, [](const uint8_t* p, Thing& t) {
    t.tid = ReadS16(p);
    t.x = MapUnits(ReadS16(p + 2));
    t.y = MapUnits(ReadS16(p + 4));
    t.z = ReadS16(p + 6);
    t.angle = ReadS16(p + 8);
    t.type = ReadS16(p + 10);
    t.flags = ReadS16(p + 12);
    t.special = p[14];
    // The five argument bytes, 15 to 19, end the 20-byte record; each is read unsigned, 0 to 255.
    for (int a = 0; a < 5; ++a) t.args[a] = p[15 + a];
  });
}

std::vector<Vertex> DecodeVertexes(const uint8_t* data, size_t size) {
  return DecodeRecords<Vertex>(data, size, kVertexSize, [](const uint8_t* p, Vertex& v) {
    v.x = MapUnits(ReadS16(p));
    v.y = MapUnits(ReadS16(p + 2));
  });
}

// An empty result differs from an id of 0: DecodeLinedefs adds a returned 0 to the line's ids but
// adds nothing for nullopt.
std::optional<int32_t> HexenLineId(int32_t special, const int32_t (&args)[5]) {
  switch (special) {
    case 1:
      return args[3];
    case 5:
      return args[4];
    case 121:
      // One byte argument stops at 255, so a second supplies the high part: args[0] = 44 and
      // args[4] = 1 give 300.
      return args[0] + 256 * args[4];
    case 156:
      return args[1];
    case 160:
      // Only bit 3 of args[1] decides, whatever the other bits hold: 9 yields args[4], 7 yields no
      // id.
      if (args[1] & 8) return args[4];
      return std::nullopt;
    case 181:
      return args[2];
    case 190:
      if (args[1] == 3) return args[0];
      return std::nullopt;
    case 208:
    case 215:
    case 222:
      return args[0];
    default:
      return std::nullopt;
  }
}

std::vector<Linedef> DecodeLinedefs(const uint8_t* data, size_t size, bool hexen) {
  if (!hexen) {
    return DecodeRecords<Linedef>(data, size, kDoomLineSize, [](const uint8_t* p, Linedef& l) {
      l.v1 = ReadU16(p);
      l.v2 = ReadU16(p + 2);
      l.flags = ReadS16(p + 4);
      // The two words after the flags go to args[0] and args[1]. Here `special` keeps its default
      // and HexenLineId is not asked, so `ids` gains nothing.
      l.args[0] = ReadS16(p + 6);
      l.args[1] = ReadS16(p + 8);
      l.sidefront = IndexOrNone(ReadU16(p + 10));
      l.sideback = IndexOrNone(ReadU16(p + 12));
    });
  }
  return DecodeRecords<Linedef>(data, size, kHexenLineSize, [](const uint8_t* p, Linedef& l) {
    l.v1 = ReadU16(p);
    l.v2 = ReadU16(p + 2);
    l.flags = ReadS16(p + 4);
    l.special = p[6];
    for (int a = 0; a < 5; ++a) l.args[a] = p[7 + a];
    l.sidefront = IndexOrNone(ReadU16(p + 12));
    l.sideback = IndexOrNone(ReadU16(p + 14));
    // This has to follow the reads of `special` and `args`, since the id is derived from both.
    if (auto id = HexenLineId(l.special, l.args)) l.ids.push_back(*id);
  });
}

std::vector<Sidedef> DecodeSidedefs(const uint8_t* data, size_t size) {
  return DecodeRecords<Sidedef>(data, size, kSideSize, [](const uint8_t* p, Sidedef& s) {
    s.textureoffset = ReadS16(p);
    s.rowoffset = ReadS16(p + 2);
    // Names are copied as eight raw bytes, so a name that fills the field brings no terminating
    // zero with it.
    std::memcpy(s.toptexture, p + 4, 8);
    std::memcpy(s.bottomtexture, p + 12, 8);
    std::memcpy(s.midtexture, p + 20, 8);
    s.sector = IndexOrNone(ReadU16(p + 28));
  });
}

std::vector<Sector> DecodeSectors(const uint8_t* data, size_t size) {
  return DecodeRecords<Sector>(data, size, kSectorSize, [](const uint8_t* p, Sector& s) {
    s.floorheight = ReadS16(p);
    s.ceilingheight = ReadS16(p + 2);
    std::memcpy(s.floorpic, p + 4, 8);
    std::memcpy(s.ceilingpic, p + 12, 8);
    s.lightlevel = ReadS16(p + 20);
    s.special = ReadS16(p + 22);
    s.tag = ReadS16(p + 24);
    // Both planes satisfy normal · p = d, with the normals facing each other into the sector. For
    // a ceiling at 128, -z = -128 gives z = 128. The heights must already be set.
    s.ceilingPlane = {0, 0, -1, -float(s.ceilingheight)};
    s.floorPlane = {0, 0, 1, float(s.floorheight)};
  });
}

void LoadBinaryMap(MapData& map, WadReader& reader, int markerIndex) {
  // Set before any lump is read, because the flag picks the record size for THINGS and LINEDEFS,
  // and reading and decoding must agree on it.
  map.HexenSpecials = reader.HasBehaviorLump(markerIndex);
  bool hexen = map.HexenSpecials;
  // Things, vertices, lines, sides, sectors: each read seeks first, so
  // where the data lie in the file does not matter.
  auto things =
      ReadMapLump(reader, markerIndex, "THINGS", hexen ? kHexenThingSize : kDoomThingSize);
  map.ThingList = DecodeThings(things.data(), things.size(), hexen);
  auto vertexes = ReadMapLump(reader, markerIndex, "VERTEXES", kVertexSize);
  map.VertexList = DecodeVertexes(vertexes.data(), vertexes.size());
  auto lines = ReadMapLump(reader, markerIndex, "LINEDEFS", hexen ? kHexenLineSize : kDoomLineSize);
  map.LineList = DecodeLinedefs(lines.data(), lines.size(), hexen);
  auto sides = ReadMapLump(reader, markerIndex, "SIDEDEFS", kSideSize);
  map.SideList = DecodeSidedefs(sides.data(), sides.size());
  auto sectors = ReadMapLump(reader, markerIndex, "SECTORS", kSectorSize);
  map.SectorList = DecodeSectors(sectors.data(), sectors.size());
}

}  // namespace brennic
