// Hand-made GL trees for the node output tests, a way to write lumps and
// read them back, a tree walk over decoded output, and zlib at one go.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <span>
#include <string>
#include <vector>

#include "map/map_data.h"
#include "map/settings.h"
#include "output/gl_lumps.h"
#include "output/gl_lumps_decoder.h"
#include "output/gl_node_stream.h"
#include "output/gl_node_stream_decoder.h"
#include "output/gl_tree_decoder.h"
#include "support/run_program.h"
#include "support/wad_builder.h"
#include "wad/wad_writer.h"

namespace brennic::test {

inline Fixed Units(int v) { return Fixed(v * 65536); }

// Runs `write` on a fresh archive and parses what it wrote.
template <class Write>
ReadWad WriteAndRead(Write write) {
  TempDir dir;
  std::string path = dir.File("out.wad");
  {
    WadWriter writer(path, false);
    write(writer);
    writer.Finish();
  }
  return ReadWadFile(path);
}

inline std::span<const Vertex> MapVertices(const MapData& map) {
  return std::span<const Vertex>(map.GLVertexList).first(size_t(map.MapVertexCount));
}

// One edge of a leaf's loop: a seg from `v` to the next edge's vertex.
struct LeafEdge {
  int v;
  int linedef = -1;  // -1: miniseg
  int side = 0;
};

// Appends a subsector whose segs run around `loop`; returns the index of its first seg.
inline int AddLeaf(MapData& map, const std::vector<LeafEdge>& loop) {
  int first = int(map.GLSegList.size());
  for (size_t k = 0; k < loop.size(); ++k) {
    GLSeg seg{};
    seg.v1 = loop[k].v;
    seg.v2 = loop[(k + 1) % loop.size()].v;
    seg.linedef = loop[k].linedef;
    seg.side = int16_t(loop[k].side);
    seg.partner = -1;
    map.GLSegList.push_back(seg);
  }
  map.GLLeafList.push_back({int32_t(loop.size()), first});
  return first;
}

inline void Pair(MapData& map, int a, int b) {
  map.GLSegList[size_t(a)].partner = b;
  map.GLSegList[size_t(b)].partner = a;
}

inline int AddVertex(MapData& map, Fixed x, Fixed y) {
  map.GLVertexList.push_back({x, y, 0});
  return int(map.GLVertexList.size()) - 1;
}

inline void SetBox(int16_t (&box)[4], int top, int bottom, int left, int right) {
  box[0] = int16_t(top);
  box[1] = int16_t(bottom);
  box[2] = int16_t(left);
  box[3] = int16_t(right);
}

// A 128-unit square room cut at x = 64: two leaves joined by a pair of
// minisegs, one node, two split vertices.
inline MapData SplitSquareMap() {
  MapData map;
  int v0 = AddVertex(map, 0, 0), v1 = AddVertex(map, 0, Units(128));
  int v2 = AddVertex(map, Units(128), Units(128)), v3 = AddVertex(map, Units(128), 0);
  map.MapVertexCount = 4;
  map.LineList.resize(4);
  int top = AddVertex(map, Units(64), Units(128)), bottom = AddVertex(map, Units(64), 0);
  map.VertexList = map.GLVertexList;
  int east = AddLeaf(map, {{top, 1}, {v2, 2}, {v3, 3}, {bottom, -1}});
  int west = AddLeaf(map, {{v0, 0}, {v1, 1}, {top, -1}, {bottom, 3}});
  Pair(map, east + 3, west + 2);
  Node node{};
  node.x = Units(64);
  node.y = 0;
  node.dx = 0;
  node.dy = Units(128);
  SetBox(node.bbox[0], 128, 0, 64, 128);
  SetBox(node.bbox[1], 128, 0, 0, 64);
  node.children[0] = kSubsectorBit | 0;
  node.children[1] = kSubsectorBit | 1;
  map.GLNodeList.push_back(node);
  return map;
}

// The body as one zlib stream at level 9, compressed in a single call.
inline Bytes CompressAtOnce(const Bytes& body) {
  uLongf size = compressBound(uLong(body.size()));
  Bytes out(size);
  EXPECT_EQ(compress2(out.data(), &size, body.data(), uLong(body.size()), 9), Z_OK);
  out.resize(size);
  return out;
}

enum class NodeOutput { Extended, Compressed, LumpsV2, LumpsV5 };

inline const char* Name(NodeOutput how) {
  switch (how) {
    case NodeOutput::Extended:
      return "extended";
    case NodeOutput::Compressed:
      return "compressed";
    case NodeOutput::LumpsV2:
      return "GL lumps v2";
    case NodeOutput::LumpsV5:
      return "GL lumps v5";
  }
  return "?";
}

inline constexpr NodeOutput kAllNodeOutputs[] = {NodeOutput::Extended, NodeOutput::Compressed,
                                                 NodeOutput::LumpsV2, NodeOutput::LumpsV5};

// Writes the map's tree the way `how` says and reads it back: the stream
// from "SSECTORS", the lumps from after the GL_MAP01 marker.
inline ReadWad WriteNodes(const MapData& map, NodeOutput how, const Settings& settings = {}) {
  return WriteAndRead([&](WadWriter& writer) {
    switch (how) {
      case NodeOutput::Extended:
        WriteExtendedGLStream(map, writer, "SSECTORS", settings);
        break;
      case NodeOutput::Compressed:
        WriteCompressedGLStream(map, writer, "SSECTORS", settings);
        break;
      case NodeOutput::LumpsV2:
        WriteGLLumps(map, writer, "MAP01", false);
        break;
      case NodeOutput::LumpsV5:
        WriteGLLumps(map, writer, "MAP01", true);
        break;
    }
  });
}

inline DecodedGLTree DecodeNodes(const ReadWad& wad, const MapData& map, NodeOutput how) {
  if (how == NodeOutput::Extended || how == NodeOutput::Compressed)
    return DecodeGLNodeStream(wad.Data("SSECTORS"), MapVertices(map));
  return DecodeGLLumps(
      {wad.Data("GL_VERT"), wad.Data("GL_SEGS"), wad.Data("GL_SSECT"), wad.Data("GL_NODES")},
      MapVertices(map));
}

inline DecodedGLTree WriteAndDecode(const MapData& map, NodeOutput how) {
  return DecodeNodes(WriteNodes(map, how), map, how);
}

inline bool Uses16BitPartitions(NodeOutput how, const DecodedGLTree& tree) {
  return how == NodeOutput::LumpsV2 || how == NodeOutput::LumpsV5 || tree.format != 3;
}

// `partitionUnits16`: the decoded partitions are whole map units, so only
// the written ones are compared, at that precision.
inline void ExpectSameTree(const MapData& map, const DecodedGLTree& tree, bool partitionUnits16) {
  ASSERT_EQ(tree.mapVertexCount, map.MapVertexCount);
  ASSERT_EQ(tree.vertices.size(), map.GLVertexList.size());
  for (size_t i = 0; i < tree.vertices.size(); ++i) {
    EXPECT_EQ(tree.vertices[i].x, map.GLVertexList[i].x) << "vertex " << i;
    EXPECT_EQ(tree.vertices[i].y, map.GLVertexList[i].y) << "vertex " << i;
  }
  ASSERT_EQ(tree.segs.size(), map.GLSegList.size());
  for (size_t i = 0; i < tree.segs.size(); ++i) {
    const GLSeg &a = tree.segs[i], &b = map.GLSegList[i];
    EXPECT_EQ(a.v1, b.v1) << "seg " << i;
    EXPECT_EQ(a.v2, b.v2) << "seg " << i;
    EXPECT_EQ(a.linedef, b.linedef) << "seg " << i;
    EXPECT_EQ(a.side, b.side) << "seg " << i;
    EXPECT_EQ(a.partner, b.partner) << "seg " << i;
  }
  ASSERT_EQ(tree.subsectors.size(), map.GLLeafList.size());
  for (size_t i = 0; i < tree.subsectors.size(); ++i) {
    EXPECT_EQ(tree.subsectors[i].segCount, map.GLLeafList[i].segCount) << "subsector " << i;
    EXPECT_EQ(tree.subsectors[i].firstSeg, map.GLLeafList[i].firstSeg) << "subsector " << i;
  }
  ASSERT_EQ(tree.nodes.size(), map.GLNodeList.size());
  for (size_t i = 0; i < tree.nodes.size(); ++i) {
    const Node &a = tree.nodes[i], &b = map.GLNodeList[i];
    int shift = partitionUnits16 ? 16 : 0;
    EXPECT_EQ(a.x >> shift, b.x >> shift) << "node " << i;
    EXPECT_EQ(a.y >> shift, b.y >> shift) << "node " << i;
    EXPECT_EQ(a.dx >> shift, b.dx >> shift) << "node " << i;
    EXPECT_EQ(a.dy >> shift, b.dy >> shift) << "node " << i;
    for (int c = 0; c < 2; ++c) {
      for (int k = 0; k < 4; ++k) EXPECT_EQ(a.bbox[c][k], b.bbox[c][k]) << "node " << i;
      EXPECT_EQ(a.children[c], b.children[c]) << "node " << i;
    }
  }
}

// The subsector a point falls in, walking from the root (the last node):
// a point right of a partition's direction goes to child 0.
inline int LocateSubsector(const DecodedGLTree& tree, double px, double py) {
  if (tree.nodes.empty()) return 0;
  uint32_t child = uint32_t(tree.nodes.size() - 1);
  for (;;) {
    const Node& n = tree.nodes[child];
    double c =
        (double(n.y) / 65536 - py) * double(n.dx) - (double(n.x) / 65536 - px) * double(n.dy);
    child = n.children[c > 0 ? 0 : 1];
    if (child & kSubsectorBit) return int(child & ~kSubsectorBit);
  }
}

}  // namespace brennic::test
