// The segs are read here; SSECTORS and NODES have the version-2 GL layouts
// and their decoders. The references are checked as a GL tree's are.
#include "output/classic_nodes_decoder.h"

#include "output/gl_lumps_decoder.h"
#include "output/gl_tree_decoder.h"

namespace brennic {
namespace {

const char* const kWhat = "classic nodes";

std::vector<ClassicSeg> ReadSegs(std::span<const uint8_t> lump) {
  DecoderInput in(lump, kWhat);
  if (in.Remaining() % 12 != 0) in.Fail("SEGS is not a whole number of entries");
  std::vector<ClassicSeg> segs(in.Remaining() / 12);
  for (ClassicSeg& seg : segs) {
    seg.v1 = in.U16();
    seg.v2 = in.U16();
    seg.angle = in.U16();
    seg.linedef = in.U16();
    seg.side = int16_t(in.U16());
    seg.offset = int16_t(in.U16());
  }
  return segs;
}

}  // namespace

DecodedClassicNodes DecodeClassicNodes(const ClassicLumpBytes& lumps,
                                       std::span<const Vertex> vertices) {
  DecodedClassicNodes out;
  out.vertices.assign(vertices.begin(), vertices.end());
  out.segs = ReadSegs(lumps.segs);
  out.subsectors = DecodeSubsectorsV2(lumps.subsectors, kWhat);
  out.nodes = DecodeNodesV2(lumps.nodes, kWhat);
  // The same references as a GL tree's, without partners.
  DecodedGLTree tree;
  tree.vertices = out.vertices;
  tree.segs.reserve(out.segs.size());
  for (const ClassicSeg& seg : out.segs)
    tree.segs.push_back({seg.v1, seg.v2, seg.linedef, seg.side, -1});
  tree.subsectors = out.subsectors;
  tree.nodes = out.nodes;
  CheckDecodedGLTree(tree, kWhat);
  return out;
}

}  // namespace brennic
