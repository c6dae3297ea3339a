// Reading a UDMF TEXTMAP into MapData and writing it back.
#pragma once

#include "map/map_data.h"
#include "map/settings.h"
#include "wad/wad_reader.h"
#include "wad/wad_writer.h"

namespace brennic {

// Reads the TEXTMAP lump that follows the marker at `markerIndex`. Syntax
// errors print "Script error, line N:" and throw ScriptError; the kept key
// texts live in the process-wide KeyPool. Maps are read one at a time under
// a lock, since the scanner's state is process-wide too.
void ReadTextMap(MapData& map, WadReader& reader, int markerIndex);
// Writes a lump named TEXTMAP holding the map's text, rebuilt from the kept
// pairs and the (possibly renumbered) vertex, side and sector references.
void WriteTextMap(const MapData& map, WadWriter& writer, const Settings& settings);

}  // namespace brennic
