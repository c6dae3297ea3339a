// The example's second map, in the binary Doom format.
#pragma once

#include <string>

#include "wad/wad_writer.h"

// Writes the marker `marker` and the five map lumps of the Doom-format map.
void WriteDoomExampleMap(brennic::WadWriter& wad, const std::string& marker);
