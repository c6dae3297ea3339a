// UDMF fixtures written from code: blocks of key/value texts rendered as a
// TEXTMAP (plain or with comments, indentation and CRLF line ends), built
// from a MapBuilder or from a binary Doom map of a real archive; plus helpers
// that run the reader and the writer in-process on such texts.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "map/map_data.h"
#include "support/map_builder.h"
#include "support/wad_builder.h"
#include "wad/wad_reader.h"

namespace brennic::test {

using UdmfKeys = std::vector<std::pair<std::string, std::string>>;

struct UdmfBlock {
  std::string kind;  // thing, vertex, linedef, sidedef, sector, or any other word
  UdmfKeys keys;
  // Replaces the value of `key`, or appends the pair.
  UdmfBlock& Set(const std::string& key, const std::string& value);
  UdmfBlock& Remove(const std::string& key);
};

class UdmfBuilder {
 public:
  UdmfKeys globals;
  std::vector<UdmfBlock> blocks;

  UdmfBuilder& Global(const std::string& key, const std::string& value);
  UdmfBlock& Add(const std::string& kind);
  // The index-th block of `kind`, counted from 0.
  UdmfBlock& Nth(const std::string& kind, int index);
  int Count(const std::string& kind) const;

  // `decorated` adds what hand-written maps have: line and block comments,
  // tabs, CRLF line ends and several assignments on one line.
  std::string Text(bool decorated = false) const;
  // Marker, TEXTMAP, ENDMAP.
  std::vector<Lump> Lumps(const std::string& marker = "MAP01", bool decorated = false) const;
};

// The map of a MapBuilder with the usual keys of each block.
UdmfBuilder UdmfFromMap(const MapBuilder& map, const std::string& nameSpace = "\"zdoom\"");
// The Doom-layout map at `marker` of an archive, decoded from its raw lumps,
// in the "doom" namespace.
UdmfBuilder UdmfFromDoomMap(WadReader& reader, int marker);

// Three rooms (two joined by a two-sided line, one sloped through plane
// keys, with vertex heights), things, ids, specials, quoted and bare values,
// unknown keys and an unknown block. An empty `nameSpace` leaves the key out.
UdmfBuilder SampleUdmfMap(const std::string& nameSpace);

// Reads `text` as the TEXTMAP of a map in a temporary archive.
void ReadUdmfText(const std::string& text, MapData& map);
// ReadUdmfText into a new map whose MapVertexCount is set, ready for the writer.
MapData ReadUdmfMap(const std::string& text);

struct UdmfReadFailure {
  bool threwScriptError = false;
  std::string output;  // what was printed on standard output
};
// Reads `text` expecting a script error; captures what the reader printed.
UdmfReadFailure ReadUdmfTextFailing(const std::string& text);

// Writes `map` with WriteTextMap into a temporary archive and returns the
// TEXTMAP text. The map's MapVertexCount must be set.
std::string WriteUdmfText(const MapData& map, bool comments = false);

}  // namespace brennic::test
