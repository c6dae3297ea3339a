// The extended ("XGL*") and compressed ("ZGL*") GL node streams, written as
// one lump under a name the caller chooses.
#pragma once

#include <string_view>

#include "map/map_data.h"
#include "map/settings.h"
#include "wad/wad_writer.h"

namespace brennic {

void WriteExtendedGLStream(const MapData& map, WadWriter& writer, std::string_view lumpName,
                           const Settings& settings);
void WriteCompressedGLStream(const MapData& map, WadWriter& writer, std::string_view lumpName,
                             const Settings& settings);

}  // namespace brennic
