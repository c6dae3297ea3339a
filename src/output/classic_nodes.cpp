// Classic nodes from the GL tree. Every GL seg with a line becomes a classic
// seg of the same leaf; minisegs are dropped, since vanilla renderers need
// only the walls. The nodes are the GL tree's, encoded like version-2 GL
// nodes by the GL lump writer.
#include "output/classic_nodes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>

#include "bsp/geometry.h"
#include "wad/bytes.h"

namespace brennic {
namespace {

constexpr size_t kMaxIndex16 = 32767;   // signed 16-bit seg, subsector and node numbers
constexpr size_t kMaxVertices = 65535;  // unsigned seg vertex fields of limit-removing ports

int16_t RoundToUnit(Fixed value) {
  int64_t unit = (int64_t(value) + 0x8000) >> 16;
  return int16_t(std::clamp<int64_t>(unit, -32768, 32767));
}

class ClassicBuilder {
 public:
  explicit ClassicBuilder(const MapData& map)
      : map_(map),
        mapCount_(size_t(std::max(map.MapVertexCount, 0))),
        added_(map.GLVertexList.size() > mapCount_ ? map.GLVertexList.size() - mapCount_ : 0, -1),
        segLeaf_(map.GLSegList.size(), -1) {
    for (size_t leaf = 0; leaf < map.GLLeafList.size(); ++leaf) {
      const Subsector& range = map.GLLeafList[leaf];
      for (int32_t i = 0; i < range.segCount; ++i)
        segLeaf_[size_t(range.firstSeg + i)] = int32_t(leaf);
    }
  }

  ClassicNodes Build() {
    for (const Subsector& range : map_.GLLeafList) {
      const int32_t first = int32_t(out_.segs.size());
      for (int32_t i = 0; i < range.segCount; ++i) {
        const GLSeg& seg = map_.GLSegList[size_t(range.firstSeg + i)];
        if (seg.linedef >= 0) out_.segs.push_back(ClassicSegOf(seg));
      }
      if (int32_t(out_.segs.size()) == first) out_.segs.push_back(StandInSeg(range));
      out_.subsectors.push_back({int32_t(out_.segs.size()) - first, first});
    }
    return std::move(out_);
  }

 private:
  int32_t VertexIndex(int32_t glIndex) {
    if (size_t(glIndex) < mapCount_) return glIndex;
    int32_t& index = added_[size_t(glIndex) - mapCount_];
    if (index < 0) {
      const Vertex& v = map_.GLVertexList[size_t(glIndex)];
      index = int32_t(mapCount_ + out_.addedVertices.size());
      out_.addedVertices.push_back({RoundToUnit(v.x), RoundToUnit(v.y)});
    }
    return index;
  }

  // Angle and offset from the exact points, not the rounded ones: the
  // engine draws the wall texture from them.
  ClassicSeg ClassicSegOf(const GLSeg& seg) {
    const Vertex& a = map_.GLVertexList[size_t(seg.v1)];
    const Vertex& b = map_.GLVertexList[size_t(seg.v2)];
    const Linedef& line = map_.LineList[size_t(seg.linedef)];
    const Vertex& start = map_.GLVertexList[size_t(seg.side == 0 ? line.v1 : line.v2)];
    const double dx = double(b.x) - double(a.x), dy = double(b.y) - double(a.y);
    const double ox = double(a.x) - double(start.x), oy = double(a.y) - double(start.y);
    const double offset = std::round(std::sqrt(ox * ox + oy * oy) / 65536.0);
    ClassicSeg out;
    out.v1 = VertexIndex(seg.v1);
    out.v2 = VertexIndex(seg.v2);
    out.angle = uint16_t(BinaryAngle(dx, dy) >> 16);
    out.linedef = seg.linedef;
    out.side = seg.side;
    out.offset = int16_t(uint16_t(uint32_t(int64_t(offset))));
    return out;
  }

  // A leaf walled only by minisegs still needs a seg: the engine takes the
  // leaf's sector from its first seg. It gets a zero-length copy of the
  // start of the nearest wall seg across its minisegs, which lies in the
  // same sector (a miniseg crosses no line). At the wall's own end point the
  // copy draws nothing, and ports that move split points onto their line
  // leave it where it is.
  ClassicSeg StandInSeg(const Subsector& range) {
    const GLSeg* wall = NearestWallSeg(range);
    ClassicSeg out = ClassicSegOf(*wall);
    out.v2 = out.v1;
    return out;
  }

  const GLSeg* NearestWallSeg(const Subsector& start) {
    std::vector<bool> seen(map_.GLLeafList.size(), false);
    std::deque<const Subsector*> queue{&start};
    while (!queue.empty()) {
      const Subsector& range = *queue.front();
      queue.pop_front();
      for (int32_t i = 0; i < range.segCount; ++i) {
        const GLSeg& seg = map_.GLSegList[size_t(range.firstSeg + i)];
        if (seg.linedef >= 0) return &seg;
        if (seg.partner < 0) continue;
        const int32_t leaf = segLeaf_[size_t(seg.partner)];
        if (leaf < 0 || seen[size_t(leaf)]) continue;
        seen[size_t(leaf)] = true;
        queue.push_back(&map_.GLLeafList[size_t(leaf)]);
      }
    }
    // A region no partner leads out of: any wall keeps the lump valid.
    for (const GLSeg& seg : map_.GLSegList)
      if (seg.linedef >= 0) return &seg;
    return &map_.GLSegList.front();
  }

  const MapData& map_;
  size_t mapCount_;
  std::vector<int32_t> added_;    // per added GL vertex, its VERTEXES index or -1
  std::vector<int32_t> segLeaf_;  // per GL seg, its leaf
  ClassicNodes out_;
};

std::string LimitMessage(const MapData& map, const ClassicNodes& nodes) {
  struct Count {
    size_t value, limit;
    const char* what;
  };
  // Every subsector has a seg, so its count needs no check of its own.
  const Count counts[] = {
      {nodes.segs.size(), kMaxIndex16, "segs"},
      {map.GLNodeList.size(), kMaxIndex16, "nodes"},
      {size_t(std::max(map.MapVertexCount, 0)) + nodes.addedVertices.size(), kMaxVertices,
       "vertices"},
  };
  for (const Count& c : counts) {
    if (c.value <= c.limit) continue;
    char text[160];
    std::snprintf(text, sizeof text,
                  "   Classic nodes need %zu %s, past the limit of %zu, so SEGS, SSECTORS and "
                  "NODES are empty.\n",
                  c.value, c.what, c.limit);
    return text;
  }
  return "";
}

}  // namespace

ClassicNodes BuildClassicNodes(const MapData& map) {
  if (map.GLLeafList.empty() || map.GLSegList.empty()) return {};
  ClassicNodes nodes = ClassicBuilder(map).Build();
  std::string limit = LimitMessage(map, nodes);
  if (limit.empty()) return nodes;
  ClassicNodes none;
  none.limitMessage = std::move(limit);
  return none;
}

std::vector<uint8_t> EncodeClassicSegs(const std::vector<ClassicSeg>& segs) {
  ByteSink out;
  out.bytes.reserve(segs.size() * 12);
  for (const ClassicSeg& seg : segs) {
    out.U16(uint16_t(seg.v1)).U16(uint16_t(seg.v2)).U16(seg.angle);
    out.U16(uint16_t(seg.linedef)).U16(uint16_t(seg.side)).U16(uint16_t(seg.offset));
  }
  return std::move(out.bytes);
}

std::vector<uint8_t> EncodeClassicVertices(const std::vector<ClassicVertex>& vertices) {
  ByteSink out;
  out.bytes.reserve(vertices.size() * 4);
  for (const ClassicVertex& v : vertices) out.U16(uint16_t(v.x)).U16(uint16_t(v.y));
  return std::move(out.bytes);
}

}  // namespace brennic
