// Field-by-field comparison of records decoded from written lumps with the
// records the map was loaded into. Lines compare their ends by position, so
// a node step that renumbers vertices does not matter.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "map/map_data.h"
#include "wad/wad_format.h"

namespace brennic::test {

// Each helper takes the written record first and the loaded one second. They check with EXPECT, so
// one call reports every differing field and the caller carries on. Sector and side references are
// compared as plain numbers, so both records must use the same numbering; only a line's vertices
// are looked up first.
inline void ExpectSameThing(const Thing& w, const Thing& l) {
  EXPECT_EQ(w.tid, l.tid);
  EXPECT_EQ(w.x, l.x);
  EXPECT_EQ(w.y, l.y);
  EXPECT_EQ(w.z, l.z);
  EXPECT_EQ(w.angle, l.angle);
  EXPECT_EQ(w.type, l.type);
  EXPECT_EQ(w.flags, l.flags);
  EXPECT_EQ(w.special, l.special);
  for (int a = 0; a < 5; ++a) EXPECT_EQ(w.args[a], l.args[a]);
}

inline void ExpectSameLine(const Linedef& w, const std::vector<Vertex>& writtenVertices,
                           const Linedef& l, const std::vector<Vertex>& loadedVertices) {
  auto at = [](const std::vector<Vertex>& v, int32_t i) {
    // Drops the 16 fraction bits and compares whole map units. An index out of range gives a pair
    // beyond any 16-bit coordinate, so it cannot match a real vertex.
    return i >= 0 && size_t(i) < v.size() ? std::pair(v[size_t(i)].x >> 16, v[size_t(i)].y >> 16)
                                          : std::pair(-99999, -99999);
  };
  EXPECT_EQ(at(writtenVertices, w.v1), at(loadedVertices, l.v1));
  EXPECT_EQ(at(writtenVertices, w.v2), at(loadedVertices, l.v2));
  EXPECT_EQ(w.flags, l.flags);
  EXPECT_EQ(w.special, l.special);
  for (int a = 0; a < 5; ++a) EXPECT_EQ(w.args[a], l.args[a]);
  EXPECT_EQ(w.sidefront, l.sidefront);
  EXPECT_EQ(w.sideback, l.sideback);
  EXPECT_EQ(w.ids, l.ids);
}

inline void ExpectSameSide(const Sidedef& w, const Sidedef& l) {
  EXPECT_EQ(w.textureoffset, l.textureoffset);
  EXPECT_EQ(w.rowoffset, l.rowoffset);
  // All 8 bytes count, including those after a terminating zero; a full-length name has no
  // terminator.
  EXPECT_EQ(std::memcmp(w.toptexture, l.toptexture, 8), 0);
  EXPECT_EQ(std::memcmp(w.bottomtexture, l.bottomtexture, 8), 0);
  EXPECT_EQ(std::memcmp(w.midtexture, l.midtexture, 8), 0);
  EXPECT_EQ(w.sector, l.sector);
}

inline void ExpectSameSector(const Sector& w, const Sector& l) {
  EXPECT_EQ(w.floorheight, l.floorheight);
  EXPECT_EQ(w.ceilingheight, l.ceilingheight);
  EXPECT_EQ(std::memcmp(w.floorpic, l.floorpic, 8), 0);
  EXPECT_EQ(std::memcmp(w.ceilingpic, l.ceilingpic, 8), 0);
  EXPECT_EQ(w.lightlevel, l.lightlevel);
  EXPECT_EQ(w.special, l.special);
  EXPECT_EQ(w.tag, l.tag);
}

}  // namespace brennic::test
