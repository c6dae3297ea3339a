// Map lump encoders. Fields wider in MapData than in the lump keep their
// low bits, which is what the layouts intend: -1 ("no side") becomes
// 65535, a Hexen special or argument its low byte.
#include "output/map_lumps.h"

#include <algorithm>

#include "wad/bytes.h"

namespace brennic {
namespace {

uint16_t Low16(int32_t v) { return uint16_t(uint32_t(v)); }
uint8_t Low8(int32_t v) { return uint8_t(uint32_t(v)); }

}  // namespace

std::vector<uint8_t> EncodeLinedefs(const MapData& map) {
  ByteSink s;
  for (const Linedef& l : map.LineList) {
    s.U16(Low16(l.v1)).U16(Low16(l.v2)).U16(Low16(l.flags));
    if (map.HexenSpecials) {
      s.U8(Low8(l.special));
      for (int32_t a : l.args) s.U8(Low8(a));
    } else {
      s.U16(Low16(l.args[0])).U16(Low16(l.args[1]));  // line special, sector tag
    }
    s.U16(Low16(l.sidefront)).U16(Low16(l.sideback));
  }
  return std::move(s.bytes);
}

std::vector<uint8_t> EncodeSidedefs(const MapData& map) {
  ByteSink s;
  for (const Sidedef& side : map.SideList) {
    s.U16(uint16_t(side.textureoffset)).U16(uint16_t(side.rowoffset));
    s.Bytes(side.toptexture, 8).Bytes(side.bottomtexture, 8).Bytes(side.midtexture, 8);
    s.U16(Low16(side.sector));
  }
  return std::move(s.bytes);
}

size_t MapVertexTotal(const MapData& map) {
  return std::min(size_t(std::max(map.MapVertexCount, 0)), map.VertexList.size());
}

std::vector<uint8_t> EncodeVertexes(const MapData& map) {
  ByteSink s;
  for (size_t i = 0; i < MapVertexTotal(map); ++i) {
    // The integer part, rounded toward negative infinity.
    s.U16(uint16_t(map.VertexList[i].x >> 16)).U16(uint16_t(map.VertexList[i].y >> 16));
  }
  return std::move(s.bytes);
}

std::vector<uint8_t> EncodeSectors(const MapData& map) {
  ByteSink s;
  for (const Sector& sec : map.SectorList) {
    s.U16(uint16_t(sec.floorheight)).U16(uint16_t(sec.ceilingheight));
    s.Bytes(sec.floorpic, 8).Bytes(sec.ceilingpic, 8);
    s.U16(uint16_t(sec.lightlevel)).U16(uint16_t(sec.special)).U16(uint16_t(sec.tag));
  }
  return std::move(s.bytes);
}

std::vector<uint8_t> EncodeBlockmap(const std::vector<uint16_t>& words) {
  ByteSink s;
  for (uint16_t w : words) s.U16(w);
  return std::move(s.bytes);
}

}  // namespace brennic
