// UDMF reader and writer (not yet filled in).
#include "udmf/text_map.h"

namespace brennic {

void ReadTextMap(MapData&, WadReader&, int) {}
void WriteTextMap(const MapData&, WadWriter& writer, const Settings&) { writer.StartLump("TEXTMAP"); }

}  // namespace brennic
