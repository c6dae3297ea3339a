// The extended ("XGL*") and compressed ("ZGL*") GL node streams, written as
// one lump under a name the caller chooses, and the rule that fits a
// partition delta into a node field, shared with the GL lumps.
#pragma once

#include <cstdint>
#include <string_view>

#include "map/map_data.h"
#include "map/settings.h"
#include "wad/wad_writer.h"

namespace brennic {

void WriteExtendedGLStream(const MapData& map, WadWriter& writer, std::string_view lumpName,
                           const Settings& settings);
void WriteCompressedGLStream(const MapData& map, WadWriter& writer, std::string_view lumpName,
                             const Settings& settings);

// The body variant: 1 (XGLN), 2 (XGL2, 32-bit line numbers) or 3 (XGL3,
// full 16.16 partitions).
int ChooseGLStreamFormat(const MapData& map);

enum class DeltaField {
  MapUnits16,  // int16 map units: XGLN, XGL2 and the GL lumps
  Fixed32,     // int32 16.16: XGL3
};

struct StoredDelta {
  int32_t dx, dy;  // in the units of the field
};

// A delta that fits its field is stored as every other coordinate (the high
// 16 bits, or the Fixed value itself). One that does not, a line of 32768
// map units or more, is halved with dy until both fit, rounding halves away
// from zero: the same line through the same point, which is all an engine
// reads, where a wrapped delta would point the line elsewhere. A field
// counts as holding only what its negation also fits, so a line and its
// reverse store opposite deltas.
StoredDelta StorePartitionDelta(int64_t dx, int64_t dy, DeltaField field);

}  // namespace brennic
