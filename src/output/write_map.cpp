// The map writer: the lump sequence of a binary or a UDMF map, rebuilt or
// copied through. The map lumps are encoded here (map_lumps), the REJECT
// prepared (reject), the BLOCKMAP built by the blockmap library, the GL
// nodes written by the stream and GL lump writers.
#include "output/write_map.h"

#include <algorithm>
#include <cstdio>

#include "base/console.h"
#include "blockmap/blockmap_builder.h"
#include "output/classic_nodes.h"
#include "output/gl_lumps.h"
#include "output/gl_node_stream.h"
#include "output/lightmap_lump.h"
#include "output/map_lumps.h"
#include "output/reject.h"
#include "udmf/text_map.h"

namespace brennic {
namespace {

void CopyMapLump(const MapWriteContext& c, const char* name) {
  c.writer.CopyEntry(c.reader, c.reader.LocateMapLump(name, c.markerIndex));
}

void WriteGLStream(const MapWriteContext& c, std::string_view lumpName) {
  if (c.settings.compressNodes)
    WriteCompressedGLStream(c.map, c.writer, lumpName, c.settings);
  else
    WriteExtendedGLStream(c.map, c.writer, lumpName, c.settings);
}

void CopyHexenLumps(const MapWriteContext& c) {
  if (!c.map.HexenSpecials) return;
  CopyMapLump(c, "BEHAVIOR");
  CopyMapLump(c, "SCRIPTS");
}

void CopyBinaryMap(const MapWriteContext& c) {
  c.writer.CopyEntry(c.reader, c.markerIndex);
  for (const char* name : {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES"}) CopyMapLump(c, name);
  for (const char* name : {"SEGS", "SSECTORS", "NODES"}) c.writer.StartLump(name);
  CopyMapLump(c, "SECTORS");
  c.writer.StartLump("REJECT");
  c.writer.StartLump("BLOCKMAP");
  CopyHexenLumps(c);
}

// Every lump of the map as it was, its old nodes, REJECT and BLOCKMAP
// included: an engine may still load it.
void CopyMapUnchanged(const MapWriteContext& c) {
  const int end = std::min(c.reader.EndOfMap(c.markerIndex), c.reader.LumpCount());
  for (int i = c.markerIndex; i < end; ++i) c.writer.CopyEntry(c.reader, i);
}

void WriteBinaryMap(const MapWriteContext& c) {
  MapData& map = c.map;
  const Settings& settings = c.settings;
  WadWriter& writer = c.writer;
  map.BlockmapWords = BuildBlockmap(map);
  PrepareReject(map, c.reader, c.markerIndex, settings);
  const NodeFormat format = ChooseNodeFormat(map, settings);

  writer.CopyEntry(c.reader, c.markerIndex);
  CopyMapLump(c, "THINGS");
  writer.StoreLump("LINEDEFS", EncodeLinedefs(map));
  writer.StoreLump("SIDEDEFS", EncodeSidedefs(map));
  const ClassicNodes classic = settings.classicNodes ? BuildClassicNodes(map) : ClassicNodes();
  if (classic.addedVertices.empty()) {
    writer.StoreLump("VERTEXES", EncodeVertexes(map));
  } else {
    std::vector<uint8_t> vertexes = EncodeVertexes(map);
    std::vector<uint8_t> added = EncodeClassicVertices(classic.addedVertices);
    vertexes.insert(vertexes.end(), added.begin(), added.end());
    writer.StoreLump("VERTEXES", vertexes);
  }
  if (MapVertexTotal(map) >= 32768)
    ConsolePrintf("   VERTEXES is past the normal limit. (%zu vertices)\n", MapVertexTotal(map));
  ConsolePuts(classic.limitMessage.c_str());

  // The GL-friendly node set goes into SSECTORS as a stream, or into the GL
  // lumps after the map; the classic nodes, when asked for, are made from it.
  if (!classic.segs.empty()) {
    writer.StoreLump("SEGS", EncodeClassicSegs(classic.segs));
    WriteGLSubsectorsV2(writer, "SSECTORS", classic.subsectors.data(), classic.subsectors.size());
    WriteGLNodesV2(writer, "NODES", map.GLNodeList.data(), map.GLNodeList.size());
  } else {
    writer.StartLump("SEGS");
    if (format.glExtended)
      WriteGLStream(c, "SSECTORS");
    else
      writer.StartLump("SSECTORS");
    writer.StartLump("NODES");
  }

  writer.StoreLump("SECTORS", EncodeSectors(map));
  if (settings.rejectMode != RejectMode::Empty && !map.RejectTable.empty())
    writer.StoreLump("REJECT", map.RejectTable);
  else
    writer.StartLump("REJECT");
  if (settings.blockmapMode == BlockmapMode::Empty)
    writer.StartLump("BLOCKMAP");
  else
    writer.StoreLump("BLOCKMAP", EncodeBlockmap(map.BlockmapWords));
  ConsolePuts(BlockmapSizeWarning(map.BlockmapWords.size(), map.LineList.size()).c_str());
  CopyHexenLumps(c);
  if (!format.glExtended) WriteGLLumps(map, writer, c.reader.EntryName(c.markerIndex), format.v5);
}

// The lumps of a UDMF map after `first` up to ENDMAP or the end of the
// directory.
template <typename Visit>
void ForUdmfLumps(const MapWriteContext& c, int first, Visit visit) {
  for (int i = first; i < c.reader.LumpCount(); ++i) {
    std::string name = c.reader.EntryName(i);
    if (LumpNamesEqual(name, "ENDMAP")) break;
    visit(i, name);
  }
}

void CopyUdmfMap(const MapWriteContext& c) {
  c.writer.CopyEntry(c.reader, c.markerIndex);
  ForUdmfLumps(c, c.markerIndex + 1,
               [&](int i, const std::string&) { c.writer.CopyEntry(c.reader, i); });
  c.writer.StartLump("ENDMAP");
}

void WriteUdmfMap(const MapWriteContext& c) {
  c.writer.CopyEntry(c.reader, c.markerIndex);
  WriteTextMap(c.map, c.writer, c.settings);
  WriteGLStream(c, "ZNODES");
  // What the program rebuilds (or, for BLOCKMAP and REJECT, drops) is not
  // copied; everything else between TEXTMAP and ENDMAP is.
  ForUdmfLumps(c, c.markerIndex + 2, [&](int i, const std::string& name) {
    for (const char* rebuilt : {"ZNODES", "BLOCKMAP", "REJECT", "LIGHTMAP"})
      if (LumpNamesEqual(name, rebuilt)) return;
    c.writer.CopyEntry(c.reader, i);
  });
  if (c.lightmap) WriteLightmapLump(*c.lightmap, c.writer);
  c.writer.StartLump("ENDMAP");
}

}  // namespace

std::string BlockmapSizeWarning(size_t words, size_t lines) {
  if (lines > kMaxBlockmapLines) {
    char text[96];
    std::snprintf(text, sizeof text,
                  "   BLOCKMAP cannot hold more than %zu lines, so it is written empty.\n",
                  kMaxBlockmapLines);
    return text;
  }
  if (words >= 65536) {
    return "   BLOCKMAP is so big that ports will have to recreate it.\n"
           "   Vanilla Doom cannot handle it at all. If this map is for Orvane 2+,\n"
           "   you should use the -b switch to save space in the wad.\n";
  }
  if (words >= 32768) return "   BLOCKMAP is too big for vanilla Doom.\n";
  return "";
}

NodeFormat ChooseNodeFormat(const MapData& map, const Settings& settings) {
  NodeFormat format;
  // SSECTORS holds the classic subsectors then, so the stream cannot go there.
  format.glExtended =
      !settings.classicNodes && (settings.extendedGLNodes || map.VertexList.size() > 32767);
  format.v5 = settings.glV5 || map.GLVertexList.size() > 32767 || map.GLSegList.size() > 65534 ||
              map.GLNodeList.size() > 32767 || map.GLLeafList.size() > 32767;
  return format;
}

void WriteMap(const MapWriteContext& c) {
  if (c.map.BadReferences) {
    CopyMapUnchanged(c);
  } else if (c.map.FromTextMap) {
    if (c.map.IsComplete())
      WriteUdmfMap(c);
    else
      CopyUdmfMap(c);
  } else if (c.map.IsComplete()) {
    WriteBinaryMap(c);
  } else {
    CopyBinaryMap(c);
  }
}

}  // namespace brennic
