// Per map: records first, since the tree decoders number their vertices
// after the map's own, then the tree, then the LIGHTMAP.
#include "output/output_map_decoder.h"

#include <cstring>
#include <exception>

#include "map/binary_map.h"
#include "output/gl_lumps_decoder.h"
#include "output/gl_node_stream_decoder.h"
#include "udmf/text_map.h"
#include "wad/file_failure.h"

namespace brennic {
namespace {

using Bytes = std::vector<uint8_t>;

// The lump of `name` in [first, end), -1 when none.
int FindLump(const WadReader& reader, const char* name, int first, int end) {
  // The first match wins, and an empty range gives -1.
  for (int i = first; i < end; ++i)
    if (LumpNamesEqual(reader.EntryName(i), name)) return i;
  return -1;
}

// A missing lump reads as an empty one, so callers need not tell the two apart.
Bytes ReadIf(WadReader& reader, int index) { return index < 0 ? Bytes() : reader.ReadLump(index); }

// The presence of a BEHAVIOR lump picks the Hexen layout, which changes how THINGS and LINEDEFS
// are decoded; the other three lumps are read alike in both.
void DecodeBinaryRecords(WadReader& reader, int marker, MapData& m) {
  const bool hexen = reader.HasBehaviorLump(marker);
  m.HexenSpecials = hexen;
  auto lump = [&](const char* name) { return ReadIf(reader, reader.LocateMapLump(name, marker)); };
  Bytes b = lump("THINGS");
  m.ThingList = DecodeThings(b.data(), b.size(), hexen);
  b = lump("VERTEXES");
  m.VertexList = DecodeVertexes(b.data(), b.size());
  b = lump("LINEDEFS");
  m.LineList = DecodeLinedefs(b.data(), b.size(), hexen);
  b = lump("SIDEDEFS");
  m.SideList = DecodeSidedefs(b.data(), b.size());
  b = lump("SECTORS");
  m.SectorList = DecodeSectors(b.data(), b.size());
}

// The GL_ lump set that follows the map ending at `end`, if any.
void DecodeGLLumpSet(WadReader& reader, int end, DecodedOutputMap& out) {
  if (!reader.StartsGLSet(end)) return;
  // `end` is the set's own marker, so its four lumps are taken by position from end + 1 on, not by
  // name.
  Bytes vert = reader.ReadLump(end + 1), segs = reader.ReadLump(end + 2),
        ssect = reader.ReadLump(end + 3), nodes = reader.ReadLump(end + 4);
  // Set before decoding, so that after a failure it still names the source whose tree was dropped.
  out.treeSource = "GL lumps";
  out.tree = DecodeGLLumps({vert, segs, ssect, nodes}, out.records.VertexList);
}

// The program writes its streams into SSECTORS; plain Doom subsectors there
// (a map no node builder of GL nodes has seen) are no tree of ours.
bool HoldsNodeStream(const Bytes& ssectors) {
  // The size test keeps memcmp inside the lump. The fourth magic byte is not looked at here, so an
  // unknown version still goes to the stream decoder.
  return ssectors.size() >= 3 && (std::memcmp(ssectors.data(), "XGL", 3) == 0 ||
                                  std::memcmp(ssectors.data(), "ZGL", 3) == 0);
}

void DecodeRecordsAndTree(WadReader& reader, int marker, int end, DecodedOutputMap& out) {
  if (out.textMap) {
    ReadTextMap(out.records, reader, marker);
    int znodes = FindLump(reader, "ZNODES", marker + 1, end);
    if (znodes >= 0) {
      out.treeSource = "ZNODES";
      out.tree = DecodeGLNodeStream(reader.ReadLump(znodes), out.records.VertexList);
    }
    return;
  }
  DecodeBinaryRecords(reader, marker, out.records);
  out.blockmap = ReadIf(reader, reader.LocateMapLump("BLOCKMAP", marker));
  Bytes ssectors = ReadIf(reader, reader.LocateMapLump("SSECTORS", marker));
  Bytes segs = ReadIf(reader, reader.LocateMapLump("SEGS", marker));
  // A stream settles the tree: neither classic nodes nor a GL_ set is looked for after it.
  if (HoldsNodeStream(ssectors)) {
    out.treeSource = "SSECTORS";
    out.tree = DecodeGLNodeStream(ssectors, out.records.VertexList);
    return;
  }
  // Classic nodes do not end the search, as the GL_ set may hold the GL tree of the same map.
  if (!segs.empty()) {
    Bytes nodes = ReadIf(reader, reader.LocateMapLump("NODES", marker));
    out.classic = DecodeClassicNodes({segs, ssectors, nodes}, out.records.VertexList);
  }
  DecodeGLLumpSet(reader, end, out);
}

}  // namespace

DecodedOutputMap DecodeOutputMap(WadReader& reader, int marker, int end) {
  DecodedOutputMap out;
  out.name = reader.EntryName(marker);
  out.textMap = reader.StartsUdmfMap(marker);
  try {
    // Fills `out` in place, so records assigned before a failure stay in it.
    DecodeRecordsAndTree(reader, marker, end, out);
  } catch (const FileFailure&) {
    // Caught ahead of the general handler, so that a file failure reaches the caller instead of
    // becoming decodeError.
    throw;
  } catch (const std::exception& e) {
    out.decodeError = e.what();
    out.tree = DecodedGLTree();
    // The classic nodes may have decoded well before the GL lumps raised; they are dropped with
    // the tree.
    out.classic.reset();
  }
  // Looked for even after a decodeError, since the lightmap decodes without the records or the
  // tree.
  int lightmap = out.textMap ? FindLump(reader, "LIGHTMAP", marker + 1, end) : -1;
  if (lightmap >= 0) {
    // Read outside the try, so only decoding failures end up in lightmapError.
    Bytes lump = reader.ReadLump(lightmap);
    try {
      out.lightmap = DecodeLightmap(lump);
    } catch (const std::exception& e) {
      out.lightmapError = e.what();
    }
  }
  return out;
}

std::vector<DecodedOutputMap> DecodeOutputMaps(const std::string& path) {
  std::vector<DecodedOutputMap> maps;
  WadReader reader(path);
  for (int i = 0; i < reader.LumpCount();) {
    if (!reader.StartsMap(i)) {
      ++i;
      continue;
    }
    int end = reader.EndOfMap(i);
    maps.push_back(DecodeOutputMap(reader, i, end));
    // Resuming at `end` keeps the map's own lumps from being tested as markers; the loop relies on
    // `end` being greater than i to advance.
    i = end;
  }
  return maps;
}

}  // namespace brennic
