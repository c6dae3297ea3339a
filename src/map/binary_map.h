// Loading the binary Doom and Hexen map lumps into MapData, and the record
// decoders that also read back what the map writer produced.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "map/map_data.h"
#include "wad/wad_reader.h"

namespace brennic {

// Record sizes of the two layouts.
inline constexpr size_t kDoomThingSize = 10;
inline constexpr size_t kHexenThingSize = 20;
inline constexpr size_t kVertexSize = 4;
inline constexpr size_t kDoomLineSize = 14;
inline constexpr size_t kHexenLineSize = 16;
inline constexpr size_t kSideSize = 30;
inline constexpr size_t kSectorSize = 26;

// Fills things, vertices, lines, sides and sectors from the lumps of the map
// whose marker is lump `markerIndex`; sets HexenSpecials from BEHAVIOR.
void LoadBinaryMap(MapData& map, WadReader& reader, int markerIndex);

// Each decoder reads size / record-size whole records; surplus bytes are
// ignored.
std::vector<Thing> DecodeThings(const uint8_t* data, size_t size, bool hexen);
std::vector<Vertex> DecodeVertexes(const uint8_t* data, size_t size);
std::vector<Linedef> DecodeLinedefs(const uint8_t* data, size_t size, bool hexen);
std::vector<Sidedef> DecodeSidedefs(const uint8_t* data, size_t size);
std::vector<Sector> DecodeSectors(const uint8_t* data, size_t size);

// The identification number a Hexen line special implies, if any.
std::optional<int32_t> HexenLineId(int32_t special, const int32_t (&args)[5]);

}  // namespace brennic
