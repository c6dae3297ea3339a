// The GL node lumps: each encoder builds its whole lump in memory and stores
// it at once, then prints the size warning that applies to it.
#include "output/gl_lumps.h"

#include <cstdio>
#include <vector>

#include "base/console.h"
#include "output/gl_node_stream.h"
#include "wad/bytes.h"

namespace brennic {
namespace {

// Turns the finished GL tree in MapData into little fixed-size records that carry no counts, so a
// reader gets each count from the lump size. WriteGLLumps drives the encoders in lump order,
// marker first, and the version 2 leaf and node encoders also take a lump name so that classic
// output can use them. The number of added vertices, here the GL list's size less the map's own
// count and 0 if the list is no longer, sizes GL_VERT.
size_t AddedVertexCount(const MapData& map) {
  size_t mapCount = size_t(map.MapVertexCount);
  return map.GLVertexList.size() > mapCount ? map.GLVertexList.size() - mapCount : 0;
}

// Map vertices keep their index; the builder's own vertices count from 0 in
// GL_VERT and carry the top bit of the field.
uint32_t GLVertexReference(int32_t index, const MapData& map, uint32_t newVertexBit) {
  // With 100 map vertices, index 99 is stored as 99, while index 103 becomes 3 with the top bit
  // set, 0x8003 in version 2.
  uint32_t i = uint32_t(index), mapCount = uint32_t(map.MapVertexCount);
  return i < mapCount ? i : (i - mapCount) | newVertexBit;
}

// A subsector reference narrowed to 16 bits: bit 15 marks the subsector.
uint16_t ChildReferenceV2(uint32_t child) {
  // The addition works on the low half: leaf 5 becomes 0x8005. It needs a leaf number below 32768,
  // as bit 15 is the flag.
  if (child & kSubsectorBit) return uint16_t(child + 0xFFFF8000u);
  return uint16_t(child);
}

// Writes the 24 bytes both node versions begin with: four for the start point, four for the delta,
// sixteen for the two boxes. The caller adds the children.
void PutPartition16(ByteSink& out, const Node& node) {
  // The delta may come back halved, dx and dy together: 40000 by 10 map units is stored as 20000
  // by 5, which keeps the direction.
  StoredDelta d = StorePartitionDelta(node.dx, node.dy, DeltaField::MapUnits16);
  out.U16(uint16_t(node.x >> 16)).U16(uint16_t(node.y >> 16));
  out.U16(uint16_t(d.dx)).U16(uint16_t(d.dy));
  for (const auto& box : node.bbox)
    for (int16_t v : box) out.U16(uint16_t(v));
}

void WriteGLMarker(WadWriter& writer, const std::string& markerName) {
  writer.StoreLump(GLMarkerName(markerName), nullptr, 0);
}

void WriteGLVert(WadWriter& writer, const MapData& map, bool v5) {
  size_t added = AddedVertexCount(map);
  ByteSink out;
  out.bytes.reserve(4 + 8 * added);
  out.Bytes(v5 ? "gNd5" : "gNd2", 4);
  // Starts just past the map's own vertices. With none added the loop does not run and the lump
  // holds its signature alone.
  for (size_t i = map.GLVertexList.size() - added; i < map.GLVertexList.size(); ++i)
    out.U32(uint32_t(map.GLVertexList[i].x)).U32(uint32_t(map.GLVertexList[i].y));
  writer.StoreLump("GL_VERT", out.bytes);
  if (added > 65536) ConsolePrintf("   GL_VERT is too big. (%d GL vertices)\n", int(added));
}

void WriteGLSegs(WadWriter& writer, const MapData& map, bool v5) {
  ByteSink out;
  out.bytes.reserve(map.GLSegList.size() * (v5 ? 16 : 10));
  for (const GLSeg& seg : map.GLSegList) {
    if (v5) {
      out.U32(GLVertexReference(seg.v1, map, 0x80000000u));
      out.U32(GLVertexReference(seg.v2, map, 0x80000000u));
      // A linedef of -1 is stored as 0xFFFF, and a partner of -1 as all ones in its wider or
      // narrower field; the decoder turns both back into -1.
      out.U16(uint16_t(seg.linedef)).U16(uint16_t(seg.side));
      out.U32(uint32_t(seg.partner));
    } else {
      out.U16(uint16_t(GLVertexReference(seg.v1, map, 0x8000u)));
      out.U16(uint16_t(GLVertexReference(seg.v2, map, 0x8000u)));
      out.U16(uint16_t(seg.linedef)).U16(uint16_t(seg.side));
      out.U16(uint16_t(seg.partner));
    }
  }
  writer.StoreLump("GL_SEGS", out.bytes);
  // This comes after the lump is stored and stops nothing. Version 5 is exempt, having 32-bit
  // partner and first seg fields.
  if (!v5 && map.GLSegList.size() >= 32768)
    ConsolePrintf("   GL_SEGS is too big for some ports. (%d GL segs)\n",
                  int(map.GLSegList.size()));
}

void WriteGLSubsectorsV5(WadWriter& writer, const Subsector* leaves, size_t count) {
  ByteSink out;
  out.bytes.reserve(count * 8);
  // The seg count goes before the first seg, in the order ReadSubsectors takes them.
  for (size_t i = 0; i < count; ++i)
    out.U32(uint32_t(leaves[i].segCount)).U32(uint32_t(leaves[i].firstSeg));
  writer.StoreLump("GL_SSECT", out.bytes);
}

void WriteGLNodesV5(WadWriter& writer, const Node* nodes, size_t count) {
  ByteSink out;
  out.bytes.reserve(count * 32);
  for (size_t i = 0; i < count; ++i) {
    PutPartition16(out, nodes[i]);
    out.U32(nodes[i].children[0]).U32(nodes[i].children[1]);
  }
  writer.StoreLump("GL_NODES", out.bytes);
}

}  // namespace

void WriteGLSubsectorsV2(WadWriter& writer, const char* name, const Subsector* leaves,
                         size_t count) {
  ByteSink out;
  out.bytes.reserve(count * 4);
  for (size_t i = 0; i < count; ++i)
    out.U16(uint16_t(leaves[i].segCount)).U16(uint16_t(leaves[i].firstSeg));
  writer.StoreLump(name, out.bytes);
}

void WriteGLNodesV2(WadWriter& writer, const char* name, const Node* nodes, size_t count) {
  ByteSink out;
  out.bytes.reserve(count * 28);
  for (size_t i = 0; i < count; ++i) {
    // Partition and boxes take 24 bytes and the two narrowed children 4, which makes the 28
    // reserved per node.
    PutPartition16(out, nodes[i]);
    out.U16(ChildReferenceV2(nodes[i].children[0])).U16(ChildReferenceV2(nodes[i].children[1]));
  }
  writer.StoreLump(name, out.bytes);
}

// Five characters after the prefix fill the eight a WAD lump name can hold: MAP01 gives GL_MAP01.
// A shorter name is used whole.
std::string GLMarkerName(const std::string& markerName) { return "GL_" + markerName.substr(0, 5); }

void WriteGLLumps(const MapData& map, WadWriter& writer, const std::string& markerName, bool v5) {
  WriteGLMarker(writer, markerName);
  WriteGLVert(writer, map, v5);
  WriteGLSegs(writer, map, v5);
  // Leaves and nodes must follow the same version as the GL_VERT signature, since the decoder
  // picks all its entry sizes from that.
  if (v5) {
    WriteGLSubsectorsV5(writer, map.GLLeafList.data(), map.GLLeafList.size());
    WriteGLNodesV5(writer, map.GLNodeList.data(), map.GLNodeList.size());
  } else {
    WriteGLSubsectorsV2(writer, "GL_SSECT", map.GLLeafList.data(), map.GLLeafList.size());
    WriteGLNodesV2(writer, "GL_NODES", map.GLNodeList.data(), map.GLNodeList.size());
  }
}

}  // namespace brennic
