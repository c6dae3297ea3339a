// Map cleanup (not yet filled in).
#include "map/cleanup.h"

namespace brennic {

void CleanupMap(MapData&, const Settings&) {}

}  // namespace brennic
