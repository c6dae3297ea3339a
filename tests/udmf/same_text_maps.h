// Field-by-field comparison of what the UDMF reader fills, kept pairs and
// unknown blocks included.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "map/map_data.h"

namespace brennic::test {
namespace text_map_fields {

// Turns the pairs into strings, so lists compare by text and a failure prints them. Order and
// duplicates count: the same keys in another order do not match.
inline std::vector<std::pair<std::string, std::string>> PairTexts(
    const std::vector<UdmfPair>& keys) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const UdmfPair& p : keys) out.emplace_back(p.key, p.value);
  return out;
}

// Takes all 8 bytes, because a full-length name has no terminator to stop at. Zero bytes and
// whatever follows them are compared too, so two names that look alike can still differ in their
// tails.
inline std::string Name(const char (&field)[8]) { return std::string(field, 8); }

// Compares raw bytes, which is stricter than ==: floating-point members holding 0.0 and -0.0 would
// count as different.
inline bool SamePlane(const Plane& a, const Plane& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace text_map_fields

// Lists are matched by position, so the same elements in another order fail. A differing value is
// reported and the comparison goes on, while a differing list length ends it, because the loops
// index both lists by the length of e. That ASSERT leaves just this function; the caller carries
// on unless it checks for a fatal failure.
inline void ExpectSameTextMaps(const MapData& e, const MapData& a) {
  using namespace text_map_fields;
  EXPECT_EQ(PairTexts(e.MapKeys), PairTexts(a.MapKeys));
  EXPECT_EQ(PairTexts(e.LateNamespaceKeys), PairTexts(a.LateNamespaceKeys));
  ASSERT_EQ(e.UnknownBlocks.size(), a.UnknownBlocks.size());
  for (size_t i = 0; i < e.UnknownBlocks.size(); ++i) {
    EXPECT_EQ(e.UnknownBlocks[i].name, a.UnknownBlocks[i].name);
    EXPECT_EQ(PairTexts(e.UnknownBlocks[i].keys), PairTexts(a.UnknownBlocks[i].keys));
  }
  EXPECT_EQ(e.HexenSpecials, a.HexenSpecials);
  ASSERT_EQ(e.ThingList.size(), a.ThingList.size());
  for (size_t i = 0; i < e.ThingList.size(); ++i) {
    // Adds the index to failures inside this iteration, as the field checks themselves do not say
    // which element differed.
    SCOPED_TRACE("thing " + std::to_string(i));
    const Thing &x = e.ThingList[i], &y = a.ThingList[i];
    EXPECT_EQ(x.x, y.x);
    EXPECT_EQ(x.y, y.y);
    EXPECT_EQ(x.angle, y.angle);
    EXPECT_EQ(x.pitch, y.pitch);
    EXPECT_EQ(x.type, y.type);
    EXPECT_EQ(x.height, y.height);
    EXPECT_EQ(x.special, y.special);
    // Copied into vectors because plain arrays would decay to pointers and compare by address.
    EXPECT_EQ(std::vector<int32_t>(x.args, x.args + 5), std::vector<int32_t>(y.args, y.args + 5));
    EXPECT_EQ(PairTexts(x.keys), PairTexts(y.keys));
  }
  ASSERT_EQ(e.VertexList.size(), a.VertexList.size());
  // Checked apart from VertexList, since the two lists are walked in separate loops and need not
  // be equally long.
  ASSERT_EQ(e.UdmfVertices.size(), a.UdmfVertices.size());
  for (size_t i = 0; i < e.VertexList.size(); ++i) {
    SCOPED_TRACE("vertex " + std::to_string(i));
    EXPECT_EQ(e.VertexList[i].x, a.VertexList[i].x);
    EXPECT_EQ(e.VertexList[i].y, a.VertexList[i].y);
    EXPECT_EQ(e.VertexList[i].udmfIndex, a.VertexList[i].udmfIndex);
  }
  for (size_t i = 0; i < e.UdmfVertices.size(); ++i) {
    SCOPED_TRACE("udmf vertex " + std::to_string(i));
    EXPECT_EQ(e.UdmfVertices[i].zfloor, a.UdmfVertices[i].zfloor);
    EXPECT_EQ(e.UdmfVertices[i].zceiling, a.UdmfVertices[i].zceiling);
    EXPECT_EQ(PairTexts(e.UdmfVertices[i].keys), PairTexts(a.UdmfVertices[i].keys));
  }
  ASSERT_EQ(e.LineList.size(), a.LineList.size());
  for (size_t i = 0; i < e.LineList.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i));
    const Linedef &x = e.LineList[i], &y = a.LineList[i];
    // Vertex and side references are compared as stored, so a map with the same geometry but
    // renumbered vertices or sides does not match.
    EXPECT_EQ(x.v1, y.v1);
    EXPECT_EQ(x.v2, y.v2);
    EXPECT_EQ(x.flags, y.flags);
    EXPECT_EQ(x.special, y.special);
    EXPECT_EQ(std::vector<int32_t>(x.args, x.args + 5), std::vector<int32_t>(y.args, y.args + 5));
    EXPECT_EQ(x.sidefront, y.sidefront);
    EXPECT_EQ(x.sideback, y.sideback);
    EXPECT_EQ(x.ids, y.ids);
    EXPECT_EQ(PairTexts(x.keys), PairTexts(y.keys));
  }
  ASSERT_EQ(e.SideList.size(), a.SideList.size());
  for (size_t i = 0; i < e.SideList.size(); ++i) {
    SCOPED_TRACE("side " + std::to_string(i));
    const Sidedef &x = e.SideList[i], &y = a.SideList[i];
    EXPECT_EQ(x.textureoffset, y.textureoffset);
    EXPECT_EQ(x.rowoffset, y.rowoffset);
    // Wrapped in Name so that the characters are compared rather than the addresses of the two
    // arrays.
    EXPECT_EQ(Name(x.toptexture), Name(y.toptexture));
    EXPECT_EQ(Name(x.bottomtexture), Name(y.bottomtexture));
    EXPECT_EQ(Name(x.midtexture), Name(y.midtexture));
    EXPECT_EQ(x.sector, y.sector);
    EXPECT_EQ(PairTexts(x.keys), PairTexts(y.keys));
  }
  ASSERT_EQ(e.SectorList.size(), a.SectorList.size());
  for (size_t i = 0; i < e.SectorList.size(); ++i) {
    SCOPED_TRACE("sector " + std::to_string(i));
    const Sector &x = e.SectorList[i], &y = a.SectorList[i];
    EXPECT_EQ(x.floorheight, y.floorheight);
    EXPECT_EQ(x.ceilingheight, y.ceilingheight);
    EXPECT_EQ(Name(x.floorpic), Name(y.floorpic));
    EXPECT_EQ(Name(x.ceilingpic), Name(y.ceilingpic));
    EXPECT_EQ(x.lightlevel, y.lightlevel);
    EXPECT_EQ(x.special, y.special);
    EXPECT_EQ(x.tag, y.tag);
    EXPECT_EQ(x.ids, y.ids);
    // A mismatch here shows which plane differs but not its values, since EXPECT_TRUE sees just
    // the bool.
    EXPECT_TRUE(SamePlane(x.floorPlane, y.floorPlane));
    EXPECT_TRUE(SamePlane(x.ceilingPlane, y.ceilingPlane));
    EXPECT_EQ(PairTexts(x.keys), PairTexts(y.keys));
  }
}

}  // namespace brennic::test
