// The records of the GL-friendly node tree that the node builder hands to
// MapData and that the node lump writers encode.
#pragma once

#include <cstdint>

namespace brennic {

using Fixed = int32_t;

inline constexpr uint32_t kSubsectorBit = 0x80000000u;

struct Node {
  Fixed x, y;  // partition line's point, full 16.16
  // The exact delta in Fixed units: a line longer than 32767 map units does
  // not fit 32 bits. The node writers halve it to fit their fields.
  int64_t dx, dy;
  int16_t bbox[2][4];    // per child: top, bottom, left, right in map units
  uint32_t children[2];  // kSubsectorBit set: subsector number in the low bits
};

struct GLSeg {
  int32_t v1;
  int32_t v2;
  int32_t linedef;  // -1 for minisegs and gap segs
  int16_t side;
  int32_t partner;  // index into the GL seg array, -1 none
};

struct Subsector {
  int32_t segCount;
  int32_t firstSeg;
};

}  // namespace brennic
