// What the GL node decoders (streams and separate lumps) hand back: the
// plain records of the GL tree, with every reference checked, and the
// bounded reader they parse with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "map/gl_tree.h"
#include "map/map_data.h"

namespace brennic {

struct DecodedGLTree {
  int format = 0;           // streams: 1, 2 or 3 (XGLN, XGL2, XGL3); GL lumps: 2 or 5
  bool compressed = false;  // a ZGL* stream
  int32_t mapVertexCount = 0;
  std::vector<Vertex> vertices;  // the map's vertices, then those the builder added
  std::vector<GLSeg> segs;
  std::vector<Subsector> subsectors;
  std::vector<Node> nodes;  // 16-bit partitions come back as whole Fixed values
};

// Little-endian reading that never leaves its bytes: running past the end,
// or a count whose entries cannot fit in what is left, raises
// "<what>: <reason>" as a runtime error.
class DecoderInput {
 public:
  DecoderInput(std::span<const uint8_t> bytes, std::string what)
      : bytes_(bytes), what_(std::move(what)) {}

  uint8_t U8();
  uint16_t U16();
  uint32_t U32();
  const uint8_t* Take(size_t n);
  // Raises unless `count` entries of `entrySize` bytes are left.
  void NeedEntries(uint64_t count, uint64_t entrySize);
  size_t Remaining() const { return bytes_.size() - position_; }
  void ExpectEnd();
  [[noreturn]] void Fail(const std::string& reason) const;

 private:
  std::span<const uint8_t> bytes_;
  size_t position_ = 0;
  std::string what_;
};

// Records stored alike by the GL lumps and the streams: `count` added
// vertices of two 32-bit Fixed coordinates, appended to `vertices`; a node's
// partition of four signed 16-bit map units (made whole Fixed values); a
// node's two bounding boxes.
void AppendFixedVertices(DecoderInput& in, size_t count, std::vector<Vertex>& vertices);
void ReadShortPartition(DecoderInput& in, Node& node);
void ReadNodeBoxes(DecoderInput& in, Node& node);

// The references between the records: vertices, partners, subsector ranges
// and children inside their arrays, and every child node earlier than its
// parent (nodes are stored in post-order), so that a walk always ends.
void CheckDecodedGLTree(const DecodedGLTree& tree, const std::string& what);

}  // namespace brennic
