/*
 * Turns a builder's lists into MapData one record at a time, so indices stay the same and
 * references between lines, sides and sectors need no translation. The sector count, bounds and
 * polyobject spots are worked out last, because they depend on the finished lists.
 */
#include "support/fixture_map.h"

#include <algorithm>
#include <cstring>

#include "map/cleanup.h"

namespace brennic::test {

namespace {

// Zeros first, so short names are padded; a name of eight or more characters fills the field
// without a closing zero.
void CopyName(char (&field)[8], const std::string& name) {
  std::memset(field, 0, 8);
  std::memcpy(field, name.data(), std::min<size_t>(8, name.size()));
}

}  // namespace

MapData ToMapData(const MapBuilder& builder, bool hexen) {
  MapData map;
  map.HexenSpecials = hexen;
  for (const FixtureVertex& v : builder.vertices) {
    // Shifting as unsigned keeps negative positions well defined: -1 becomes 0xFFFF0000, which is
    // -1.0 in fixed point.
    map.VertexList.push_back({Fixed(uint32_t(v.x) << 16), Fixed(uint32_t(v.y) << 16), 0});
  }
  for (const FixtureLine& l : builder.lines) {
    Linedef line;
    line.v1 = l.v1;
    line.v2 = l.v2;
    line.flags = l.flags;
    if (hexen) {
      line.special = l.special;
      for (int i = 0; i < 5; ++i) line.args[i] = l.args[size_t(i)];
    } else {
      // The remaining args keep their defaults in the Doom layout.
      line.args[0] = l.args[0];
      line.args[1] = l.args[1];
    }
    line.sidefront = l.front;
    line.sideback = l.back;
    map.LineList.push_back(line);
  }
  for (const FixtureSide& s : builder.sides) {
    Sidedef side;
    side.textureoffset = int16_t(s.xoff);
    side.rowoffset = int16_t(s.yoff);
    CopyName(side.toptexture, s.top);
    CopyName(side.bottomtexture, s.bottom);
    CopyName(side.midtexture, s.mid);
    side.sector = s.sector;
    map.SideList.push_back(side);
  }
  for (const FixtureSector& s : builder.sectors) {
    Sector sector;
    sector.floorheight = int16_t(s.floor);
    sector.ceilingheight = int16_t(s.ceiling);
    CopyName(sector.floorpic, s.floorpic);
    CopyName(sector.ceilingpic, s.ceilingpic);
    sector.lightlevel = int16_t(s.light);
    sector.special = int16_t(s.special);
    // A tag above 32767 wraps: 65535 is stored as -1.
    sector.tag = int16_t(s.tag);
    sector.floorPlane = {0, 0, 1, float(s.floor)};
    // The normal points down, so the distance along it is negated: a ceiling at 128 gives -128.
    sector.ceilingPlane = {0, 0, -1, -float(s.ceiling)};
    map.SectorList.push_back(sector);
  }
  for (const FixtureThing& t : builder.things) {
    Thing thing;
    thing.tid = int16_t(t.tid);
    thing.x = Fixed(uint32_t(t.x) << 16);
    thing.y = Fixed(uint32_t(t.y) << 16);
    thing.z = int16_t(t.z);
    thing.angle = int16_t(t.angle);
    thing.type = int16_t(t.type);
    thing.flags = int16_t(t.flags);
    if (hexen) {
      thing.special = t.special;
      for (int i = 0; i < 5; ++i) thing.args[i] = t.args[size_t(i)];
    }
    map.ThingList.push_back(thing);
  }
  map.LoadedSectorCount = int32_t(map.SectorList.size());
  ComputeBoundingBox(map);
  if (hexen) CollectPolyobjects(map);
  return map;
}

}  // namespace brennic::test
