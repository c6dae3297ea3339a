// The GL node tree as one stream: a 4-byte magic, then one body that the
// extended form stores as is and the compressed form deflates field by field.
#include "output/gl_node_stream.h"

#include <cstdio>
#include <limits>

#include "base/console.h"
#include "output/deflate_lump_writer.h"
#include "wad/bytes.h"

namespace brennic {
namespace {

bool FitsIn(int64_t v, int64_t low, int64_t high) { return v >= low && v <= high; }

// v / 2^s rounded to the nearest, halves away from zero, so that a reversed
// partition stays the exact negation.
int64_t RoundedShift(int64_t v, int s) {
  int64_t half = int64_t(1) << (s - 1);
  return v < 0 ? -((-v + half) >> s) : (v + half) >> s;
}

StoredDelta StoredFixedDelta(const Node& node) {
  return StorePartitionDelta(node.dx, node.dy, DeltaField::Fixed32);
}

// Feeds each field to the deflate stream as its own write.
class DeflateSink {
 public:
  explicit DeflateSink(DeflateLumpWriter& out) : out_(out) {}
  void U8(uint8_t v) { out_.Write(&v, 1); }
  void U16(uint16_t v) {
    uint8_t b[2];
    PutU16(b, v);
    out_.Write(b, 2);
  }
  void U32(uint32_t v) {
    uint8_t b[4];
    PutU32(b, v);
    out_.Write(b, 4);
  }

 private:
  DeflateLumpWriter& out_;
};

const char* Magic(int format, bool compressed) {
  static const char* const kMagic[2][3] = {{"XGLN", "XGL2", "XGL3"}, {"ZGLN", "ZGL2", "ZGL3"}};
  return kMagic[compressed ? 1 : 0][format - 1];
}

template <class Sink>
void PutVertices(const MapData& map, Sink& out) {
  size_t mapCount = size_t(map.MapVertexCount);
  size_t total = map.GLVertexList.size();
  size_t added = total > mapCount ? total - mapCount : 0;
  out.U32(uint32_t(map.MapVertexCount));
  out.U32(uint32_t(added));
  for (size_t i = mapCount; i < total; ++i) {
    out.U32(uint32_t(map.GLVertexList[i].x));
    out.U32(uint32_t(map.GLVertexList[i].y));
  }
}

template <class Sink>
void PutSubsectors(const MapData& map, Sink& out) {
  out.U32(uint32_t(map.GLLeafList.size()));
  for (const Subsector& leaf : map.GLLeafList) out.U32(uint32_t(leaf.segCount));
}

template <class Sink>
void PutSegs(const MapData& map, int format, Sink& out) {
  out.U32(uint32_t(map.GLSegList.size()));
  for (const GLSeg& seg : map.GLSegList) {
    out.U32(uint32_t(seg.v1));
    out.U32(uint32_t(seg.partner));
    if (format == 1)
      out.U16(uint16_t(seg.linedef));  // -1 becomes 0xFFFF
    else
      out.U32(uint32_t(seg.linedef));
    out.U8(uint8_t(seg.side));
  }
}

template <class Sink>
void PutNodes(const MapData& map, int format, Sink& out) {
  out.U32(uint32_t(map.GLNodeList.size()));
  for (const Node& node : map.GLNodeList) {
    if (format == 3) {
      StoredDelta d = StoredFixedDelta(node);
      out.U32(uint32_t(node.x));
      out.U32(uint32_t(node.y));
      out.U32(uint32_t(d.dx));
      out.U32(uint32_t(d.dy));
    } else {
      StoredDelta d = StorePartitionDelta(node.dx, node.dy, DeltaField::MapUnits16);
      out.U16(uint16_t(node.x >> 16));
      out.U16(uint16_t(node.y >> 16));
      out.U16(uint16_t(d.dx));
      out.U16(uint16_t(d.dy));
    }
    for (const auto& box : node.bbox)
      for (int16_t v : box) out.U16(uint16_t(v));
    out.U32(node.children[0]);
    out.U32(node.children[1]);
  }
}

template <class Sink>
void PutGLStreamBody(const MapData& map, int format, Sink& out) {
  PutVertices(map, out);
  PutSubsectors(map, out);
  PutSegs(map, format, out);
  PutNodes(map, format, out);
}

}  // namespace

StoredDelta StorePartitionDelta(int64_t dx, int64_t dy, DeltaField field) {
  // The ranges are symmetric, so that a delta and its negation are either
  // both stored as they are or both halved.
  constexpr int64_t kHigh32 = std::numeric_limits<int32_t>::max();
  bool fixedFits = FitsIn(dx, -kHigh32, kHigh32) && FitsIn(dy, -kHigh32, kHigh32);
  if (field == DeltaField::Fixed32) {
    if (fixedFits) return {int32_t(dx), int32_t(dy)};
  } else if (fixedFits) {
    return {int32_t(dx >> 16), int32_t(dy >> 16)};
  }
  int unitShift = field == DeltaField::MapUnits16 ? 16 : 0;
  int64_t high = field == DeltaField::MapUnits16 ? INT16_MAX : kHigh32;
  // Rounded once from the exact delta, so that the halvings do not add up
  // their rounding errors. Every delta below 2^62 fits before the shift runs out.
  for (int halvings = 1; unitShift + halvings < 63; ++halvings) {
    int64_t hx = RoundedShift(dx, unitShift + halvings);
    int64_t hy = RoundedShift(dy, unitShift + halvings);
    if (FitsIn(hx, -high, high) && FitsIn(hy, -high, high)) return {int32_t(hx), int32_t(hy)};
  }
  return {0, 0};
}

int ChooseGLStreamFormat(const MapData& map) {
  for (const Node& node : map.GLNodeList) {
    StoredDelta d = StoredFixedDelta(node);
    if (((uint32_t(node.x) | uint32_t(node.y) | uint32_t(d.dx) | uint32_t(d.dy)) & 0xFFFFu) != 0)
      return 3;
  }
  return map.LineList.size() >= 65535 ? 2 : 1;
}

void WriteExtendedGLStream(const MapData& map, WadWriter& writer, std::string_view lumpName,
                           const Settings& settings) {
  int format = ChooseGLStreamFormat(map);
  if (!settings.extendedGLNodes)
    ConsolePrintf("   GL Nodes are so big that extended format has been forced.\n");
  // Assembled in memory and appended once: the same bytes as field by field.
  ByteSink body;
  PutGLStreamBody(map, format, body);
  writer.StartLump(lumpName);
  writer.AddBytes(Magic(format, false), 4);
  writer.AddBytes(body.bytes.data(), body.bytes.size());
}

void WriteCompressedGLStream(const MapData& map, WadWriter& writer, std::string_view lumpName,
                             const Settings& settings) {
  int format = ChooseGLStreamFormat(map);
  if (!settings.extendedGLNodes)
    ConsolePrintf("   GL Nodes are so big that compression has been forced.\n");
  writer.StartLump(lumpName);
  writer.AddBytes(Magic(format, true), 4);
  // Made only once its lump is open: finishing while a failure unwinds
  // appends to the current lump, which must be this one.
  DeflateLumpWriter deflater(writer);
  DeflateSink sink(deflater);
  PutGLStreamBody(map, format, sink);
  deflater.Finish();
}

}  // namespace brennic
