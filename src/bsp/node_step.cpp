// Node step (not yet filled in).
#include "bsp/node_step.h"

namespace brennic {

void RunNodeStep(MapData&, Settings&, const std::string&) {}

}  // namespace brennic
