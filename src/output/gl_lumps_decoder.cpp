// Decodes the four GL lumps entry by entry; a lump whose size is not a whole
// number of entries is rejected before anything is read.
#include "output/gl_lumps_decoder.h"

#include <cstring>
#include <limits>
#include <string>

namespace brennic {
namespace {

// Rebuilds a DecodedGLTree from raw lump bytes, undoing the encoders' narrowing so that both
// versions end in the same records. The version read from GL_VERT governs the entry sizes of the
// lumps after it. Vertices have to be in the tree before the segs, whose references are resolved
// against them, and the links between the arrays are checked once everything is read. The two
// version 2 helpers reuse the same readers on a single lump and skip that last check.
const char* const kWhat = "GL lumps";

// Consumes the four signature bytes, so what remains in the input is vertex entries alone. Fail
// raises, which is why nothing is returned after it.
int ReadVersion(DecoderInput& in) {
  const uint8_t* signature = in.Take(4);
  if (std::memcmp(signature, "gNd2", 4) == 0) return 2;
  if (std::memcmp(signature, "gNd5", 4) == 0) return 5;
  in.Fail("bad GL_VERT signature");
}

void NeedWholeEntries(DecoderInput& in, size_t entrySize, const char* lump) {
  if (in.Remaining() % entrySize != 0)
    in.Fail(std::string(lump) + " is not a whole number of entries");
}

void ReadVertices(DecoderInput& in, std::span<const Vertex> mapVertices, DecodedGLTree& tree) {
  NeedWholeEntries(in, 8, "GL_VERT");
  size_t added = in.Remaining() / 8;
  // Vertex indices are int32_t in the tree, so the total is limited before the list grows.
  if (mapVertices.size() + added > size_t(std::numeric_limits<int32_t>::max()))
    in.Fail("too many vertices");
  tree.mapVertexCount = int32_t(mapVertices.size());
  tree.vertices.assign(mapVertices.begin(), mapVertices.end());
  AppendFixedVertices(in, added, tree.vertices);
}

// The flagged form names a vertex of GL_VERT, the plain one a map vertex.
int32_t VertexIndex(DecoderInput& in, uint32_t raw, uint32_t newVertexBit,
                    const DecodedGLTree& tree) {
  // With 100 map vertices, 0x8003 in version 2 gives 3 + 100 = 103. The sum is made in 64 bits so
  // that a large version 5 number reaches the range check unwrapped.
  uint64_t index = (raw & newVertexBit)
                       ? uint64_t(raw & ~newVertexBit) + uint64_t(tree.mapVertexCount)
                       : uint64_t(raw);
  // Without this test a plain 100 in that map would pass the check below whenever vertices were
  // added, and name one of those.
  if ((raw & newVertexBit) == 0 && index >= uint64_t(tree.mapVertexCount))
    in.Fail("seg names a map vertex the map does not have");
  if (index >= tree.vertices.size()) in.Fail("seg vertex out of range");
  return int32_t(index);
}

void ReadSegs(DecoderInput& in, int version, DecodedGLTree& tree) {
  size_t entrySize = version == 5 ? 16 : 10;
  NeedWholeEntries(in, entrySize, "GL_SEGS");
  tree.segs.resize(in.Remaining() / entrySize);
  for (GLSeg& seg : tree.segs) {
    if (version == 5) {
      seg.v1 = VertexIndex(in, in.U32(), 0x80000000u, tree);
      seg.v2 = VertexIndex(in, in.U32(), 0x80000000u, tree);
    } else {
      seg.v1 = VertexIndex(in, in.U16(), 0x8000u, tree);
      seg.v2 = VertexIndex(in, in.U16(), 0x8000u, tree);
    }
    uint16_t line = in.U16();
    // The all-ones value means no line, so 65535 cannot be a line number here; widening it
    // unchanged would lose the -1 the tree uses. The partner below follows the same rule at its
    // own width.
    seg.linedef = line == 0xFFFF ? -1 : int32_t(line);
    seg.side = int16_t(in.U16());
    if (version == 5) {
      uint32_t partner = in.U32();
      seg.partner = partner == 0xFFFFFFFFu ? -1 : int32_t(partner);
    } else {
      uint16_t partner = in.U16();
      seg.partner = partner == 0xFFFF ? -1 : int32_t(partner);
    }
  }
}

void ReadSubsectors(DecoderInput& in, int version, DecodedGLTree& tree) {
  size_t entrySize = version == 5 ? 8 : 4;
  NeedWholeEntries(in, entrySize, "GL_SSECT");
  tree.subsectors.resize(in.Remaining() / entrySize);
  for (Subsector& leaf : tree.subsectors) {
    leaf.segCount = version == 5 ? int32_t(in.U32()) : int32_t(in.U16());
    leaf.firstSeg = version == 5 ? int32_t(in.U32()) : int32_t(in.U16());
  }
}

uint32_t ChildReference(uint32_t raw, int version) {
  // Version 5 children are taken as stored, flag included. In version 2 the flag moves from bit 15
  // up to kSubsectorBit: 0x8005 becomes leaf 5, 0x0005 stays node 5.
  if (version == 5) return raw;
  return (raw & 0x8000u) ? (raw & 0x7FFFu) | kSubsectorBit : raw;
}

void ReadNodes(DecoderInput& in, int version, DecodedGLTree& tree) {
  size_t entrySize = version == 5 ? 32 : 28;
  NeedWholeEntries(in, entrySize, "GL_NODES");
  tree.nodes.resize(in.Remaining() / entrySize);
  for (Node& node : tree.nodes) {
    // The fields must be read in stored order: 8 bytes of partition, 16 of boxes, then two
    // children of 2 or 4 bytes, for 28 or 32 in all.
    ReadShortPartition(in, node);
    ReadNodeBoxes(in, node);
    for (uint32_t& child : node.children)
      child = ChildReference(version == 5 ? in.U32() : in.U16(), version);
  }
}

}  // namespace

std::vector<Subsector> DecodeSubsectorsV2(std::span<const uint8_t> lump, const std::string& what) {
  DecoderInput in(lump, what);
  DecodedGLTree tree;
  ReadSubsectors(in, 2, tree);
  // The scratch tree only carries the list out of the shared reader. The move is explicit because
  // a member of a local is not moved on return by itself.
  return std::move(tree.subsectors);
}

std::vector<Node> DecodeNodesV2(std::span<const uint8_t> lump, const std::string& what) {
  DecoderInput in(lump, what);
  DecodedGLTree tree;
  ReadNodes(in, 2, tree);
  return std::move(tree.nodes);
}

DecodedGLTree DecodeGLLumps(const GLLumpBytes& lumps, std::span<const Vertex> mapVertices) {
  DecodedGLTree tree;
  DecoderInput vert(lumps.vert, kWhat);
  int version = ReadVersion(vert);
  tree.format = version;
  // Sets the map vertex count and the full vertex list that VertexIndex relies on, so it has to
  // precede ReadSegs.
  ReadVertices(vert, mapVertices, tree);
  DecoderInput segs(lumps.segs, kWhat);
  ReadSegs(segs, version, tree);
  DecoderInput ssect(lumps.ssect, kWhat);
  ReadSubsectors(ssect, version, tree);
  DecoderInput nodes(lumps.nodes, kWhat);
  ReadNodes(nodes, version, tree);
  // Runs last because leaves refer to segs and nodes to leaves and other nodes, which can be
  // judged only when all the lists are filled.
  CheckDecodedGLTree(tree, kWhat);
  return tree;
}

}  // namespace brennic
