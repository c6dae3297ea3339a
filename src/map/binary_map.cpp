// Binary map loading (not yet filled in).
#include "map/binary_map.h"

namespace brennic {

void LoadBinaryMap(MapData&, WadReader&, int) {}

}  // namespace brennic
