// The node builder's working records: vertices with their seg lists, segs,
// partition lines and nodes. Everything refers to everything else by index
// into the builder's arrays; nothing is ever removed from them.
#pragma once

#include <cstdint>

#include "map/gl_tree.h"

namespace brennic {

struct BuildVertex {
  Fixed x = 0;
  Fixed y = 0;
  int32_t firstStarting = -1;  // segs whose v1 is this vertex, through nextStarting
  int32_t firstEnding = -1;    // segs whose v2 is this vertex, through nextEnding
  int32_t udmfIndex = 0;
};

struct BuildSeg {
  int32_t v1 = -1;
  int32_t v2 = -1;
  int32_t sidedef = -1;  // -1 for minisegs
  int32_t linedef = -1;  // -1 for minisegs
  int32_t frontSector = -1;
  int32_t backSector = -1;
  int32_t next = -1;  // next seg of the same seg set
  int32_t nextStarting = -1;
  int32_t nextEnding = -1;
  int32_t polyLoop = 0;  // polyobject container loop, 0 none
  int32_t partner = -1;
  int32_t outputIndex = -1;  // valid once the seg was emitted by ExtractGLNodes
  uint32_t angle = 0;        // of v1 -> v2 at creation; minisegs carry 0
  int32_t planeIndex = -1;
  bool alongPlane = false;
};

// A directed line. The deltas are kept exact: a line across the whole
// coordinate range has a delta that does not fit 32 bits.
struct Partition {
  Fixed x = 0;
  Fixed y = 0;
  int64_t dx = 0;
  int64_t dy = 0;
};

// top = largest y, bottom = smallest y, left = smallest x, right = largest x.
struct FixedBox {
  Fixed top = INT32_MIN;
  Fixed bottom = INT32_MAX;
  Fixed left = INT32_MAX;
  Fixed right = INT32_MIN;

  void Add(Fixed x, Fixed y) {
    if (y > top) top = y;
    if (y < bottom) bottom = y;
    if (x < left) left = x;
    if (x > right) right = x;
  }
  void Add(const FixedBox& b) {
    if (b.top > top) top = b.top;
    if (b.bottom < bottom) bottom = b.bottom;
    if (b.left < left) left = b.left;
    if (b.right > right) right = b.right;
  }
};

// Child 0 is the front (right) side of the partition, child 1 the back.
struct BuildNode {
  Partition partition;
  FixedBox box[2];
  uint32_t children[2] = {0, 0};
};

// A seg set: a chain through BuildSeg::next and the number of segs counted
// for it (cut pieces included, minisegs not).
struct SegSet {
  int32_t head = -1;
  int32_t count = 0;
};

}  // namespace brennic
