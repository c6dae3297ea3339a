// Bounded reading and the reference checks shared by the GL node decoders.
#include "output/gl_tree_decoder.h"

#include <stdexcept>

#include "wad/bytes.h"

namespace brennic {

// Supplies the bounds-checked reader and the final reference check for GL trees. The integer reads
// all go through Take, which tests the length before it moves the position, and a refusal goes
// through Fail, which puts the input's name in front. The record helpers advance the caller's
// DecoderInput, so they must be called in stored order. CheckDecodedGLTree reads no bytes and
// expects a finished tree.
void DecoderInput::Fail(const std::string& reason) const {
  throw std::runtime_error(what_ + ": " + reason);
}

const uint8_t* DecoderInput::Take(size_t n) {
  if (Remaining() < n) Fail("truncated");
  const uint8_t* p = bytes_.data() + position_;
  position_ += n;
  return p;
}

uint8_t DecoderInput::U8() { return *Take(1); }
uint16_t DecoderInput::U16() { return ReadU16(Take(2)); }
uint32_t DecoderInput::U32() { return ReadU32(Take(4)); }

void DecoderInput::NeedEntries(uint64_t count, uint64_t entrySize) {
  // Dividing avoids the overflow that count * entrySize could have: with 30 bytes left and 8-byte
  // entries, 3 pass and 4 fail. entrySize must not be 0.
  if (count > Remaining() / entrySize) Fail("count past the end");
}

void DecoderInput::ExpectEnd() {
  if (Remaining() != 0) Fail("bytes after the last record");
}

void AppendFixedVertices(DecoderInput& in, size_t count, std::vector<Vertex>& vertices) {
  for (size_t i = 0; i < count; ++i) {
    Vertex v;
    v.x = Fixed(in.U32());
    v.y = Fixed(in.U32());
    vertices.push_back(v);
  }
}

void ReadShortPartition(DecoderInput& in, Node& node) {
  // The cast to int16_t restores the sign before scaling: 0xFFFF becomes -1 and then -65536, not
  // 65535 units.
  node.x = Fixed(int32_t(int16_t(in.U16())) * 65536);
  node.y = Fixed(int32_t(int16_t(in.U16())) * 65536);
  node.dx = int64_t(int16_t(in.U16())) * 65536;
  node.dy = int64_t(int16_t(in.U16())) * 65536;
}

void ReadNodeBoxes(DecoderInput& in, Node& node) {
  for (auto& box : node.bbox)
    for (int16_t& v : box) v = int16_t(in.U16());
}

void CheckDecodedGLTree(const DecodedGLTree& tree, const std::string& what) {
  auto fail = [&](const std::string& reason) { throw std::runtime_error(what + ": " + reason); };
  size_t vertexCount = tree.vertices.size(), segCount = tree.segs.size();
  for (const GLSeg& seg : tree.segs) {
    if (seg.v1 < 0 || size_t(seg.v1) >= vertexCount || seg.v2 < 0 || size_t(seg.v2) >= vertexCount)
      fail("seg vertex out of range");
    // -1 is the one negative value accepted, for a seg without a partner.
    if (seg.partner < -1 || (seg.partner >= 0 && size_t(seg.partner) >= segCount))
      fail("seg partner out of range");
  }
  for (const Subsector& leaf : tree.subsectors) {
    if (leaf.segCount < 0 || leaf.firstSeg < 0 ||
        uint64_t(leaf.firstSeg) + uint64_t(leaf.segCount) > segCount)
      fail("subsector segs out of range");
  }
  for (size_t i = 0; i < tree.nodes.size(); ++i) {
    for (uint32_t child : tree.nodes[i].children) {
      uint32_t index = child & ~kSubsectorBit;
      // Node 5 may point at nodes 0 to 4 only, and node 0 at nothing but subsectors, which rules
      // out cycles.
      bool ok = (child & kSubsectorBit) ? index < tree.subsectors.size() : index < i;
      if (!ok) fail("node child out of range");
    }
  }
}

}  // namespace brennic
