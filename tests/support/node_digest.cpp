/*
 * Feeds the map's vertex, seg, leaf and node lists through one running 64-bit hash in a fixed
 * order. The hash depends on that order, so moving an Add call changes the digests even where the
 * tree is the same.
 */
#include "support/node_digest.h"

namespace brennic::test {
namespace {

// FNV-1a over the fields one by one, so that padding never counts.
struct Digest {
  uint64_t value = 14695981039346656037ull;
  template <typename T>
  void Add(T field) {
    // Signed fields are sign-extended: an int16_t of -1 goes in as eight 0xFF bytes.
    const uint64_t bits = uint64_t(field);
    for (int i = 0; i < 8; ++i) {
      value ^= (bits >> (8 * i)) & 0xFF;
      value *= 1099511628211ull;
    }
  }
};

}  // namespace

uint64_t NodeStepDigest(const MapData& map) {
  Digest d;
  d.Add(map.MapVertexCount);
  for (const auto* list : {&map.VertexList, &map.GLVertexList}) {
    // The length goes in first, so a vertex moved from the end of one list to the start of the
    // next still changes the byte sequence.
    d.Add(list->size());
    for (const Vertex& v : *list) {
      d.Add(v.x);
      d.Add(v.y);
      d.Add(v.udmfIndex);
    }
  }
  d.Add(map.GLSegList.size());
  for (const GLSeg& s : map.GLSegList) {
    d.Add(s.v1);
    d.Add(s.v2);
    d.Add(s.linedef);
    d.Add(s.side);
    d.Add(s.partner);
  }
  d.Add(map.GLLeafList.size());
  for (const Subsector& s : map.GLLeafList) {
    d.Add(s.segCount);
    d.Add(s.firstSeg);
  }
  d.Add(map.GLNodeList.size());
  for (const Node& n : map.GLNodeList) {
    d.Add(n.x);
    d.Add(n.y);
    d.Add(n.dx);
    d.Add(n.dy);
    for (const auto& box : n.bbox)
      for (int16_t edge : box) d.Add(edge);
    d.Add(n.children[0]);
    d.Add(n.children[1]);
  }
  return d.value;
}

}  // namespace brennic::test
