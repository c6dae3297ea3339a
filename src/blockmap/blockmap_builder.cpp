// Blockmap builder (not yet filled in).
#include "blockmap/blockmap_builder.h"

namespace brennic {

std::vector<uint16_t> BuildBlockmap(const MapData&) { return {}; }

}  // namespace brennic
