// Parses the GL node stream's body section by section, checking every
// count against the bytes left before it allocates anything.
#include "output/gl_node_stream_decoder.h"

#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include "output/deflate_decoder.h"

namespace brennic {
namespace {

// Turns a GL node stream lump into a DecodedGLTree. DecodeGLNodeStream takes the format from the
// magic, gets the plain body from GLStreamBody, then runs the vertex, subsector, seg and node
// readers over one shared DecoderInput, so the order of the calls is the order of the sections.
// The seg reader also needs the subsector ranges to find where each loop closes. Seg vertices,
// partners and node children are stored as read; CheckDecodedGLTree tests them once all arrays are
// complete.
const char* const kWhat = "GL node stream";

struct StreamKind {
  int format;
  bool compressed;
};

StreamKind ReadMagic(DecoderInput& in) {
  const uint8_t* magic = in.Take(4);
  static const char* const kMagic[2][3] = {{"XGLN", "XGL2", "XGL3"}, {"ZGLN", "ZGL2", "ZGL3"}};
  // The row gives the compression and the column the format less one: "ZGL3" matches at c = 1, f =
  // 2 and returns {3, true}.
  for (int c = 0; c < 2; ++c)
    for (int f = 0; f < 3; ++f)
      if (std::memcmp(magic, kMagic[c][f], 4) == 0) return {f + 1, c == 1};
  in.Fail("bad magic");
}

void ReadVertices(DecoderInput& in, std::span<const Vertex> mapVertices, DecodedGLTree& tree) {
  uint32_t mapCount = in.U32();
  uint32_t added = in.U32();
  if (mapCount > mapVertices.size()) in.Fail("more map vertices than the map has");
  // Added in 64 bits, since two 32-bit counts could wrap to a small sum. Vertex indices are
  // int32_t in the tree.
  if (uint64_t(mapCount) + added > uint64_t(std::numeric_limits<int32_t>::max()))
    in.Fail("too many vertices");
  in.NeedEntries(added, 8);
  tree.mapVertexCount = int32_t(mapCount);
  tree.vertices.assign(mapVertices.begin(), mapVertices.begin() + mapCount);
  tree.vertices.reserve(size_t(mapCount) + added);
  AppendFixedVertices(in, added, tree.vertices);
}

void ReadSubsectors(DecoderInput& in, DecodedGLTree& tree) {
  uint32_t count = in.U32();
  in.NeedEntries(count, 4);
  tree.subsectors.resize(count);
  // Running total of the segs before each leaf: counts 4, 3, 5 give firstSeg 0, 4, 7.
  uint64_t first = 0;
  for (Subsector& leaf : tree.subsectors) {
    uint32_t segCount = in.U32();
    if (first + segCount > uint64_t(std::numeric_limits<int32_t>::max())) in.Fail("too many segs");
    leaf.segCount = int32_t(segCount);
    leaf.firstSeg = int32_t(first);
    first += segCount;
  }
}

int32_t LineReference(uint32_t raw, bool wide) {
  if (wide) return raw == 0xFFFFFFFFu ? -1 : int32_t(raw);
  return raw == 0xFFFFu ? -1 : int32_t(raw);
}

void ReadSegs(DecoderInput& in, int format, DecodedGLTree& tree) {
  bool wideLines = format >= 2;
  uint32_t count = in.U32();
  // Two 32-bit indices and a side byte make 9 bytes; the line reference adds 4 or 2.
  in.NeedEntries(count, wideLines ? 13 : 11);
  const Subsector* last = tree.subsectors.empty() ? nullptr : &tree.subsectors.back();
  uint64_t covered = last ? uint64_t(last->firstSeg) + uint64_t(last->segCount) : 0;
  // The ranges follow one another from 0, so the last one's end is the total. This equality keeps
  // the loop over the leaves below inside `segs`, as CheckDecodedGLTree runs only later.
  if (covered != count) in.Fail("subsector seg counts do not add up to the segs");
  tree.segs.resize(count);
  for (GLSeg& seg : tree.segs) {
    seg.v1 = int32_t(in.U32());
    seg.partner = int32_t(in.U32());
    seg.linedef = LineReference(wideLines ? in.U32() : in.U16(), wideLines);
    seg.side = int16_t(in.U8());
  }
  // Each seg ends where the next one of its loop starts.
  for (const Subsector& leaf : tree.subsectors) {
    for (int32_t k = 0; k < leaf.segCount; ++k) {
      // The last seg wraps to the first: with firstSeg 4 and segCount 3, segs 4, 5, 6 take v2 from
      // the v1 of 5, 6, 4.
      int32_t next = k + 1 < leaf.segCount ? k + 1 : 0;
      tree.segs[size_t(leaf.firstSeg + k)].v2 = tree.segs[size_t(leaf.firstSeg + next)].v1;
    }
  }
}

void ReadNodes(DecoderInput& in, int format, DecodedGLTree& tree) {
  bool fixedPartitions = format == 3;
  uint32_t count = in.U32();
  // Boxes take 16 bytes and children 8; the partition adds 16 in format 3 and 8 otherwise.
  in.NeedEntries(count, fixedPartitions ? 40 : 32);
  tree.nodes.resize(count);
  for (Node& node : tree.nodes) {
    if (fixedPartitions) {
      node.x = Fixed(in.U32());
      node.y = Fixed(in.U32());
      node.dx = int32_t(in.U32());
      node.dy = int32_t(in.U32());
    } else {
      ReadShortPartition(in, node);
    }
    ReadNodeBoxes(in, node);
    node.children[0] = in.U32();
    node.children[1] = in.U32();
  }
}

}  // namespace

std::vector<uint8_t> GLStreamBody(std::span<const uint8_t> lump) {
  DecoderInput in(lump, kWhat);
  StreamKind kind = ReadMagic(in);
  // ReadMagic has already raised on a lump shorter than 4 bytes, so this offset exists.
  std::span<const uint8_t> rest = lump.subspan(4);
  if (!kind.compressed) return {rest.begin(), rest.end()};
  try {
    return InflateLumpStream(rest);
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(std::string(kWhat) + ": " + e.what());
  }
}

DecodedGLTree DecodeGLNodeStream(std::span<const uint8_t> lump,
                                 std::span<const Vertex> mapVertices) {
  DecoderInput magic(lump, kWhat);
  StreamKind kind = ReadMagic(magic);
  std::vector<uint8_t> body = GLStreamBody(lump);
  // The reader only views `body`, which must stay alive and unchanged until parsing ends.
  DecoderInput in(body, kWhat);
  DecodedGLTree tree;
  tree.format = kind.format;
  tree.compressed = kind.compressed;
  ReadVertices(in, mapVertices, tree);
  ReadSubsectors(in, tree);
  ReadSegs(in, kind.format, tree);
  ReadNodes(in, kind.format, tree);
  in.ExpectEnd();
  CheckDecodedGLTree(tree, kWhat);
  return tree;
}

}  // namespace brennic
