// The whole in-memory form of one map: records as loaded, the UDMF keys kept
// for the way back, and what later stages attach (GL tree, blockmap, reject,
// polyobject spots). Records refer to each other by index.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "map/gl_tree.h"
#include "map/light_records.h"

namespace brennic {

// a*x + b*y + c*z = d with (a, b, c) of unit length.
struct Plane {
  float a = 0, b = 0, c = 0, d = 0;
};

// One kept UDMF assignment. Both texts live in the process-wide key pool
// for the whole run; string values keep their quotation marks.
struct UdmfPair {
  std::string_view key;
  std::string_view value;
};

struct Vertex {
  Fixed x = 0;
  Fixed y = 0;
  int32_t udmfIndex = 0;  // 1-based into UdmfVertices; 0 none
};

struct UdmfVertex {
  std::vector<UdmfPair> keys;
  double zfloor = 100000;  // a Fixed value held in a double; 100000 = not given
  double zceiling = 100000;
};

struct Thing {
  int16_t tid = 0;
  Fixed x = 0, y = 0;
  int16_t z = 0;
  int16_t angle = 0;  // for polyobject spots: the polyobject number
  int16_t type = 0;
  int16_t flags = 0;
  int32_t special = 0;
  int32_t args[5] = {};
  int16_t pitch = 0;
  float height = 0;
  std::vector<UdmfPair> keys;
};

struct Linedef {
  int32_t v1 = 0, v2 = 0;
  int32_t flags = 0;
  int32_t special = 0;
  // Doom layout: args[0] is the line special and args[1] the sector tag.
  int32_t args[5] = {};
  int32_t sidefront = -1;
  int32_t sideback = -1;
  std::vector<UdmfPair> keys;
  std::vector<int32_t> ids;
};

struct Sidedef {
  int16_t textureoffset = 0;
  int16_t rowoffset = 0;
  char toptexture[8] = {};  // NUL-padded, not necessarily terminated
  char bottomtexture[8] = {};
  char midtexture[8] = {};
  int32_t sector = -1;
  int32_t surfaceLight = -1;
  int32_t line = -1;  // owning line, set by the lighting preparation
  std::vector<UdmfPair> keys;
};

struct Sector {
  int16_t floorheight = 0;
  int16_t ceilingheight = 0;
  char floorpic[8] = {};
  char ceilingpic[8] = {};
  int16_t lightlevel = 0;
  int16_t special = 0;
  int16_t tag = 0;
  std::vector<int32_t> ids;
  Plane ceilingPlane;
  Plane floorPlane;
  int32_t floorLight = -1;
  int32_t ceilingLight = -1;
  bool controlSector3D = false;
  std::vector<int32_t> floors3D;  // sector indices of 3D-floor control sectors
  bool skyCeiling = false;
  std::vector<UdmfPair> keys;
};

// A TEXTMAP block of a kind the reader does not convert, kept for the way
// back. The name lives in the key pool like the pairs.
struct UnknownUdmfBlock {
  std::string_view name;  // as written
  std::vector<UdmfPair> keys;
};

struct PolySpot {
  int32_t polynum = 0;
  Fixed x = 0, y = 0;
};

// Vector sizes stand for the record counts (VertexCount, GLSegCount, ...);
// an absent array is an empty vector.
struct MapData {
  std::vector<Vertex> VertexList;
  std::vector<UdmfVertex> UdmfVertices;
  std::vector<Sidedef> SideList;
  std::vector<Linedef> LineList;
  std::vector<Sector> SectorList;
  std::vector<Thing> ThingList;
  std::vector<uint16_t> BlockmapWords;
  std::vector<uint8_t> RejectTable;
  std::vector<Subsector> GLLeafList;
  std::vector<GLSeg> GLSegList;
  std::vector<Node> GLNodeList;
  std::vector<Vertex> GLVertexList;
  int32_t MapVertexCount = 0;
  std::vector<int32_t> SectorOrigin;  // empty when no sector was pruned
  int32_t LoadedSectorCount = 0;
  Fixed LowX = 0, LowY = 0, HighX = 0, HighY = 0;
  // Top-level pairs in reading order, also those between or after blocks.
  std::vector<UdmfPair> MapKeys;
  std::vector<UnknownUdmfBlock> UnknownBlocks;  // in reading order
  // Namespace pairs met after the leading assignments. They change nothing
  // read, so they are written after the blocks, where they change nothing
  // read again.
  std::vector<UdmfPair> LateNamespaceKeys;
  std::vector<PolySpot> PolySpawnSpots;
  std::vector<PolySpot> PolyAnchorSpots;
  // Filled by the lighting preparation before the bake.
  std::vector<ThingLight> ThingLights;
  std::vector<SurfaceLight> SurfaceLights;
  bool HexenSpecials = false;
  bool FromTextMap = false;
  // Set by LoadMap when a line or side names a record that does not exist;
  // such a map gets no cleanup and no nodes and is copied through.
  bool BadReferences = false;

  bool IsComplete() const {
    return !LineList.empty() && !VertexList.empty() && !SideList.empty() && !SectorList.empty();
  }
  // The writer copies the map's input lumps instead of rebuilding them.
  bool CopiedThrough() const { return !IsComplete() || BadReferences; }
};

}  // namespace brennic
